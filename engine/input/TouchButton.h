#pragma once
// An on-screen button feeding a named virtual button (default "Jump"): held
// while a finger is on it (wherever the finger slides until it lifts). Fed
// while shown, like the joystick; hiding it while held lets go of it.
#include <string>

#include "engine/input/AxisManager.h"
#include "engine/input/VirtualAxisSet.h"
#include "engine/ui/Widget.h"

namespace hh {

template <class T>
class TypeBuilder;

class TouchButton : public Widget {
public:
    ~TouchButton() override;

    std::string buttonName = "Jump";
    AxisManager manager = AxisManager::Virtual;

    bool IsHeld() const { return source_.held; }

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool over) override;
    void OnPointerCancel() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Register(TypeBuilder<TouchButton>& t);

private:
    void Unregister();

    VirtualAxisSet* set_ = nullptr;
    ButtonSource source_;
    int64_t finger_ = 0;
};

}  // namespace hh
