#pragma once
// The field-of-view kick: while the player runs the camera's view widens a
// few degrees, easing back when he walks again, so running feels faster
// without moving the camera (moving it is what makes phone players sick).
//
// The controller starts it from the player camera's field of view and hands
// `fieldOfView` back to that camera every physics tick.
#include <tuple>
#include <utility>

#include "game/player/TuningFields.h"

namespace hh {

class FovKick {
public:
    float fieldOfView = 60.0f;    // degrees, vertical: what the player's camera shows now
    float fovIncrease = 3.0f;     // degrees added while running
    float timeToIncrease = 1.0f;  // seconds from the base view to the full kick
    float timeToDecrease = 1.0f;  // seconds back

    static constexpr auto Tuning() {
        return std::make_tuple(std::pair{"fieldOfView", &FovKick::fieldOfView},
                               std::pair{"fovIncrease", &FovKick::fovIncrease},
                               std::pair{"timeToIncrease", &FovKick::timeToIncrease},
                               std::pair{"timeToDecrease", &FovKick::timeToDecrease});
    }

    /// Takes the current field of view as the base view.
    void Setup();
    /// Eases towards the kicked view while `kicked`, else towards the base, over dt seconds.
    void Update(float dt, bool kicked);
    float BaseFieldOfView() const { return base_; }

private:
    float base_ = 60.0f;
};

}  // namespace hh
