/*
 * Turns one finger's drag into a push on two axes. While enabled, its two axis sources are
 * registered with the chosen manager; pointer events lead to Move, which sets the axis values and
 * the knob offset, or to Centre, which zeroes them. SyncVisuals then carries the offset over to
 * the knob's layout.
 */
#include "engine/input/Joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/RectLayout.h"

namespace hh {

Joystick::~Joystick() {
    Unregister();
}

void Joystick::OnEnable() {
    Widget::OnEnable();
    // set_ is the only record of where the sources are registered, so an earlier registration must
    // be undone before it is overwritten.
    Unregister();
    if (Input* input = Input::Of(GetEngine())) {
        set_ = &input->Manager(manager);
        set_->AddAxisSource(horizontalAxis, horizontal_);
        set_->AddAxisSource(verticalAxis, vertical_);
    }
    Centre();
}

void Joystick::OnDisable() {
    // Must come before Unregister, which clears set_: the zeros are written through it.
    Centre();
    Unregister();
    Widget::OnDisable();
}

void Joystick::Unregister() {
    if (!set_) return;
    set_->RemoveAxisSource(horizontal_);
    set_->RemoveAxisSource(vertical_);
    set_ = nullptr;
}

void Joystick::Centre() {
    held_ = false;
    value_ = knobOffset_ = Vec2(0.0f);
    if (set_) {
        set_->SetAxisValue(horizontal_, 0.0f);
        set_->SetAxisValue(vertical_, 0.0f);
    }
}

void Joystick::Move(Vec2 screen) {
    const Rect& r = ScreenRect();
    const float scale = CanvasScale() > 0.0f ? CanvasScale() : 1.0f;
    const float rangePx = range > 0.0f ? range * scale : 0.5f * std::min(r.w, r.h);
    if (rangePx <= 0.0f) return;
    Vec2 v = (screen - centre_) / rangePx;
    float m = glm::length(v);
    if (m > 1.0f) {
        v /= m;
        m = 1.0f;
    }
    // With range 50 and scale 2, full deflection is 100 pixels; a finger 150 pixels to the right
    // is cut back to 1, so the knob moves 50 canvas units.
    knobOffset_ = v * rangePx / scale;
    const float dz = std::clamp(deadZone, 0.0f, 0.99f);
    // With a dead zone of 0.1, a push of 0.55 reads 0.45 / 0.9 = 0.5. A zero length takes the
    // first branch, so the division by m never sees it.
    Vec2 out = m <= dz ? Vec2(0.0f) : v * ((m - dz) / (1.0f - dz) / m);
    value_ = Vec2(out.x, -out.y);
    if (set_) {
        set_->SetAxisValue(horizontal_, value_.x);
        set_->SetAxisValue(vertical_, value_.y);
    }
}

void Joystick::OnPointerDown(const PointerEvent& e) {
    // A second finger cannot take over while the first one holds.
    if (held_) return;
    held_ = true;
    finger_ = e.finger;
    centre_ = floating ? e.position : ScreenRect().Center();
    Move(e.position);
}

void Joystick::OnPointerDrag(const PointerEvent& e) {
    if (held_ && e.finger == finger_) Move(e.position);
}

void Joystick::OnPointerUp(const PointerEvent& e, bool) {
    if (held_ && e.finger == finger_) Centre();
}

void Joystick::OnPointerCancel() {
    Centre();
}

void Joystick::SyncVisuals() {
    if (!knob) return;
    auto* l = knob->GetComponent<RectLayout>();
    if (!l) return;
    // The rest position is read once, before any offset is applied; reading it again later would
    // add the offset on top of itself.
    if (!knobRestKnown_) {
        knobRest_ = l->AnchoredPosition();
        knobRestKnown_ = true;
    }
    Vec2 at = knobRest_ + knobOffset_;
    if (floating && held_ && CanvasScale() > 0.0f) at += (centre_ - ScreenRect().Center()) / CanvasScale();
    l->SetAnchoredPosition(at);
}

void Joystick::Register(TypeBuilder<Joystick>& t) {
    t.Field("horizontalAxis", &Joystick::horizontalAxis)
        .Field("verticalAxis", &Joystick::verticalAxis)
        .Field("deadZone", &Joystick::deadZone)
        .Field("range", &Joystick::range)
        .Field("floating", &Joystick::floating)
        .Field("knob", &Joystick::knob)
        .Field("manager", &Joystick::manager);
}

}  // namespace hh
