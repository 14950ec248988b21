/*
 * Collects UI quads, four vertices each, and merges consecutive quads with the same texture into
 * one draw command. Quads keep the order they were added in, so returning to an earlier texture
 * starts another command.
 */
#include "engine/render/UiBatch.h"

#include <algorithm>
#include <cmath>

namespace hh {

namespace {

uint8_t Byte(float v) {
    if (!(v > 0.0f)) return 0;  // and NaN
    return v >= 1.0f ? 255 : static_cast<uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

void UiBatch::Clear() {
    vertices_.clear();
    commands_.clear();
    texture_ = kAtlas;
}

void UiBatch::Quad(const Rect& q, float u0, float v0, float u1, float v1, Color color, const UiShape* shape) {
    const uint8_t a = Byte(color.a);
    // One NaN or infinite value makes the sum non-finite, so a single test covers all four.
    if (a == 0 || q.Empty() || !std::isfinite(q.x + q.y + q.w + q.h)) return;
    if (shape && shape->fill <= 0.0f) return;
    // Comes after the rejections, so no command stays empty, and before the vertices are added, so
    // QuadCount() is this quad's index.
    if (commands_.empty() || commands_.back().texture != texture_)
        commands_.push_back(UiDrawCommand{texture_, static_cast<uint32_t>(QuadCount()), 0});
    ++commands_.back().quadCount;

    UiVertex v{};
    v.r = Byte(color.r);
    v.g = Byte(color.g);
    v.b = Byte(color.b);
    v.a = a;
    v.fill = 1.0f;
    Vec2 centre = q.Center();
    if (shape) {
        centre = shape->rect.Center();
        v.halfW = shape->rect.w * 0.5f;
        v.halfH = shape->rect.h * 0.5f;
        // A 100 by 20 shape with radius 30 gets 10.
        v.radius = std::clamp(shape->radius, 0.0f, std::min(v.halfW, v.halfH));
        v.ring = std::max(0.0f, shape->ring);
        v.fill = std::min(1.0f, shape->fill);
    }
    const float xs[4] = {q.x, q.x + q.w, q.x + q.w, q.x};
    const float ys[4] = {q.y, q.y, q.y + q.h, q.y + q.h};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        v.x = xs[i];
        v.y = ys[i];
        v.u = us[i];
        v.v = vs[i];
        v.localX = xs[i] - centre.x;
        v.localY = ys[i] - centre.y;
        vertices_.push_back(v);
    }
}

}  // namespace hh
