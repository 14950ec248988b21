#pragma once
// What the bot touches, and only this: the virtual input manager's movement
// axes (as the on-screen joystick feeds them), the look axes of the current
// control type (the touch area's per-frame movement with swipe control, the
// look joystick's axes with joystick control), and taps, presses and releases
// on interface widgets through the automation protocol's own operations, so a
// hidden, disabled or covered button cannot be pressed. Movement and look are
// given only while the controls that feed them are on the screen.
//
// Values set between frames are read by the next frame, and held until set
// again: the bot sets them once after every frame.
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/platform/AutomationOps.h"

namespace hh {

class Engine;
class FirstPersonController;

class BotHands {
public:
    /// Widget paths of the level interface (scenes/prefabs/levelui.json).
    static constexpr const char* kSwipeControls = "Canvas/Controls/SwipeControls";
    static constexpr const char* kJoystickControls = "Canvas/Controls/JoystickControls";

    explicit BotHands(Engine& engine);

    /// Movement, −1..1 each: forward (the joystick pushed up) and sideways (right positive).
    void Move(float forward, float right);
    /// Turns the view by these degrees in the next frame: yaw right positive (towards +x from +z),
    /// pitch down positive. Converted with the player's own sensitivities; nothing happens while
    /// they are 0 (see NeedsSensitivity).
    void Look(const FirstPersonController& player, float yawDegrees, float pitchDegrees);
    /// Lets go of the joystick, the look input and the run button.
    void Idle();

    /// Holds or lets go of the on-screen run button of the current control set.
    void Run(bool held);
    bool Running() const { return runHeld_; }

    /// Whether the object at `path` is shown (active in the hierarchy).
    bool Shown(std::string_view path) const;
    /// A tap (finger down and up) on the widget at `path`; false with the reason in LastError()
    /// when a finger could not reach it.
    bool Tap(std::string_view path);
    bool Press(std::string_view path);
    bool Release(std::string_view path);
    /// Moves a slider as a finger would; false when it is hidden or covered.
    bool SetSlider(std::string_view path, float value);
    const std::string& LastError() const { return lastError_; }

    /// The on-screen controls set the player looks and moves with now ("" when none is shown).
    std::string ControlSet() const;

    /// A scene was loaded: every finger is off the screen.
    void Forget();

private:
    bool Op(const Json& request);

    Engine& engine_;
    AutomationOps ops_;
    std::string lastError_;
    bool runHeld_ = false;
    std::string runPath_;
};

}  // namespace hh
