#pragma once
// A surface look: colour, a procedurally generated texture and how often it
// repeats, and how it takes light. Materials are named in scenes/materials.json
// (see MaterialLibrary) and referred to by name from MeshRenderers.
#include <string>
#include <utility>

#include "engine/core/Math.h"
#include "engine/ui/EnumField.h"

namespace hh {

/// The patterns our texture generator makes (nothing is loaded from files).
enum class TextureKind { None, Wood, Wallpaper, Tiles, Plaster, Carpet, Metal };

template <>
struct EnumNames<TextureKind> {
    static constexpr const char* kTypeName = "texture kind";
    static constexpr std::pair<TextureKind, const char*> kNames[] = {
        {TextureKind::None, "none"},           {TextureKind::Wood, "wood"},
        {TextureKind::Wallpaper, "wallpaper"}, {TextureKind::Tiles, "tiles"},
        {TextureKind::Plaster, "plaster"},     {TextureKind::Carpet, "carpet"},
        {TextureKind::Metal, "metal"}};
};

struct Material {
    std::string name;
    Color color{0.7f, 0.7f, 0.7f, 1.0f};  // linear RGB 0..1, multiplies the texture
    TextureKind texture = TextureKind::None;
    float tiling = 1.0f;      // texture repeats per metre of surface, > 0
    float specular = 0.15f;   // 0..1, strength of the light's highlights
    float shininess = 16.0f;  // Blinn-Phong exponent 1..256: higher is a smaller, sharper highlight
    Vec3 emission{0.0f};      // linear RGB the surface gives off unlit (a lamp's shade), 0..4
};

}  // namespace hh
