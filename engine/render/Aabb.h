#pragma once
// An axis-aligned box in world or local metres. A default box is empty
// (min above max) and grows with Extend.
#include <limits>

#include "engine/core/Math.h"

namespace hh {

struct Aabb {
    Vec3 min{std::numeric_limits<float>::max()};
    Vec3 max{-std::numeric_limits<float>::max()};

    bool Empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
    void Extend(Vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Extend(const Aabb& b) {
        if (b.Empty()) return;
        Extend(b.min);
        Extend(b.max);
    }
    /// The box around this one carried by `m` (an affine matrix).
    Aabb Transformed(const Mat4& m) const {
        if (Empty()) return *this;
        Vec3 c = Vec3(m * Vec4(Center(), 1.0f));
        Vec3 e = Extents();
        Vec3 r{0.0f};
        for (int i = 0; i < 3; ++i)
            r[i] = std::abs(m[0][i]) * e.x + std::abs(m[1][i]) * e.y + std::abs(m[2][i]) * e.z;
        return Aabb{c - r, c + r};
    }
};

}  // namespace hh
