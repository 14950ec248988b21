/*
 * Passes one finger's press and release to a named virtual button through a source that is
 * registered while the widget is enabled.
 */
#include "engine/input/TouchButton.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"

namespace hh {

TouchButton::~TouchButton() {
    Unregister();
}

void TouchButton::OnEnable() {
    Widget::OnEnable();
    Unregister();
    // A fresh source drops the frame stamps of earlier presses, so re-enabling cannot replay one.
    source_ = ButtonSource{};
    if (Input* input = Input::Of(GetEngine())) {
        set_ = &input->Manager(manager);
        set_->AddButtonSource(buttonName, source_);
    }
}

void TouchButton::OnDisable() {
    Unregister();
    // set_ is already null here, so held is cleared directly, without the release stamp that
    // Release would leave.
    source_.held = false;
    Widget::OnDisable();
}

void TouchButton::Unregister() {
    if (!set_) return;
    set_->RemoveButtonSource(source_);
    set_ = nullptr;
}

void TouchButton::OnPointerDown(const PointerEvent& e) {
    // With no set the press is dropped and IsHeld() stays false.
    if (source_.held || !set_) return;
    finger_ = e.finger;
    set_->Press(source_);
}

void TouchButton::OnPointerUp(const PointerEvent& e, bool) {
    if (source_.held && e.finger == finger_ && set_) set_->Release(source_);
}

void TouchButton::OnPointerCancel() {
    if (set_) set_->Release(source_);
}

void TouchButton::Register(TypeBuilder<TouchButton>& t) {
    t.Field("buttonName", &TouchButton::buttonName).Field("manager", &TouchButton::manager);
}

}  // namespace hh
