#include "game/player/HeadBob.h"

#include <cmath>

namespace hh {

void HeadBob::Setup(Vec3 restPosition, float stepLength) {
    rest_ = restPosition;
    stepLength_ = stepLength > 0.0f ? stepLength : 1.0f;
}

Vec3 HeadBob::DoHeadBob(float stepSpeed, float dt) {
    steps_ = std::fmod(steps_ + stepSpeed * dt / stepLength_, 2.0f);
    const float pi = glm::pi<float>();
    Vec3 p = rest_;
    p.x += std::sin(pi * steps_) * horizontalBobRange;
    // Highest between steps, lowest as a foot lands (whole steps).
    p.y -= 0.5f * (1.0f + std::cos(2.0f * pi * steps_)) * verticalBobRange;
    return p;
}

}  // namespace hh
