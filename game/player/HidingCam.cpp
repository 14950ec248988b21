/*
 * Turns a hiding place's camera by look input and shows or hides it on request. The heading builds
 * up in hideCameraRotation and is written to the camera object each update, so a rotation set on
 * that object elsewhere is overwritten. The activation calls switch visibility and leave the
 * heading alone.
 */
#include "game/player/HidingCam.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/controls_ads/ControlTypeScript.h"
#include "game/player/LookHelper.h"

namespace hh {

HidingCam::HidingCam() {
    SetTicks(kTickUpdate);
}

void HidingCam::OnStart() {
    hideCameraObject.Reset(Object().Child(0));
    if (!hideCameraObject) return;
    hideCameraRotation = hideCameraObject->LocalRotation();
    hideCameraObject->SetActive(false);
}

void HidingCam::OnUpdate() {
    if (!hideCameraObject) return;
    // The same yaw input as the player's look: swipe ÷ 20, or the joystick.
    const float yaw = LookHelper::ReadInput(GetEngine(), ControlTypeScript::controlType).x * lookSensitivity;
    // Multiplying on the right turns about the camera's own up axis; normalizing stops rounding
    // errors from building up over many frames.
    hideCameraRotation = glm::normalize(hideCameraRotation * glm::angleAxis(glm::radians(yaw), kUp));
    hideCameraObject->SetLocalRotation(hideCameraRotation);
}

void HidingCam::ActivateHideCamera() {
    if (hideCameraObject) hideCameraObject->SetActive(true);
    // Sensitivity is read only on activation, so a changed option applies at the next hide; with
    // no preference store it is 0 and the view stays still.
    lookSensitivity = GetEngine().HasPrefs() ? GetEngine().Prefs().GetFloat("Sensitivity") : 0.0f;
}

void HidingCam::DisActivateHideCamera() {
    if (hideCameraObject) hideCameraObject->SetActive(false);
}

void HidingCam::Register(TypeBuilder<HidingCam>& t) {
    t.Field("hideCameraObject", &HidingCam::hideCameraObject)
        .Field("hideCameraRotation", &HidingCam::hideCameraRotation)
        .Field("lookSensitivity", &HidingCam::lookSensitivity)
        .Method("ActivateHideCamera", &HidingCam::ActivateHideCamera)
        .Method("DisActivateHideCamera", &HidingCam::DisActivateHideCamera);
}

}  // namespace hh
