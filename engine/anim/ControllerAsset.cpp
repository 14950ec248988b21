/*
 * Turns the JSON value of a controller field into a shared, parsed controller. A string is looked
 * up by name, through the animation system's cache if the engine has that system and straight from
 * disk otherwise. An object is parsed on the spot, so each inline value gets a controller of its
 * own.
 */
#include "engine/anim/ControllerAsset.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/ControllerLibrary.h"
#include "engine/core/Engine.h"

namespace hh {

bool FieldTraits<ControllerAsset>::FromJson(const Json& j, ControllerAsset& a, FieldContext& ctx,
                                            std::string& err) {
    if (j.is_null()) {
        a = ControllerAsset{};
        return true;
    }
    std::shared_ptr<const AnimatorController> c;
    if (j.is_string()) {
        if (!ctx.engine) return err = "no engine to find the content folder", false;
        const auto& dir = ctx.engine->Config().contentDir;
        std::string name = j.get<std::string>();
        if (AnimationSystem* sys = ctx.engine->GetSystem<AnimationSystem>())
            c = sys->Controllers().Load(dir, name, &err);
        else
            c = ControllerLibrary::LoadFile(dir, name, &err);
    } else if (j.is_object()) {
        // No line numbers here: the scene loader puts the field's line in front.
        c = AnimatorController::Parse(j, "(inline)", "inline controller", nullptr, &err);
    } else {
        return err =
                   "expected the name of a controller in animations/, an inline controller { ... }, or null",
               false;
    }
    if (!c) return false;
    // Reached only with a parsed controller: a refused value leaves the old source and controller
    // in place as a matching pair.
    a.source = j;
    a.controller = std::move(c);
    return true;
}

}  // namespace hh
