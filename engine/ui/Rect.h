#pragma once
// A screen rectangle in pixels: x, y of the top-left corner (y grows down),
// width and height.
#include "engine/core/Math.h"

namespace hh {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    /// Left and top edges inside, right and bottom edges outside.
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool Empty() const { return w <= 0.0f || h <= 0.0f; }
    bool operator==(const Rect&) const = default;
};

}  // namespace hh
