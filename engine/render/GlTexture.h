#pragma once
// A 2D RGBA8 texture on the GPU, repeating and mipmapped (generated textures)
// or clamped without mipmaps (render targets). Needs a current GL context.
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
    /// An empty width × height colour texture, linear and clamped (to draw into).
    void Allocate(int width, int height);
    void Bind(int unit) const;
    void Release();

    unsigned Id() const { return id_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    unsigned id_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace hh
