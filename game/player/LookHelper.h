#pragma once
// The player's look: yaw turns the body about the world's up axis, pitch tilts
// the camera about its own right axis, clamped so the player can never look
// past straight up or down. No smoothing: a phone swipe must answer at once.
//
// Look input is the pair of axes "Horizontal1" / "Vertical1" (right / up
// positive). With swipe control (control type 0) they come from the on-screen
// controls manager (the touch area's movement in canvas units this frame),
// divided by 20; with joystick control (any other type) from the virtual
// input manager, −1..1. Either is then multiplied by the sensitivity.
#include <tuple>
#include <utility>

#include "engine/core/Math.h"
#include "game/player/TuningFields.h"

namespace hh {

class Engine;
class SceneObject;

class LookHelper {
public:
    /// Touch-area movement (canvas units) that counts as one unit of look input.
    static constexpr float kSwipeDivisor = 20.0f;

    float xSensitivity = 0.0f;          // degrees of yaw per unit of input: the stored "Sensitivity"
    float ySensitivity = 0.0f;          // degrees of pitch per unit of input: 0.6 × the stored value
    bool clampVerticalRotation = true;  // keep the pitch within minimumX..maximumX
    float minimumX = -80.0f;            // degrees: how far the camera may look up (negative pitch)
    float maximumX = 80.0f;             // degrees: how far it may look down

    static constexpr auto Tuning() {
        return std::make_tuple(std::pair{"xSensitivity", &LookHelper::xSensitivity},
                               std::pair{"ySensitivity", &LookHelper::ySensitivity},
                               std::pair{"clampVerticalRotation", &LookHelper::clampVerticalRotation},
                               std::pair{"minimumX", &LookHelper::minimumX},
                               std::pair{"maximumX", &LookHelper::maximumX});
    }

    /// Takes the camera's current local rotation as the level view (pitch 0).
    void Init(const SceneObject& camera);
    /// This frame's look input for a control type (0 swipe, else joystick), before sensitivity.
    static Vec2 ReadInput(const Engine& engine, int controlType);
    /// Turns the body by input.x × xSensitivity degrees and tilts the camera by
    /// input.y × ySensitivity (up positive), clamped.
    void LookRotation(SceneObject& body, SceneObject& camera, Vec2 input);

    /// Degrees below the level view (negative: looking up).
    float Pitch() const { return pitch_; }

private:
    Quat cameraBase_{1.0f, 0.0f, 0.0f, 0.0f};
    float pitch_ = 0.0f;
};

}  // namespace hh
