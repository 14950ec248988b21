#pragma once
// One object's pose relative to its parent, as clips produce and blend it.
#include "engine/core/Math.h"

namespace hh {

struct LocalPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};

    /// `w` 0 gives a, 1 gives b; rotations take the shorter way round.
    static LocalPose Blend(const LocalPose& a, const LocalPose& b, float w) {
        LocalPose out;
        out.position = glm::mix(a.position, b.position, w);
        out.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, w));
        out.scale = glm::mix(a.scale, b.scale, w);
        return out;
    }
};

}  // namespace hh
