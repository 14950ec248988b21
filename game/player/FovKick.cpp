/*
 * Moves fieldOfView linearly between the base that Setup records and base plus fovIncrease.
 */
#include "game/player/FovKick.h"

#include <algorithm>
#include <cmath>

namespace hh {

void FovKick::Setup() {
    base_ = fieldOfView;
}

void FovKick::Update(float dt, bool kicked) {
    const float target = base_ + (kicked ? fovIncrease : 0.0f);
    const float time = kicked ? timeToIncrease : timeToDecrease;
    // At 3 degrees over 1 s, a 0.02 s tick moves 0.06; zero time jumps straight there.
    const float step = time > 0.0f ? std::abs(fovIncrease) * dt / time : std::abs(target - fieldOfView);
    if (fieldOfView < target)
        fieldOfView = std::min(target, fieldOfView + step);
    else
        fieldOfView = std::max(target, fieldOfView - step);
}

}  // namespace hh
