#pragma once
// The sprites an Image can name without any picture file: simple marks drawn
// as coverage (tinted by the Image's colour), 64×64 texels each, stretched to
// the Image's rectangle.
//   "circle"  a full disc            "ring"   a circle outline
//   "check"   a check mark           "cross"  an X
//   "arrowLeft", "arrowRight", "arrowUp", "arrowDown"  solid triangles
#include <span>
#include <string_view>

namespace hh {

class GlyphAtlas;

/// The names above, in that order.
std::span<const std::string_view> BuiltinSpriteNames();
/// Draws the built-in sprites into the atlas.
void AddBuiltinSprites(GlyphAtlas& atlas);

}  // namespace hh
