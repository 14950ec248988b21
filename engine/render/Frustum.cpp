/*
 * Takes the planes of a view volume out of a matrix and tests boxes and spheres against them,
 * rejecting at the first plane that excludes the shape.
 */
#include "engine/render/Frustum.h"

namespace hh {

Frustum Frustum::FromMatrix(const Mat4& m) {
    Frustum f;
    // glm indexes the column first, so a row is gathered across the four columns.
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    f.planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vec4& p : f.planes_) {
        float len = glm::length(Vec3(p));
        if (len > 0.0f) p /= len;
    }
    return f;
}

bool Frustum::Intersects(const Aabb& box) const {
    if (box.Empty()) return false;
    for (const Vec4& p : planes_) {
        // The corner furthest along the inward normal; if even that is outside, the whole box is.
        Vec3 far{p.x >= 0.0f ? box.max.x : box.min.x, p.y >= 0.0f ? box.max.y : box.min.y,
                 p.z >= 0.0f ? box.max.z : box.min.z};
        if (glm::dot(Vec3(p), far) + p.w < 0.0f) return false;
    }
    return true;
}

bool Frustum::Intersects(Vec3 center, float radius) const {
    for (const Vec4& p : planes_)
        if (glm::dot(Vec3(p), center) + p.w < -radius) return false;
    return true;
}

}  // namespace hh
