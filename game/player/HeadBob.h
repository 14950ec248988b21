#pragma once
// The head bob: while the player walks on the ground the camera sways a
// little from side to side (one sway per two steps) and dips at each step.
// Kept to a few centimetres, so a phone player does not get sick. Driven by a
// "step speed" (m/s × the stride factor): the faster the steps, the faster
// the bob; one step is `stepLength` of it (the controller's m_StepInterval).
#include <tuple>
#include <utility>

#include "engine/core/Math.h"
#include "game/player/TuningFields.h"

namespace hh {

class HeadBob {
public:
    float horizontalBobRange = 0.015f;  // metres of side sway each way
    float verticalBobRange = 0.025f;    // metres the camera dips at a step

    static constexpr auto Tuning() {
        return std::make_tuple(std::pair{"horizontalBobRange", &HeadBob::horizontalBobRange},
                               std::pair{"verticalBobRange", &HeadBob::verticalBobRange});
    }

    /// The camera's resting local position, and the step length in step-speed × seconds.
    void Setup(Vec3 restPosition, float stepLength);
    /// Advances by `stepSpeed` × dt and gives the camera's local position.
    Vec3 DoHeadBob(float stepSpeed, float dt);
    /// Steps taken so far (the bob's phase).
    float Steps() const { return steps_; }

private:
    Vec3 rest_{0.0f};
    float stepLength_ = 1.0f;
    float steps_ = 0.0f;  // kept within 0..2 (one sway)
};

}  // namespace hh
