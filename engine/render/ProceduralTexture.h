#pragma once
// Textures made by our own code at load time: wood planks, striped wallpaper,
// floor tiles with grout, plaster, carpet, brushed metal. Each is a square
// picture that tiles seamlessly, near white with the pattern in its shading,
// so a material's colour gives the hue. The same kind and size always give
// the same pixels.
#include "engine/render/Material.h"
#include "engine/render/PixelImage.h"

namespace hh {

/// A size × size picture of the pattern (size a power of two, 8..1024;
/// others are rounded up to one). TextureKind::None gives one white pixel.
PixelImage GenerateTexture(TextureKind kind, int size = 256);

}  // namespace hh
