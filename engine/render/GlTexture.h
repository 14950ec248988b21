#pragma once
// A 2D RGBA8 texture on the GPU, repeating and mipmapped (generated textures)
// or clamped without mipmaps (render targets). Needs a current GL context.
#include <vector>

#include "engine/render/PixelImage.h"

namespace hh {

class GlTexture {
public:
    GlTexture() = default;
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;
    GlTexture(GlTexture&& other) noexcept;
    GlTexture& operator=(GlTexture&& other) noexcept;

    /// A repeating, trilinear-filtered texture of the picture with its mipmaps.
    void UploadTiled(const PixelImage& image);
    /// Layers of one size as a repeating, mipmapped texture array (bilinear
    /// within the nearest mip level: a software rasteriser pays for every fetch).
    void UploadArray(const std::vector<PixelImage>& layers);
    /// An empty width × height colour texture, linear and clamped (to draw into).
    void Allocate(int width, int height);
    void Bind(int unit) const;
    void Release();

    unsigned Id() const { return id_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    unsigned id_ = 0;
    unsigned target_ = 0;  // GL_TEXTURE_2D or GL_TEXTURE_2D_ARRAY
    int width_ = 0, height_ = 0;
};

}  // namespace hh
