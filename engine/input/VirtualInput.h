#pragma once
// The virtual input manager: axes −1..1 and buttons fed by on-screen
// joysticks and touch buttons, automation, and desktop bindings. The default
// bindings:
//   "Horizontal"  a/d, left/right arrows, left stick x
//   "Vertical"    s/w, down/up arrows, left stick y
//   "Horizontal1" right stick x; mouse x motion while the right button is held
//   "Vertical1"   right stick y; mouse y motion (up positive) while the right button is held
//   "Jump"        space, gamepad A
//   "Run"         left shift, gamepad left shoulder
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Gamepad.h"
#include "engine/input/Key.h"
#include "engine/input/VirtualAxisSet.h"

namespace hh {

class Input;

class VirtualInput : public VirtualAxisSet {
public:
    /// Mouse look per pixel of motion: at the game's look sensitivity of about
    /// 5 degrees per unit, a 1-pixel move turns about 0.25 degrees, as a swipe does.
    static constexpr float kMouseLookPerPixel = 0.05f;

    VirtualInput();  // installs the default bindings

    /// Keys pushing the axis to −1 and +1 (both held: 0).
    void BindAxisKeys(std::string_view axis, Key negative, Key positive);
    /// A gamepad stick or trigger axis (any connected pad; sticks get the dead zone).
    void BindAxisGamepad(std::string_view axis, GamepadAxis padAxis);
    /// Mouse motion along x (0) or y (1, up positive) while `held` is down, times `perPixel`.
    void BindAxisMouse(std::string_view axis, int mouseAxis, MouseButton held,
                       float perPixel = kMouseLookPerPixel);
    void BindButtonKey(std::string_view button, Key key);
    void BindButtonGamepad(std::string_view button, GamepadButton padButton);
    /// Removes every desktop binding (controls and automation stay).
    void ClearBindings();

    /// Radial dead zone of the gamepad sticks, 0..1 of full deflection; past it
    /// the value is rescaled so that full deflection still reads 1.
    float stickDeadZone = 0.2f;

    /// Reads the bound devices; the Input system calls it each frame after its events.
    void UpdateBindings(const Input& input);

private:
    struct MouseLook {
        int axis;
        MouseButton held;
        float perPixel;
    };
    struct AxisBinding {
        std::string name;
        std::unique_ptr<AxisSource> source;  // stable address: registered with the set
        std::vector<std::pair<Key, Key>> keys;
        std::vector<GamepadAxis> padAxes;
        std::vector<MouseLook> mouse;
    };
    struct ButtonBinding {
        std::string name;
        std::unique_ptr<ButtonSource> source;
        std::vector<Key> keys;
        std::vector<GamepadButton> padButtons;
    };
    AxisBinding& AxisBindingNamed(std::string_view name);
    ButtonBinding& ButtonBindingNamed(std::string_view name);

    std::vector<AxisBinding> axisBindings_;
    std::vector<ButtonBinding> buttonBindings_;
};

}  // namespace hh
