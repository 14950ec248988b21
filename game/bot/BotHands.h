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
//
// In Say mode the hands decide the same (which widget, which axis, whether a
// finger could reach it) but touch nothing: they keep what they hold and
// record their taps, and TakeFingers turns that into what a player's fingers
// must do, in screen pixels, for a driver outside to do with real touches.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/AutomationOps.h"
#include "game/bot/BotFingers.h"

namespace hh {

class Engine;
class FirstPersonController;
class Joystick;
class Widget;

class BotHands {
public:
    /// Widget paths of the level interface (scenes/prefabs/levelui.json).
    static constexpr const char* kSwipeControls = "Canvas/Controls/SwipeControls";
    static constexpr const char* kJoystickControls = "Canvas/Controls/JoystickControls";
    /// Pixels a finger on a joystick is kept off the joystick's right and bottom edges, which lie
    /// outside its rectangle, so that a finger put down there again lands on it. At full push
    /// straight right or down that reads 0.996 of the push on a 240-pixel joystick.
    static constexpr float kStickInset = 0.5f;

    /// Act: the hands work the input and the widgets themselves (--autoplay).
    /// Say: they touch nothing and say what fingers must do (TakeFingers).
    enum class Mode { Act, Say };

    explicit BotHands(Engine& engine, Mode mode = Mode::Act);
    Mode HandsMode() const { return mode_; }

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

    /// Say mode: the fingers for what the hands hold now (the movement, the look, the run
    /// button), laid out on the screen as it is now, with the taps since the last call (taken).
    /// A control that is not shown has no finger.
    BotFingers TakeFingers();

private:
    bool Op(const Json& request);
    /// Say mode: the widget a finger at `path` would use, when one could reach it at its centre
    /// (or at `at`); else null with the reason in lastError_. The same conditions as the `tap`
    /// op's refusals: shown, enabled, interactable, on the screen and not covered.
    Widget* Reachable(std::string_view path, const Vec2* at = nullptr);
    /// Where a finger holds `stick` to read `value` (−1..1 each, y up; longer than 1 reads as 1
    /// the same way), past its dead zone.
    static Vec2 StickPoint(const Joystick& stick, Vec2 value);
    /// The joystick at `path` when it is shown.
    Joystick* ShownStick(const std::string& path) const;

    Engine& engine_;
    Mode mode_;
    AutomationOps ops_;
    std::string lastError_;
    bool runHeld_ = false;
    std::string runPath_;

    // What the hands hold, as the controls read it (kept in both modes; only Say reads it back).
    Vec2 move_{0.0f};  // right, forward: the movement joystick's axes
    Vec2 look_{0.0f};  // right, up: look input (swipe: controls units / kSwipeDivisor; joystick: −1..1)
    bool lookSwipe_ = true;        // look_ is for swipe control (else the look joystick)
    std::vector<BotTap> pressed_;  // Say mode: the presses held down (path, where)
    std::vector<BotTap> taps_;     // Say mode: since the last TakeFingers
};

}  // namespace hh
