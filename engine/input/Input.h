#pragma once
// The input system: keyboard, mouse, touch and gamepads, from events the
// platform layer (or automation, or a test) queues. At the start of each frame
// it applies the queued events and works out what went down, is held and went
// up in this frame; then it feeds the desktop bindings of the virtual input
// manager. It owns the two virtual input managers game code reads:
//   Virtual()   the virtual input manager (joysticks, touch buttons, desktop bindings)
//   Controls()  the on-screen controls manager (the touch area's look deltas)
//
// The mouse's left button stands in for finger 0 (mouseAsTouch), so a desktop
// player can use the on-screen widgets. A platform layer that also gets mouse
// events synthesised from real touches should drop those.
//
// Add it to the engine before the UiSystem (which reads its touches in the
// same BeginFrame).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/input/AxisManager.h"
#include "engine/input/ControlsInput.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputEvent.h"
#include "engine/input/Key.h"
#include "engine/input/Touch.h"
#include "engine/input/VirtualInput.h"

namespace hh {

class Engine;

class Input : public EngineSystem {
public:
    static constexpr int kMaxTouches = 10;  // further fingers are ignored until one lifts
    static constexpr int kMaxGamepads = 4;

    Input();

    /// The Input system of an engine, or null when none is installed.
    static Input* Of(const Engine& engine);

    /// Queues an event; it takes effect at the start of the next frame.
    void Queue(const InputEvent& event);
    /// Drops queued events and releases everything (scene tests, focus loss).
    void Reset();

    void BeginFrame(Engine& engine) override;
    /// End of the frame: changes made from now on (automation between frames)
    /// belong to the next frame.
    void Draw(Engine& engine) override;

    /// Counts frames this system has begun (1 in the first frame).
    uint64_t FrameNumber() const { return frame_; }

    // Keyboard: held, went down this frame, went up this frame. Unknown names read false.
    bool GetKey(Key key) const { return Flag(key, kHeld); }
    bool GetKeyDown(Key key) const { return Flag(key, kDown); }
    bool GetKeyUp(Key key) const { return Flag(key, kUp); }
    bool GetKey(std::string_view name) const { return GetKey(KeyFromName(name)); }
    bool GetKeyDown(std::string_view name) const { return GetKeyDown(KeyFromName(name)); }
    bool GetKeyUp(std::string_view name) const { return GetKeyUp(KeyFromName(name)); }
    bool AnyKeyDown() const { return anyKeyDown_; }

    // Mouse: position in screen pixels (top-left origin, y down); motion this frame.
    Vec2 MousePosition() const { return mousePosition_; }
    Vec2 MouseDelta() const { return mouseDelta_; }
    float MouseWheel() const { return mouseWheel_; }
    bool GetMouseButton(MouseButton b) const { return (mouseButtons_[Index(b)] & kHeld) != 0; }
    bool GetMouseButtonDown(MouseButton b) const { return (mouseButtons_[Index(b)] & kDown) != 0; }
    bool GetMouseButtonUp(MouseButton b) const { return (mouseButtons_[Index(b)] & kUp) != 0; }
    /// The left button acts as finger 0 (on by default).
    bool mouseAsTouch = true;

    // Touch: the fingers of this frame, in the order they went down; a finger
    // that lifted this frame is still listed (ended) and gone in the next. A
    // finger lifted and put down again within one frame is listed twice: the
    // lift first, then the new press.
    int TouchCount() const { return touchCount_; }
    const Touch& GetTouch(int index) const { return touches_[static_cast<size_t>(index)]; }
    /// The finger with that id (the one still down, if it also lifted and went down again this frame).
    const Touch* FindTouch(int64_t id) const;

    // Gamepads
    bool GamepadConnected(int pad) const {
        return ValidPad(pad) && pads_[static_cast<size_t>(pad)].connected;
    }
    /// Sticks −1..1 (+y up) with a radial dead zone (0..1; past it rescaled to reach 1); triggers 0..1.
    float GamepadAxisValue(GamepadAxis axis, int pad = 0, float deadZone = 0.0f) const;
    bool GetGamepadButton(GamepadButton b, int pad = 0) const { return PadFlag(b, pad, kHeld); }
    bool GetGamepadButtonDown(GamepadButton b, int pad = 0) const { return PadFlag(b, pad, kDown); }
    bool GetGamepadButtonUp(GamepadButton b, int pad = 0) const { return PadFlag(b, pad, kUp); }

    // The two virtual input managers
    VirtualInput& Virtual() { return virtual_; }
    const VirtualInput& Virtual() const { return virtual_; }
    ControlsInput& Controls() { return controls_; }
    const ControlsInput& Controls() const { return controls_; }
    VirtualAxisSet& Manager(AxisManager which);

private:
    enum : uint8_t { kHeld = 1, kDown = 2, kUp = 4 };
    struct Pad {
        bool connected = false;
        std::array<float, kGamepadAxisCount> axes{};
        std::array<uint8_t, kGamepadButtonCount> buttons{};
    };
    static size_t Index(MouseButton b) {
        return static_cast<size_t>(b) < kMouseButtonCount ? static_cast<size_t>(b) : 0;
    }
    static bool ValidPad(int pad) { return pad >= 0 && pad < kMaxGamepads; }
    bool Flag(Key key, uint8_t bit) const {
        int i = static_cast<int>(key);
        return i > 0 && i < kKeyCount && (keys_[static_cast<size_t>(i)] & bit) != 0;
    }
    bool PadFlag(GamepadButton b, int pad, uint8_t bit) const {
        int i = static_cast<int>(b);
        return GamepadConnected(pad) && i >= 0 && i < kGamepadButtonCount &&
               (pads_[static_cast<size_t>(pad)].buttons[static_cast<size_t>(i)] & bit) != 0;
    }
    static void Press(uint8_t& state);
    static void Release(uint8_t& state);
    void Apply(const InputEvent& e);
    void TouchDown(int64_t id, Vec2 pos);
    void TouchMove(int64_t id, Vec2 pos);
    void TouchUp(int64_t id, Vec2 pos);
    void ReleaseAll();
    Touch* FindTouchMutable(int64_t id);

    uint64_t frame_ = 0;
    std::vector<InputEvent> queue_;
    std::vector<InputEvent> applying_;  // swapped with queue_ while events are applied
    std::array<uint8_t, kKeyCount> keys_{};
    bool anyKeyDown_ = false;
    Vec2 mousePosition_{0.0f};
    Vec2 mouseDelta_{0.0f};
    float mouseWheel_ = 0.0f;
    std::array<uint8_t, kMouseButtonCount> mouseButtons_{};
    std::array<Touch, kMaxTouches> touches_{};
    int touchCount_ = 0;
    std::array<Pad, kMaxGamepads> pads_{};
    VirtualInput virtual_;
    ControlsInput controls_;
};

}  // namespace hh
