#pragma once
// An offscreen picture to draw into: a colour texture (which the interface can
// show) with a depth buffer, behind one framebuffer object.
#include <string>

#include "engine/render/GlTexture.h"

namespace hh {

class GlRenderTarget {
public:
    GlRenderTarget() = default;
    ~GlRenderTarget();
    GlRenderTarget(const GlRenderTarget&) = delete;
    GlRenderTarget& operator=(const GlRenderTarget&) = delete;

    /// (Re)creates the buffers at that size when it differs; false with a message
    /// when the driver refuses the framebuffer.
    bool Ensure(int width, int height, std::string* error);
    /// Makes it the framebuffer drawn into, with a viewport covering it.
    void Bind() const;
    void Release();

    const GlTexture& Color() const { return color_; }
    unsigned Framebuffer() const { return fbo_; }
    int Width() const { return color_.Width(); }
    int Height() const { return color_.Height(); }

private:
    GlTexture color_;
    unsigned fbo_ = 0, depth_ = 0;
};

}  // namespace hh
