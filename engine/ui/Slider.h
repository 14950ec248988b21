#pragma once
// A slider over a range. Its value always reads inside [minValue, maxValue]
// (whole numbers with wholeNumbers); a finger sets it from where it touches
// the track and drags it along. onValueChanged fires whenever the value
// actually changes, by a drag or by code (SetValue, and SetMinValue /
// SetMaxValue when they push it back into the range); SetValueWithoutNotify
// changes it silently. Scene data sets the stored values as written; they are
// read clamped.
//
// Optional child objects follow the value: fillRect's RectLayout is stretched
// from the start of the track to the value, handleRect's sits at the value.
#include <utility>

#include "engine/core/Ref.h"
#include "engine/ui/EnumField.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/Widget.h"

namespace hh {

template <class T>
class TypeBuilder;

enum class SliderDirection { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

template <>
struct EnumNames<SliderDirection> {
    static constexpr const char* kTypeName = "slider direction";
    static constexpr std::pair<SliderDirection, const char*> kNames[] = {
        {SliderDirection::LeftToRight, "leftToRight"},
        {SliderDirection::RightToLeft, "rightToLeft"},
        {SliderDirection::TopToBottom, "topToBottom"},
        {SliderDirection::BottomToTop, "bottomToTop"}};
};

class Slider : public Widget {
public:
    Slider() { SetWantsSync(true); }

    bool interactable = true;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<SceneObject> fillRect;
    Ref<SceneObject> handleRect;
    UiFloatEvent onValueChanged;

    float Value() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float MinValue() const { return min_; }
    void SetMinValue(float v);
    float MaxValue() const { return max_; }
    void SetMaxValue(float v);
    /// 0..1 along the range (0 when the range is empty).
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    bool HandlesPointer() const override { return true; }
    bool Interactable() const override { return interactable; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool over) override;
    void OnPointerCancel() override { dragging_ = false; }
    void SyncVisuals() override;
    static void Register(TypeBuilder<Slider>& t);

private:
    float Clamped(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(Vec2 screen);

    float value_ = 0.0f;
    float min_ = 0.0f;
    float max_ = 1.0f;
    bool dragging_ = false;
    int64_t finger_ = 0;
};

}  // namespace hh
