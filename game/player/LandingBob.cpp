/*
 * Computes a triangular dip over twice bobDuration, timed from the latest Start.
 */
#include "game/player/LandingBob.h"

#include <algorithm>

namespace hh {

void LandingBob::Start() {
    elapsed_ = 0.0f;
    active_ = true;
}

void LandingBob::Update(float dt) {
    if (!active_) return;
    elapsed_ += dt;
    const float d = bobDuration > 0.0f ? bobDuration : 0.0f;
    // Zero duration ends here, before the division below.
    if (d == 0.0f || elapsed_ >= 2.0f * d) {
        active_ = false;
        offset_ = 0.0f;
        return;
    }
    // With 0.15 s, elapsed 0.225 gives 0.5, half of bobAmount.
    const float t = elapsed_ < d ? elapsed_ / d : 2.0f - elapsed_ / d;  // 0 → 1 → 0
    offset_ = std::clamp(t, 0.0f, 1.0f) * bobAmount;
}

}  // namespace hh
