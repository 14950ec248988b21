#pragma once
// The choice between the two control types in a level, and which set of
// on-screen controls shows: 0 swipe (a touch area to look), 1 joystick (a
// second joystick to look). The choice is the preference "ContrType"; the
// class-wide controlType is what the look code reads every frame.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"

namespace hh {

class ControlTypeScript : public Component {
public:
    Ref<Button> joystickButton;        // chooses joystick control; its second child is its sign
    Ref<Button> swipeButton;           // chooses swipe control; its second child is its sign
    Ref<SceneObject> swipeControls;    // the controls shown with swipe control
    Ref<SceneObject> joystickControls; // the controls shown with joystick control

    /// 0 swipe, 1 joystick; 0 at program start, shared by all and kept across scene loads.
    static int controlType;

    /// Game seconds before the old set hides, and again before the new one shows.
    static constexpr double kSwitchStepSeconds = 1.1;

    void OnStart() override;

    void ChooseJoystContr();
    void ChooseSwContr();
    void ChangeContr();
    void SetActiveContrTypeSign();
    /// controlType, for automation and tools (a class-wide value has no field).
    int CurrentControlType() const { return controlType; }

    static void Register(TypeBuilder<ControlTypeScript>& t);

private:
    Sequence ControlSwitchSequence();
};

}  // namespace hh
