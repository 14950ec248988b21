#pragma once
// The interface's vertices for one frame: quads in drawing order, split into
// commands where the texture changes (the atlas, or a render target's
// picture). Shapes (rounded rectangles, circles, rings, radial fills) are not
// textures: each vertex carries the shape its quad is cut from, and the
// fragment shader measures the distance to its edge, so edges stay smooth at
// any size.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace hh {

struct UiVertex {
    float x, y;            // screen pixels
    float u, v;            // atlas texels, or 0..1 of a render target
    float localX, localY;  // pixels from the shape's centre
    float halfW, halfH;    // the shape's half size, pixels; halfW 0: no shape
    float radius;          // corner radius, pixels
    float ring;            // outline width, pixels; 0: filled
    float fill;            // radial part shown, 0..1 clockwise from the top; 1: all
    uint8_t r, g, b, a;    // colour, not premultiplied
};
static_assert(sizeof(UiVertex) == 48);

/// The shape a quad shows part of (or all of).
struct UiShape {
    Rect rect;            // the whole shape, screen pixels
    float radius = 0.0f;  // corner radius, pixels (clamped to half the smaller side)
    float ring = 0.0f;    // outline width, pixels; 0: filled
    float fill = 1.0f;    // radial part shown
};

struct UiDrawCommand {
    unsigned texture = 0;  // UiBatch::kAtlas, or a GL texture name
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
};

class UiBatch {
public:
    static constexpr unsigned kAtlas = 0;

    void Clear();
    /// The texture of the quads that follow; a change starts a new command.
    void SetTexture(unsigned texture) { texture_ = texture; }
    unsigned Texture() const { return texture_; }
    /// A quad with texture coordinates (u0, v0) at its top-left and (u1, v1)
    /// at its bottom-right. Fully transparent or empty quads are dropped.
    void Quad(const Rect& quad, float u0, float v0, float u1, float v1, Color color,
              const UiShape* shape = nullptr);

    std::span<const UiVertex> Vertices() const { return vertices_; }
    std::span<const UiDrawCommand> Commands() const { return commands_; }
    size_t QuadCount() const { return vertices_.size() / 4; }

private:
    std::vector<UiVertex> vertices_;
    std::vector<UiDrawCommand> commands_;
    unsigned texture_ = kAtlas;
};

}  // namespace hh
