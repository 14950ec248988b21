/*
 * Turns look input into body yaw and camera pitch. Init must capture the camera's level rotation
 * before LookRotation is used, because pitch is applied on top of that base.
 */
#include "game/player/LookHelper.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

namespace hh {

void LookHelper::Init(const SceneObject& camera) {
    cameraBase_ = camera.LocalRotation();
    pitch_ = 0.0f;
}

Vec2 LookHelper::ReadInput(const Engine& engine, int controlType) {
    const Input* input = Input::Of(engine);
    if (!input) return Vec2(0.0f);
    if (controlType == 0) {
        const ControlsInput& c = input->Controls();
        // A swipe of 40 units becomes 2, which at sensitivity 10 turns the body 20 degrees.
        return Vec2(c.GetAxis("Horizontal1"), c.GetAxis("Vertical1")) / kSwipeDivisor;
    }
    const VirtualInput& v = input->Virtual();
    return Vec2(v.GetAxis("Horizontal1"), v.GetAxis("Vertical1"));
}

void LookHelper::LookRotation(SceneObject& body, SceneObject& camera, Vec2 input) {
    const float yaw = input.x * xSensitivity;
    if (yaw != 0.0f)
        body.SetLocalRotation(glm::normalize(body.LocalRotation() * glm::angleAxis(glm::radians(yaw), kUp)));

    // A positive turn about the camera's right axis looks down, so input up lowers the pitch.
    float pitch = pitch_ - input.y * ySensitivity;
    // std::clamp needs its low bound first, so min and max accept limits given in either order.
    if (clampVerticalRotation)
        pitch = std::clamp(pitch, std::min(minimumX, maximumX), std::max(minimumX, maximumX));
    if (pitch != pitch_) {
        pitch_ = pitch;
        // Rebuilt from the base each time, so rounding errors do not accumulate.
        camera.SetLocalRotation(glm::normalize(cameraBase_ * glm::angleAxis(glm::radians(pitch_), kRight)));
    }
}

}  // namespace hh
