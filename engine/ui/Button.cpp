/*
 * Follows one finger from press to lift, raises the button's events and picks the tint for its
 * state. The finger stored on the press decides which lift counts.
 */
#include "engine/ui/Button.h"

#include "engine/core/TypeRegistry.h"

namespace hh {

// Disabled wins over pressed, so a held button that is switched off shows the disabled tint at
// once.
ButtonState Button::State() const {
    if (!interactable) return ButtonState::Disabled;
    return pressed_ ? ButtonState::Pressed : ButtonState::Normal;
}

Color Button::Tint() const {
    switch (State()) {
        case ButtonState::Pressed:
            return pressedColor;
        case ButtonState::Disabled:
            return disabledColor;
        default:
            return normalColor;
    }
}

void Button::OnPointerDown(const PointerEvent& e) {
    if (pressed_) return;  // a second finger on a held button does nothing
    pressed_ = true;
    finger_ = e.finger;
    onPointerDown.Invoke();
}

void Button::OnPointerUp(const PointerEvent& e, bool over) {
    if (!pressed_ || e.finger != finger_) return;
    // Cleared before the events run, so a listener already sees the button released.
    pressed_ = false;
    onPointerUp.Invoke();
    // A listener may have hidden or disabled the button.
    if (over && interactable && IsActiveAndEnabled()) onClick.Invoke();
}

// Ends the press without raising an event; the finger's later lift is then ignored.
void Button::OnPointerCancel() {
    pressed_ = false;
}

void Button::Register(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Field("onPointerDown", &Button::onPointerDown)
        .Field("onPointerUp", &Button::onPointerUp)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor);
}

}  // namespace hh
