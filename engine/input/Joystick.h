#pragma once
// An on-screen joystick: a finger that goes down on it pushes the knob away
// from the centre, and two axes of the virtual input manager read the push,
// −1..1 (vertical: up positive). The finger keeps the joystick until it lifts,
// wherever it slides; then the knob returns to the centre and the axes to 0.
// A push within the dead zone reads 0; past it the value grows from 0 so
// that full deflection still reads 1.
//
// The axes are fed while the joystick is shown: hiding it (or its control
// set) takes them out at once; showing it registers them again.
#include <string>

#include "engine/core/Ref.h"
#include "engine/input/AxisManager.h"
#include "engine/input/VirtualAxisSet.h"
#include "engine/ui/Widget.h"

namespace hh {

template <class T>
class TypeBuilder;
class RectLayout;

class Joystick : public Widget {
public:
    Joystick() { SetWantsSync(true); }
    ~Joystick() override;

    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    float deadZone = 0.1f;  // fraction of full deflection, 0..1
    float range = 0.0f;     // canvas units from the centre to full deflection; 0: half the smaller side
    bool floating = false;  // the centre is where the finger lands, not the middle of the rectangle
    Ref<SceneObject> knob;  // optional: its RectLayout is moved with the finger
    AxisManager manager = AxisManager::Virtual;

    /// −1..1 each, after the dead zone; y up.
    Vec2 Value() const { return value_; }
    bool IsHeld() const { return held_; }
    /// The knob's displacement from the centre, canvas units (y down), within the range.
    Vec2 KnobOffset() const { return knobOffset_; }
    /// Where the push is measured from, screen pixels: the rectangle's centre,
    /// or where the finger landed on a floating joystick while it is held.
    Vec2 CentrePosition() const { return held_ ? centre_ : ScreenRect().Center(); }

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool over) override;
    void OnPointerCancel() override;
    void SyncVisuals() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Register(TypeBuilder<Joystick>& t);

private:
    void Move(Vec2 screen);
    void Centre();
    void Unregister();

    VirtualAxisSet* set_ = nullptr;
    AxisSource horizontal_;
    AxisSource vertical_;
    bool held_ = false;
    int64_t finger_ = 0;
    Vec2 centre_{0.0f};  // pixels
    Vec2 value_{0.0f};
    Vec2 knobOffset_{0.0f};
    Vec2 knobRest_{0.0f};  // the knob's own anchored position
    bool knobRestKnown_ = false;
};

}  // namespace hh
