#pragma once
// The named materials of a game, read from scenes/materials.json:
//
//   {
//     "materials": {
//       "floor_wood": {"color": [0.42, 0.28, 0.17], "texture": "wood", "tiling": 0.6},
//       "lamp_shade": {"color": [1, 0.9, 0.7], "emission": [0.8, 0.6, 0.3]}
//     }
//   }
//
// Keys of a material: color ([r, g, b] or [r, g, b, a], 0..1), texture (one of
// "none", "wood", "wallpaper", "tiles", "plaster", "carpet", "metal"), tiling
// (repeats per metre, > 0), specular (0..1), shininess (1..256), emission
// ([r, g, b], 0..4). Every key is optional. A material named "default" replaces
// the built-in grey used for renderers with no or an unknown material.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Material.h"

namespace hh {

class MaterialLibrary {
public:
    static constexpr std::string_view kDefaultName = "default";

    MaterialLibrary();

    /// Reads a file; on any fault nothing changes and `error` names the file,
    /// line and what is wrong. A missing file is an error too.
    bool LoadFile(const std::filesystem::path& file, std::string* error);
    /// The same for text; `label` names it in messages.
    bool LoadText(std::string_view text, std::string_view label, std::string* error);

    /// Adds or replaces a material by its name.
    void Set(Material material);
    const Material* Find(std::string_view name) const;
    /// Index of the named material, or of the default one when unknown or empty.
    int IndexOf(std::string_view name) const;
    const Material& At(int index) const { return materials_[static_cast<size_t>(index)]; }
    int DefaultIndex() const { return 0; }
    size_t Count() const { return materials_.size(); }
    /// Increases on every change, so users can refresh what they derived.
    uint64_t Version() const { return version_; }

private:
    std::vector<Material> materials_;  // [0] is the default
    uint64_t version_ = 1;
};

}  // namespace hh
