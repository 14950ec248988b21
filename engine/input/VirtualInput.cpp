/*
 * Feeds the virtual axes and buttons from keyboard, mouse and gamepads. Each bound name has one
 * binding with one source registered in the base set, and the Bind calls append devices to it.
 * UpdateBindings polls those devices, reduces them to one value or held state per name, and writes
 * that to the source, where it competes with on-screen controls and automation.
 */
#include "engine/input/VirtualInput.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"

namespace hh {

VirtualInput::VirtualInput() : VirtualAxisSet(true) {
    // Repeated names extend the same binding: "Horizontal" ends up with two key pairs and a stick
    // behind a single source.
    BindAxisKeys("Horizontal", Key::A, Key::D);
    BindAxisKeys("Horizontal", Key::Left, Key::Right);
    BindAxisGamepad("Horizontal", GamepadAxis::LeftX);
    BindAxisKeys("Vertical", Key::S, Key::W);
    BindAxisKeys("Vertical", Key::Down, Key::Up);
    BindAxisGamepad("Vertical", GamepadAxis::LeftY);
    BindAxisGamepad("Horizontal1", GamepadAxis::RightX);
    BindAxisMouse("Horizontal1", 0, MouseButton::Right);
    BindAxisGamepad("Vertical1", GamepadAxis::RightY);
    BindAxisMouse("Vertical1", 1, MouseButton::Right);
    BindButtonKey("Jump", Key::Space);
    BindButtonGamepad("Jump", GamepadButton::A);
    BindButtonKey("Run", Key::LeftShift);
    BindButtonGamepad("Run", GamepadButton::LeftShoulder);
}

VirtualInput::AxisBinding& VirtualInput::AxisBindingNamed(std::string_view name) {
    for (auto& b : axisBindings_)
        if (b.name == name) return b;
    AxisBinding b;
    b.name = std::string(name);
    b.source = std::make_unique<AxisSource>();
    // The set keeps this pointer. Moving the binding into the vector moves the unique_ptr, not the
    // AxisSource it points to.
    AddAxisSource(name, *b.source);
    axisBindings_.push_back(std::move(b));
    return axisBindings_.back();
}

VirtualInput::ButtonBinding& VirtualInput::ButtonBindingNamed(std::string_view name) {
    for (auto& b : buttonBindings_)
        if (b.name == name) return b;
    ButtonBinding b;
    b.name = std::string(name);
    b.source = std::make_unique<ButtonSource>();
    AddButtonSource(name, *b.source);
    buttonBindings_.push_back(std::move(b));
    return buttonBindings_.back();
}

void VirtualInput::BindAxisKeys(std::string_view axis, Key negative, Key positive) {
    AxisBindingNamed(axis).keys.emplace_back(negative, positive);
}

void VirtualInput::BindAxisGamepad(std::string_view axis, GamepadAxis padAxis) {
    AxisBindingNamed(axis).padAxes.push_back(padAxis);
}

void VirtualInput::BindAxisMouse(std::string_view axis, int mouseAxis, MouseButton held, float perPixel) {
    // A mouseAxis other than 1 is taken as x.
    AxisBindingNamed(axis).mouse.push_back(MouseLook{mouseAxis == 1 ? 1 : 0, held, perPixel});
}

void VirtualInput::BindButtonKey(std::string_view button, Key key) {
    ButtonBindingNamed(button).keys.push_back(key);
}

void VirtualInput::BindButtonGamepad(std::string_view button, GamepadButton padButton) {
    ButtonBindingNamed(button).padButtons.push_back(padButton);
}

void VirtualInput::ClearBindings() {
    // Sources must leave the set before the clear() calls below free them, or the set would keep
    // dangling pointers.
    for (auto& b : axisBindings_) RemoveAxisSource(*b.source);
    for (auto& b : buttonBindings_) RemoveButtonSource(*b.source);
    axisBindings_.clear();
    buttonBindings_.clear();
}

namespace {
// Keeps the sign of the larger magnitude; on a tie the first argument stays.
float Strongest(float a, float b) {
    return std::fabs(b) > std::fabs(a) ? b : a;
}
}  // namespace

void VirtualInput::UpdateBindings(const Input& input) {
    for (auto& b : axisBindings_) {
        float v = 0.0f;
        for (auto [neg, pos] : b.keys) {
            float k = (input.GetKey(pos) ? 1.0f : 0.0f) - (input.GetKey(neg) ? 1.0f : 0.0f);
            v = Strongest(v, k);
        }
        // Every connected pad is polled, and the stick pushed furthest wins, so no pad has to be
        // chosen as the active one.
        for (GamepadAxis a : b.padAxes)
            for (int pad = 0; pad < Input::kMaxGamepads; ++pad)
                if (input.GamepadConnected(pad))
                    v = Strongest(v, input.GamepadAxisValue(a, pad, stickDeadZone));
        for (const MouseLook& m : b.mouse) {
            if (!input.GetMouseButton(m.held)) continue;
            Vec2 d = input.MouseDelta();
            float px = m.axis == 0 ? d.x : -d.y;
            // At 0.05 per pixel, a 10-pixel move gives 0.5, and 20 pixels or more in a frame give
            // the full 1.
            v = Strongest(v, std::clamp(px * m.perPixel, -1.0f, 1.0f));
        }
        // Written even when 0: this source is not per-frame, so a skipped write would leave the
        // last deflection standing.
        SetAxisValue(*b.source, v);
    }
    for (auto& b : buttonBindings_) {
        bool held = false, pressed = false;
        for (Key k : b.keys) {
            // The devices are merged before Press and Release, so pressing a second bound key
            // while the first is down gives no second press.
            held = held || input.GetKey(k);
            pressed = pressed || input.GetKeyDown(k);
        }
        for (GamepadButton pb : b.padButtons)
            for (int pad = 0; pad < Input::kMaxGamepads; ++pad) {
                held = held || input.GetGamepadButton(pb, pad);
                pressed = pressed || input.GetGamepadButtonDown(pb, pad);
            }
        // A key pressed and released within one frame still counts as a press.
        if (held || pressed) Press(*b.source);
        // After a tap within one frame, Press and Release both run here and stamp the same frame,
        // so the button reads as pressed and released in it.
        if (!held) Release(*b.source);
    }
}

}  // namespace hh
