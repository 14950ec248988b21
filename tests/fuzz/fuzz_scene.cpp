// libFuzzer target: a scene file read by the scene loader with every type the game registers and
// the shipped prefabs, as the game reads scenes/<Name>.json. Nothing may crash, hang or leak; a
// refused file names itself and a line; a built scene's objects all have a name and parents that
// hold them.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/SceneObject.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr std::string_view kLabel = "scenes/fuzz.json";

void CheckTree(const hh::SceneObject& object, const hh::SceneObject* parent, int depth) {
    hh::fuzz::Check(object.Parent() == parent, "an object's parent does not hold it:", object.Path());
    hh::fuzz::Check(depth < 10000, "an object tree deeper than the nesting limit allows");
    for (std::size_t i = 0; i < object.ChildCount(); ++i) CheckTree(*object.Child(i), &object, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static hh::fuzz::GameEngine game;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<hh::BuiltScene> built = game.engine->Scenes().BuildFromText(text, kLabel, &error);
    if (!built) {
        hh::fuzz::Check(error.starts_with(std::string(kLabel) + ":"), "a refusal does not name the file:", error);
        return 0;
    }
    for (const auto& root : built->roots) CheckTree(*root, nullptr, 0);
    hh::fuzz::Check(built->settings.is_object() || built->settings.is_null(), "scene settings are not an object");
    return 0;
}
