/*
 * Keeps the chosen control type in a preference and brings the buttons, their signs and the
 * on-screen controls into line with it. A button press writes the preference and then calls
 * ChangeContr, which reads it back, so the display code takes its input from the stored value and
 * not from the press. Buttons and signs change at once; the control sets swap later, in a sequence
 * with two waits.
 */
#include "game/controls_ads/ControlTypeScript.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"

namespace hh {

int ControlTypeScript::controlType = 0;

namespace {

constexpr const char* kKey = "ContrType";
constexpr int kSwipe = 0;
constexpr int kJoystick = 1;

void ShowSign(const Ref<Button>& button, bool shown) {
    if (!button) return;
    if (SceneObject* sign = button->Object().Child(1)) sign->SetActive(shown);
}

void SetInteractable(const Ref<Button>& button, bool interactable) {
    if (button) button->interactable = interactable;
}

void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

void ControlTypeScript::OnStart() {
    if (joystickButton) joystickButton->onClick.AddListener([this] { ChooseJoystContr(); });
    if (swipeButton) swipeButton->onClick.AddListener([this] { ChooseSwContr(); });
    SetActiveContrTypeSign();
    // Runs at scene start too, so the set for the stored choice shows about 2.2 game seconds in,
    // whichever set the scene had active.
    ChangeContr();
}

void ControlTypeScript::ChooseJoystContr() {
    // Must come before ChangeContr, which reads the key: the other way round it would apply the
    // previous choice again.
    GetEngine().Prefs().SetInt(kKey, kJoystick);
    ChangeContr();
    controlType = kJoystick;
}

void ControlTypeScript::ChooseSwContr() {
    GetEngine().Prefs().SetInt(kKey, kSwipe);
    ChangeContr();
    controlType = kSwipe;
}

void ControlTypeScript::ChangeContr() {
    int type = GetEngine().Prefs().GetInt(kKey);
    // Another stored number, such as 2, leaves the buttons, signs and controlType as they were.
    if (type == kSwipe || type == kJoystick) {
        // The chosen type's button is the one that can't be pressed: with type 1, swipe is enabled
        // and joystick disabled.
        SetInteractable(swipeButton, type != kSwipe);
        SetInteractable(joystickButton, type != kJoystick);
        SetActiveContrTypeSign();
        controlType = type;
    }
    // Earlier switches keep running; each reads the key at its end, so the
    // last choice is the one that shows.
    ControlSwitchSequence();
}

void ControlTypeScript::SetActiveContrTypeSign() {
    ShowSign(swipeButton, false);
    ShowSign(joystickButton, false);
    int type = GetEngine().Prefs().GetInt(kKey);
    if (type == kSwipe) ShowSign(swipeButton, true);
    if (type == kJoystick) ShowSign(joystickButton, true);
}

Sequence ControlTypeScript::ControlSwitchSequence() {
    co_await WaitSeconds(kSwitchStepSeconds);
    SetShown(swipeControls, false);
    SetShown(joystickControls, false);
    co_await WaitSeconds(kSwitchStepSeconds);
    // Read after both waits, not passed in. With joystick pressed at 0 s and swipe at 1 s, the
    // first run shows swipe at about 2.2 s and the second repeats that at about 3.2 s.
    int type = GetEngine().Prefs().GetInt(kKey);
    if (type == kSwipe) SetShown(swipeControls, true);
    if (type == kJoystick) SetShown(joystickControls, true);
}

void ControlTypeScript::Register(TypeBuilder<ControlTypeScript>& t) {
    t.Field("joystickButton", &ControlTypeScript::joystickButton)
        .Field("swipeButton", &ControlTypeScript::swipeButton)
        .Field("swipeControls", &ControlTypeScript::swipeControls)
        .Field("joystickControls", &ControlTypeScript::joystickControls)
        .Method("ChooseJoystContr", &ControlTypeScript::ChooseJoystContr)
        .Method("ChooseSwContr", &ControlTypeScript::ChooseSwContr)
        .Method("ChangeContr", &ControlTypeScript::ChangeContr)
        .Method("SetActiveContrTypeSign", &ControlTypeScript::SetActiveContrTypeSign)
        .Method("CurrentControlType", &ControlTypeScript::CurrentControlType);
}

}  // namespace hh
