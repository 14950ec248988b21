#pragma once
// Named virtual axes and buttons fed by several sources at once: on-screen
// controls (registered while shown), desktop bindings and automation. Game
// code reads them by name; an unknown or unfed name reads 0 / false.
//
// An axis reads the value of largest magnitude among its sources. A button is
// held while any source holds it; "pressed this frame" is true in the frame a
// source pressed it (even one pressed and released within that frame);
// "released this frame" is true in the frame a source released it, if no other
// source still holds it.
//
// Changes made during a frame are read in that frame; changes made between
// frames (automation) in the next one, so an automated press is never missed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/AxisManager.h"

namespace hh {

/// A frame stamp that matches no frame.
inline constexpr uint64_t kNeverFrame = ~uint64_t(0);

/// One feed of an axis, owned by whoever feeds it (a joystick, a binding).
struct AxisSource {
    float value = 0.0f;
    bool perFrame = false;         // counts only in the frame it was set (touch-area deltas)
    uint64_t frame = kNeverFrame;  // when perFrame: the frame the value belongs to
};

/// One feed of a button.
struct ButtonSource {
    bool held = false;
    uint64_t downFrame = kNeverFrame;  // frame of the last press
    uint64_t upFrame = kNeverFrame;    // frame of the last release
};

class VirtualAxisSet {
public:
    /// clampAxes: reads are limited to −1..1 (the touch area's raw deltas are not).
    explicit VirtualAxisSet(bool clampAxes) : clampAxes_(clampAxes) {}
    virtual ~VirtualAxisSet() = default;
    VirtualAxisSet(const VirtualAxisSet&) = delete;
    VirtualAxisSet& operator=(const VirtualAxisSet&) = delete;

    float GetAxis(std::string_view name) const;
    bool GetButton(std::string_view name) const;      // held
    bool GetButtonDown(std::string_view name) const;  // pressed this frame
    bool GetButtonUp(std::string_view name) const;    // released this frame
    /// Some source (control, binding, automation) feeds the name.
    bool AxisExists(std::string_view name) const;
    bool ButtonExists(std::string_view name) const;

    // Sources: a source is registered under one name until removed; removing
    // it takes its value out at once.
    void AddAxisSource(std::string_view name, AxisSource& source);
    void RemoveAxisSource(AxisSource& source);
    void AddButtonSource(std::string_view name, ButtonSource& source);
    void RemoveButtonSource(ButtonSource& source);
    /// Sets a source's value (for per-frame sources: the value of this frame).
    void SetAxisValue(AxisSource& source, float value) const;
    /// Adds to a per-frame source's value of this frame (several moves in one frame).
    void AddAxisDelta(AxisSource& source, float delta) const;
    void Press(ButtonSource& source) const;
    void Release(ButtonSource& source) const;

    // Automation: a value that holds until changed.
    void SetAutomationAxis(std::string_view name, float value);
    void ClearAutomationAxis(std::string_view name);
    void SetAutomationButton(std::string_view name, bool down);
    /// Drops every automation value and releases automation buttons.
    void ClearAutomation();

    /// The frame clock, driven by the Input system: reads see `readFrame`;
    /// changes are stamped `writeFrame` (readFrame during a frame, the next
    /// frame between frames).
    void SetClock(uint64_t readFrame, uint64_t writeFrame) {
        readFrame_ = readFrame;
        writeFrame_ = writeFrame;
    }
    uint64_t ReadFrame() const { return readFrame_; }
    uint64_t WriteFrame() const { return writeFrame_; }

private:
    struct AxisEntry {
        std::string name;
        std::vector<AxisSource*> sources;
        AxisSource automation;
        bool hasAutomation = false;
    };
    struct ButtonEntry {
        std::string name;
        std::vector<ButtonSource*> sources;
        ButtonSource automation;
    };
    const AxisEntry* FindAxis(std::string_view name) const;
    const ButtonEntry* FindButton(std::string_view name) const;
    AxisEntry& AxisNamed(std::string_view name);
    ButtonEntry& ButtonNamed(std::string_view name);
    bool Counts(const AxisSource& s) const { return !s.perFrame || s.frame == readFrame_; }
    bool Held(const ButtonEntry& e) const;

    bool clampAxes_;
    uint64_t readFrame_ = 0;
    uint64_t writeFrame_ = 1;
    // Entries are never removed (a name stays known once fed), so showing and
    // hiding controls allocates nothing after the first time.
    std::vector<AxisEntry> axes_;
    std::vector<ButtonEntry> buttons_;
};

}  // namespace hh
