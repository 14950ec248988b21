/*
 * Turns queued raw events into input state that game code can poll. Events wait in queue_ until
 * BeginFrame, which clears the last frame's edges, deltas and lifted fingers, applies the batch in
 * order, then derives touch movement and feeds the desktop bindings. Keys, mouse buttons and pad
 * buttons share one scheme of held, down and up bits, changed through Press and Release. Fingers
 * live in a small array kept in the order they went down.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace hh {

Input::Input() {
    queue_.reserve(64);
    applying_.reserve(64);
}

Input* Input::Of(const Engine& engine) {
    return engine.GetSystem<Input>();
}

void Input::Queue(const InputEvent& event) {
    queue_.push_back(event);
}

void Input::Reset() {
    queue_.clear();
    // Releasing instead of zeroing means that a key held until now still reports its up edge until
    // the next BeginFrame.
    ReleaseAll();
    virtual_.ClearAutomation();
    controls_.ClearAutomation();
}

VirtualAxisSet& Input::Manager(AxisManager which) {
    if (which == AxisManager::Controls) return controls_;
    return virtual_;
}

void Input::Press(uint8_t& state) {
    // A repeat of a key that is already held stops here, so it raises no second down edge.
    if (state & kHeld) return;
    state |= kHeld | kDown;
}

void Input::Release(uint8_t& state) {
    if (!(state & kHeld)) return;
    // kDown is left as it is, so a tap that starts and ends within one frame gives kDown | kUp = 2
    // + 4 = 6: both edges are seen though nothing is held.
    state = static_cast<uint8_t>((state & ~kHeld) | kUp);
}

const Touch* Input::FindTouch(int64_t id) const {
    // Remembers a lifted entry only as a fallback; an entry still down wins wherever it stands in
    // the list.
    const Touch* lifted = nullptr;
    for (int i = 0; i < touchCount_; ++i) {
        const Touch& t = touches_[static_cast<size_t>(i)];
        if (t.id != id) continue;
        if (!t.ended) return &t;
        lifted = &t;
    }
    return lifted;
}

Touch* Input::FindTouchMutable(int64_t id) {
    for (int i = 0; i < touchCount_; ++i) {
        Touch& t = touches_[static_cast<size_t>(i)];
        // Lifted entries are skipped, so moves and lifts after a quick re-press reach the new
        // entry and leave the old one as it ended.
        if (t.id == id && !t.ended) return &t;
    }
    return nullptr;
}

void Input::TouchDown(int64_t id, Vec2 pos) {
    if (Touch* t = FindTouchMutable(id)) {
        // Down again before we saw it lift: the same finger goes on.
        t->position = pos;
        return;
    }
    // A finger lifted and put down again within one frame gets a second entry
    // after the lifted one, so the lift is seen before the new press.
    if (touchCount_ >= kMaxTouches) return;
    Touch& t = touches_[static_cast<size_t>(touchCount_++)];
    // Slots are reused from frame to frame, so old flags and positions must be wiped before the
    // new finger is filled in.
    t = Touch{};
    t.id = id;
    t.position = t.previousPosition = t.startPosition = pos;
    t.began = true;
}

void Input::TouchMove(int64_t id, Vec2 pos) {
    if (Touch* t = FindTouchMutable(id)) t->position = pos;
}

void Input::TouchUp(int64_t id, Vec2 pos) {
    Touch* t = FindTouchMutable(id);
    if (!t) return;
    t->position = pos;
    // The entry stays listed so that this frame's readers can see the lift; the next BeginFrame
    // drops it.
    t->ended = true;
}

// Pads stay connected and only lose their buttons and axes; fingers are marked as ended, not
// removed.
void Input::ReleaseAll() {
    for (auto& k : keys_) Release(k);
    for (auto& b : mouseButtons_) Release(b);
    for (auto& p : pads_) {
        for (auto& b : p.buttons) Release(b);
        p.axes.fill(0.0f);
    }
    for (int i = 0; i < touchCount_; ++i) touches_[static_cast<size_t>(i)].ended = true;
}

void Input::Apply(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::KeyDown: {
            int k = static_cast<int>(e.key);
            // Key::None is 0 and gets no state, which matches Flag refusing index 0.
            if (k <= 0 || k >= kKeyCount) break;
            uint8_t& s = keys_[static_cast<size_t>(k)];
            // This test must come before Press, which sets kHeld and would make a fresh press look
            // like a repeat.
            if (!(s & kHeld)) anyKeyDown_ = true;
            Press(s);
            break;
        }
        case InputEventType::KeyUp: {
            int k = static_cast<int>(e.key);
            if (k > 0 && k < kKeyCount) Release(keys_[static_cast<size_t>(k)]);
            break;
        }
        case InputEventType::MouseMove:
            // Relative motion wins when the event carries it. Otherwise the step comes from the
            // positions, so the old mousePosition_ must still be in place: from (100, 50) to (110,
            // 50) adds (10, 0).
            mouseDelta_ += (e.delta.x != 0.0f || e.delta.y != 0.0f) ? e.delta : e.position - mousePosition_;
            mousePosition_ = e.position;
            if (mouseAsTouch && GetMouseButton(MouseButton::Left)) TouchMove(0, e.position);
            break;
        case InputEventType::MouseButtonDown:
            mouseDelta_ += e.position - mousePosition_;
            mousePosition_ = e.position;
            Press(mouseButtons_[Index(e.mouseButton)]);
            if (mouseAsTouch && e.mouseButton == MouseButton::Left) TouchDown(0, e.position);
            break;
        case InputEventType::MouseButtonUp:
            mouseDelta_ += e.position - mousePosition_;
            mousePosition_ = e.position;
            Release(mouseButtons_[Index(e.mouseButton)]);
            if (mouseAsTouch && e.mouseButton == MouseButton::Left) TouchUp(0, e.position);
            break;
        case InputEventType::MouseWheel:
            mouseWheel_ += e.delta.y;
            break;
        case InputEventType::TouchDown:
            TouchDown(e.touchId, e.position);
            break;
        case InputEventType::TouchMove:
            TouchMove(e.touchId, e.position);
            break;
        case InputEventType::TouchUp:
            TouchUp(e.touchId, e.position);
            break;
        case InputEventType::GamepadConnected:
            // The whole slot is replaced, so buttons held on it vanish without an up edge;
            // disconnecting does the same.
            if (ValidPad(e.pad)) pads_[static_cast<size_t>(e.pad)] = Pad{true, {}, {}};
            break;
        case InputEventType::GamepadDisconnected:
            if (ValidPad(e.pad)) pads_[static_cast<size_t>(e.pad)] = Pad{};
            break;
        case InputEventType::GamepadAxisMotion: {
            int a = static_cast<int>(e.axis);
            if (!ValidPad(e.pad) || a < 0 || a >= kGamepadAxisCount) break;
            Pad& p = pads_[static_cast<size_t>(e.pad)];
            // Input from a pad proves it is there even if no connect event came first; queries
            // read nothing from an unconnected pad.
            p.connected = true;
            // std::clamp would let NaN through, so values that are not finite become 0 first.
            float v = std::isfinite(e.value) ? e.value : 0.0f;
            p.axes[static_cast<size_t>(a)] = std::clamp(v, -1.0f, 1.0f);
            break;
        }
        case InputEventType::GamepadButtonDown:
        case InputEventType::GamepadButtonUp: {
            int b = static_cast<int>(e.padButton);
            if (!ValidPad(e.pad) || b < 0 || b >= kGamepadButtonCount) break;
            Pad& p = pads_[static_cast<size_t>(e.pad)];
            p.connected = true;
            if (e.type == InputEventType::GamepadButtonDown)
                Press(p.buttons[static_cast<size_t>(b)]);
            else
                Release(p.buttons[static_cast<size_t>(b)]);
            break;
        }
        case InputEventType::FocusLost:
            ReleaseAll();
            break;
    }
}

void Input::BeginFrame(Engine& engine) {
    ++frame_;
    virtual_.SetClock(frame_, frame_);
    controls_.SetClock(frame_, frame_);

    // Edges last one frame.
    for (auto& k : keys_) k &= kHeld;
    for (auto& b : mouseButtons_) b &= kHeld;
    for (auto& p : pads_)
        for (auto& b : p.buttons) b &= kHeld;
    anyKeyDown_ = false;
    mouseDelta_ = Vec2(0.0f);
    mouseWheel_ = 0.0f;
    int kept = 0;
    for (int i = 0; i < touchCount_; ++i) {
        // Compacts the array in place: kept never passes i, so the surviving fingers move forward
        // without overwriting unread ones and keep their order.
        Touch t = touches_[static_cast<size_t>(i)];
        if (t.ended) continue;
        t.previousPosition = t.position;
        t.delta = Vec2(0.0f);
        t.began = t.moved = false;
        touches_[static_cast<size_t>(kept++)] = t;
    }
    touchCount_ = kept;

    // Events queued while applying (none today) wait for the next frame.
    applying_.swap(queue_);
    for (const InputEvent& e : applying_) Apply(e);
    applying_.clear();

    // Runs after the whole batch, so several moves in one frame add up to one delta: x going 10,
    // 14, 20 reads 10. A new finger is measured from where it landed.
    for (int i = 0; i < touchCount_; ++i) {
        Touch& t = touches_[static_cast<size_t>(i)];
        t.delta = t.position - t.previousPosition;
        t.moved = t.delta.x != 0.0f || t.delta.y != 0.0f;
    }
    // The bindings read this object, so they must run once its state for the frame is complete.
    virtual_.UpdateBindings(*this);

    // A suspended engine runs no more of this frame: what comes next belongs to the next one.
    if (engine.Suspended()) Draw(engine);
}

void Input::Draw(Engine&) {
    // frame_ itself does not advance here, so when BeginFrame has already called this for a
    // suspended engine, a second call passes the same values.
    virtual_.SetClock(frame_, frame_ + 1);
    controls_.SetClock(frame_, frame_ + 1);
}

float Input::GamepadAxisValue(GamepadAxis axis, int pad, float deadZone) const {
    if (!GamepadConnected(pad)) return 0.0f;
    const Pad& p = pads_[static_cast<size_t>(pad)];
    int a = static_cast<int>(axis);
    if (a < 0 || a >= kGamepadAxisCount) return 0.0f;
    // The 0.99 cap keeps the divisor 1 - deadZone from reaching zero.
    deadZone = std::clamp(deadZone, 0.0f, 0.99f);
    if (axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger) {
        float v = p.axes[static_cast<size_t>(a)];
        // With a dead zone of 0.2, a trigger at 0.6 reads 0.4 / 0.8 = 0.5. Negative values, which
        // Apply lets in, read 0.
        return v <= deadZone ? 0.0f : (v - deadZone) / (1.0f - deadZone);
    }
    bool left = axis == GamepadAxis::LeftX || axis == GamepadAxis::LeftY;
    // Both axes of the stick are needed even to read one, because the dead zone applies to the
    // length of the push, not to each axis.
    Vec2 stick = left ? Vec2(p.axes[0], p.axes[1]) : Vec2(p.axes[2], p.axes[3]);
    float m = glm::length(stick);
    if (m <= deadZone || m == 0.0f) return 0.0f;
    // With a dead zone of 0.2, (0.3, 0.4) has length 0.5 and is scaled to 0.3 / 0.8 = 0.375,
    // giving (0.225, 0.3): the direction stays. The cap pulls a corner such as (1, 1) back to
    // length 1.
    float scaled = std::min(1.0f, (m - deadZone) / (1.0f - deadZone));
    stick *= scaled / m;
    return (axis == GamepadAxis::LeftX || axis == GamepadAxis::RightX) ? stick.x : stick.y;
}

}  // namespace hh
