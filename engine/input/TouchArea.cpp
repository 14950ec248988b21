/*
 * Turns one finger's drags into movement on two named axes. Enabling registers both sources with
 * the chosen manager's set, drags add to them, and disabling or destruction takes them out again.
 */
#include "engine/input/TouchArea.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"

namespace hh {

TouchArea::~TouchArea() {
    // The set holds plain pointers to the two member sources, so they must leave it before they
    // are destroyed.
    Unregister();
}

void TouchArea::OnEnable() {
    Widget::OnEnable();
    Unregister();
    if (Input* input = Input::Of(GetEngine())) {
        set_ = &input->Manager(manager);
        set_->AddAxisSource(horizontalAxis, horizontal_);
        set_->AddAxisSource(verticalAxis, vertical_);
    }
}

void TouchArea::OnDisable() {
    held_ = false;
    Unregister();
    Widget::OnDisable();
}

void TouchArea::Unregister() {
    if (!set_) return;
    set_->RemoveAxisSource(horizontal_);
    set_->RemoveAxisSource(vertical_);
    set_ = nullptr;
}

void TouchArea::OnPointerDown(const PointerEvent& e) {
    if (held_) return;
    held_ = true;
    finger_ = e.finger;
}

void TouchArea::OnPointerDrag(const PointerEvent& e) {
    if (!held_ || e.finger != finger_ || !set_) return;
    // A 30-pixel drag at scale 2 adds 15 units; a scale of 0 or less counts as 1, which avoids
    // dividing by zero.
    const float scale = CanvasScale() > 0.0f ? CanvasScale() : 1.0f;
    set_->AddAxisDelta(horizontal_, e.delta.x / scale);
    set_->AddAxisDelta(vertical_, -e.delta.y / scale);
}

void TouchArea::OnPointerUp(const PointerEvent& e, bool) {
    if (held_ && e.finger == finger_) held_ = false;
}

void TouchArea::Register(TypeBuilder<TouchArea>& t) {
    t.Field("horizontalAxis", &TouchArea::horizontalAxis)
        .Field("verticalAxis", &TouchArea::verticalAxis)
        .Field("manager", &TouchArea::manager);
}

}  // namespace hh
