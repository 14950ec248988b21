/*
 * Keeps a number within limits, moves it with one finger and mirrors it in the anchors of a fill
 * and a handle. Pointer positions become a fraction along the direction, then a value through
 * SetNormalizedValue and SetValue. Reads go through Clamped, because scene data may store a raw
 * value outside the limits. Listeners run only when the clamped value changes.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectLayout.h"

namespace hh {

// Accepts limits in either order; a non-finite v becomes the lower one.
float Slider::Clamped(float v) const {
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        // Limits 0.5 and 3.7 allow 1 to 3, so 3.6 rounds to 4 and comes back to 3. Limits 0.2 and
        // 0.8 hold no whole number and give 0.2.
        float wlo = std::ceil(lo), whi = std::floor(hi);
        v = wlo <= whi ? std::clamp(std::round(v), wlo, whi) : lo;  // no whole number in range: its start
    }
    return v;
}

float Slider::Value() const {
    return Clamped(value_);
}

void Slider::Set(float v, bool notify) {
    // Compares with the value as read, not as stored: a raw 50 under a maximum of 10 already reads
    // 10, so setting 10 raises no event.
    float before = Value();
    value_ = Clamped(v);
    if (notify && value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v) || v == min_) return;
    // Read before the limit changes, since Value depends on it.
    float before = Value();
    min_ = v;
    value_ = Value();
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v) || v == max_) return;
    float before = Value();
    max_ = v;
    // Lowering the maximum from 10 to 5 turns a value of 8 into 5 for good and tells the
    // listeners; raising it again does not bring 8 back.
    value_ = Value();
    if (value_ != before) onValueChanged.Invoke(value_);
}

// Equal limits would divide by zero, so they give 0. Swapped limits work: from 10 to 0, a value of
// 7.5 gives 0.25.
float Slider::NormalizedValue() const {
    if (max_ == min_) return 0.0f;
    return std::clamp((Value() - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    if (!std::isfinite(t)) return;
    SetValue(min_ + std::clamp(t, 0.0f, 1.0f) * (max_ - min_));
}

// On a slider 200 pixels wide starting at x = 100, a finger at 150 gives 0.25, or 0.75 from right
// to left. Positions past the ends are clamped in SetNormalizedValue, and an empty side counts as
// 0.
void Slider::SetFromPointer(Vec2 screen) {
    const Rect& r = ScreenRect();
    float t;
    switch (direction) {
        case SliderDirection::RightToLeft:
            t = r.w > 0.0f ? 1.0f - (screen.x - r.x) / r.w : 0.0f;
            break;
        case SliderDirection::TopToBottom:
            t = r.h > 0.0f ? (screen.y - r.y) / r.h : 0.0f;
            break;
        case SliderDirection::BottomToTop:
            t = r.h > 0.0f ? 1.0f - (screen.y - r.y) / r.h : 0.0f;
            break;
        default:
            t = r.w > 0.0f ? (screen.x - r.x) / r.w : 0.0f;
            break;
    }
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    if (dragging_) return;
    dragging_ = true;
    finger_ = e.finger;
    SetFromPointer(e.position);
}

void Slider::OnPointerDrag(const PointerEvent& e) {
    // Turning interactable off during a drag freezes the value, but the finger still holds the
    // slider until it lifts.
    if (!dragging_ || e.finger != finger_ || !interactable) return;
    SetFromPointer(e.position);
}

void Slider::OnPointerUp(const PointerEvent& e, bool) {
    if (e.finger == finger_) dragging_ = false;
}

void Slider::SyncVisuals() {
    float t = NormalizedValue();
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    // y grows down, so bottom to top is the reversed vertical direction.
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::BottomToTop;
    int axis = horizontal ? 0 : 1;
    if (fillRect)
        if (auto* l = fillRect->GetComponent<RectLayout>()) {
            // At t = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed. Anchors on the
            // other axis stay untouched.
            l->anchorMin[axis] = reversed ? 1.0f - t : 0.0f;
            l->anchorMax[axis] = reversed ? 1.0f : t;
        }
    if (handleRect)
        if (auto* l = handleRect->GetComponent<RectLayout>()) {
            float at = reversed ? 1.0f - t : t;
            l->anchorMin[axis] = l->anchorMax[axis] = at;
        }
}

void Slider::Register(TypeBuilder<Slider>& t) {
    t.Field("interactable", &Slider::interactable)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged)
        // Stored as written (see the header); automation's "slider" op moves it as a finger would.
        .Property<float>(
            "minValue", [](const Slider& s) { return s.min_; },
            [](Slider& s, float v) {
                // Writes the limit without clamping the value or raising an event, so limits and
                // value can be loaded in any order.
                if (std::isfinite(v)) s.min_ = v;
            })
        .Property<float>(
            "maxValue", [](const Slider& s) { return s.max_; },
            [](Slider& s, float v) {
                if (std::isfinite(v)) s.max_ = v;
            })
        .Property<float>(
            "value", [](const Slider& s) { return s.Value(); }, [](Slider& s, float v) { s.value_ = v; });
}

}  // namespace hh
