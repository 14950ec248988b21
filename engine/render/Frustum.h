#pragma once
// The six planes of a camera's view volume, for dropping what it cannot see.
#include <array>

#include "engine/core/Math.h"
#include "engine/render/Aabb.h"

namespace hh {

class Frustum {
public:
    /// From a GL view-projection matrix (clip space −w..w on every axis).
    static Frustum FromMatrix(const Mat4& viewProjection);

    /// False only when the box lies wholly outside one plane (so a few boxes
    /// near the corners are kept though unseen; none seen is dropped).
    bool Intersects(const Aabb& box) const;
    bool Intersects(Vec3 center, float radius) const;

private:
    std::array<Vec4, 6> planes_{};  // xyz inward normal, w offset: inside when dot(n, p) + w >= 0
};

}  // namespace hh
