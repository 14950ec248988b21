#pragma once
// The landing bob: on landing the camera sinks a little and comes back up,
// `bobAmount` metres down over `bobDuration` seconds and as long back.
#include <tuple>
#include <utility>

#include "game/player/TuningFields.h"

namespace hh {

class LandingBob {
public:
    float bobDuration = 0.15f;  // seconds down, and as many back up
    float bobAmount = 0.04f;    // metres at the lowest point

    static constexpr auto Tuning() {
        return std::make_tuple(std::pair{"bobDuration", &LandingBob::bobDuration},
                               std::pair{"bobAmount", &LandingBob::bobAmount});
    }

    /// Starts a bob from the top (a landing during a bob starts it again).
    void Start();
    void Update(float dt);
    /// Metres the camera is lowered now, 0..bobAmount.
    float Offset() const { return offset_; }
    bool Active() const { return active_; }

private:
    float elapsed_ = 0.0f;
    float offset_ = 0.0f;
    bool active_ = false;
};

}  // namespace hh
