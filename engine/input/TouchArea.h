#pragma once
// A swipe area for looking: the finger that went down on it feeds two axes of
// the on-screen controls manager with its movement in this frame, in canvas
// reference units (screen pixels divided by the canvas scale), x right and y
// up. The axes read 0 in a frame in which the finger does not move, and when
// no finger is on the area. Fed while shown, like the joystick.
#include <string>

#include "engine/input/AxisManager.h"
#include "engine/input/VirtualAxisSet.h"
#include "engine/ui/Widget.h"

namespace hh {

template <class T>
class TypeBuilder;

class TouchArea : public Widget {
public:
    ~TouchArea() override;

    std::string horizontalAxis = "Horizontal1";
    std::string verticalAxis = "Vertical1";
    AxisManager manager = AxisManager::Controls;

    bool IsHeld() const { return held_; }

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool over) override;
    void OnPointerCancel() override { held_ = false; }
    void OnEnable() override;
    void OnDisable() override;
    static void Register(TypeBuilder<TouchArea>& t);

private:
    void Unregister();

    VirtualAxisSet* set_ = nullptr;
    AxisSource horizontal_{0.0f, true};
    AxisSource vertical_{0.0f, true};
    bool held_ = false;
    int64_t finger_ = 0;
};

}  // namespace hh
