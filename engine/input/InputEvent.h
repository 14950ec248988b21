#pragma once
// One raw input event. The platform layer fills these from its window
// system's events; automation and tests make them directly. Events are queued
// on the Input system and take effect at the start of the next frame.
//
// Positions are screen pixels from the top-left corner, y down.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Key.h"

namespace hh {

enum class InputEventType : uint8_t {
    KeyDown,  // repeats of a held key are ignored
    KeyUp,
    MouseMove,  // position (absolute) and delta (relative motion; zero: taken from the positions)
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,  // delta.y: notches, + away from the user
    TouchDown,   // touchId, position
    TouchMove,
    TouchUp,
    GamepadConnected,  // pad
    GamepadDisconnected,
    GamepadAxisMotion,  // pad, axis, value
    GamepadButtonDown,  // pad, padButton
    GamepadButtonUp,
    FocusLost,  // the window lost focus: every key, button and finger is released
};

struct InputEvent {
    InputEventType type = InputEventType::KeyDown;
    Key key = Key::None;
    MouseButton mouseButton = MouseButton::Left;
    GamepadButton padButton = GamepadButton::A;
    GamepadAxis axis = GamepadAxis::LeftX;
    int pad = 0;          // 0..Input::kMaxGamepads-1
    float value = 0.0f;   // axis value
    int64_t touchId = 0;  // the finger; the mouse stands in as finger 0
    Vec2 position{0.0f};
    Vec2 delta{0.0f};

    static InputEvent KeyPressed(Key k) {
        return Make(InputEventType::KeyDown, [&](InputEvent& e) { e.key = k; });
    }
    static InputEvent KeyReleased(Key k) {
        return Make(InputEventType::KeyUp, [&](InputEvent& e) { e.key = k; });
    }
    static InputEvent MouseMoved(Vec2 pos, Vec2 rel = Vec2(0.0f)) {
        return Make(InputEventType::MouseMove, [&](InputEvent& e) {
            e.position = pos;
            e.delta = rel;
        });
    }
    static InputEvent MousePressed(MouseButton b, Vec2 pos) {
        return Make(InputEventType::MouseButtonDown, [&](InputEvent& e) {
            e.mouseButton = b;
            e.position = pos;
        });
    }
    static InputEvent MouseReleased(MouseButton b, Vec2 pos) {
        return Make(InputEventType::MouseButtonUp, [&](InputEvent& e) {
            e.mouseButton = b;
            e.position = pos;
        });
    }
    static InputEvent Wheel(float notches) {
        return Make(InputEventType::MouseWheel, [&](InputEvent& e) { e.delta = Vec2(0.0f, notches); });
    }
    static InputEvent TouchDown(int64_t id, Vec2 pos) {
        return TouchEvent(InputEventType::TouchDown, id, pos);
    }
    static InputEvent TouchMove(int64_t id, Vec2 pos) {
        return TouchEvent(InputEventType::TouchMove, id, pos);
    }
    static InputEvent TouchUp(int64_t id, Vec2 pos) { return TouchEvent(InputEventType::TouchUp, id, pos); }
    static InputEvent PadConnected(int pad, bool connected) {
        return Make(connected ? InputEventType::GamepadConnected : InputEventType::GamepadDisconnected,
                    [&](InputEvent& e) { e.pad = pad; });
    }
    static InputEvent PadAxis(int pad, GamepadAxis a, float v) {
        return Make(InputEventType::GamepadAxisMotion, [&](InputEvent& e) {
            e.pad = pad;
            e.axis = a;
            e.value = v;
        });
    }
    static InputEvent PadButton(int pad, GamepadButton b, bool down) {
        return Make(down ? InputEventType::GamepadButtonDown : InputEventType::GamepadButtonUp,
                    [&](InputEvent& e) {
                        e.pad = pad;
                        e.padButton = b;
                    });
    }
    static InputEvent FocusLost() {
        return Make(InputEventType::FocusLost, [](InputEvent&) {});
    }

private:
    template <class Fn>
    static InputEvent Make(InputEventType t, Fn fill) {
        InputEvent e;
        e.type = t;
        fill(e);
        return e;
    }
    static InputEvent TouchEvent(InputEventType t, int64_t id, Vec2 pos) {
        return Make(t, [&](InputEvent& e) {
            e.touchId = id;
            e.position = pos;
        });
    }
};

}  // namespace hh
