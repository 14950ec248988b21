/*
 * Flips a switch when the finger that pressed it lifts over it, and matches the checkmark object
 * to the state in SyncVisuals.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the event fires, so a listener reading IsOn() sees the new state.
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerDown(const PointerEvent& e) {
    if (pressed_) return;
    pressed_ = true;
    finger_ = e.finger;
}

void Toggle::OnPointerUp(const PointerEvent& e, bool over) {
    if (!pressed_ || e.finger != finger_) return;
    // Cleared even when the finger lifts elsewhere; otherwise the next press would be ignored.
    pressed_ = false;
    if (over && interactable) SetIsOn(!isOn_);
}

void Toggle::SyncVisuals() {
    // A checkmark that is the toggle's own object is skipped, since hiding it would hide the
    // toggle too.
    if (checkmark && checkmark.Get() != &Object() && checkmark->ActiveSelf() != isOn_)
        checkmark->SetActive(isOn_);
}

// isOn is written straight to the field, so setting it as a property fires no event.
void Toggle::Register(TypeBuilder<Toggle>& t) {
    t.Field("interactable", &Toggle::interactable)
        .Field("checkmark", &Toggle::checkmark)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Property<bool>(
            "isOn", [](const Toggle& g) { return g.isOn_; }, [](Toggle& g, bool v) { g.isOn_ = v; });
}

}  // namespace hh
