#pragma once
// Where an interface object sits inside its parent's rectangle. Canvas units
// (see Canvas) with the origin at the top-left and y growing down; anchors
// and pivot are fractions of a rectangle, (0, 0) its top-left corner and
// (1, 1) its bottom-right.
//
// The anchors pick a box inside the parent (anchorMin = anchorMax: a point).
// Then either
//   anchoredPosition + sizeDelta: the pivot of this rectangle sits at
//     anchoredPosition from the anchor box's pivot point, and its size is the
//     anchor box's size plus sizeDelta (with a point anchor: sizeDelta itself);
// or, when a scene gives offsetMin / offsetMax, those are the distances of
//   the top-left and bottom-right corners from the anchor box's corners.
// An object without a RectLayout fills its parent.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace hh {

template <class T>
class TypeBuilder;

class RectLayout : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};

    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    Vec2 SizeDelta() const;
    void SetSizeDelta(Vec2 s);
    Vec2 OffsetMin() const;
    void SetOffsetMin(Vec2 o);
    Vec2 OffsetMax() const;
    void SetOffsetMax(Vec2 o);
    /// Anchors to the parent's corners with zero offsets: fill the parent.
    void Stretch();

    /// The rectangle inside `parent` (pixels) at `scale` pixels per canvas unit.
    Rect Compute(const Rect& parent, float scale) const;
    /// The rectangle in screen pixels as of the last layout.
    const Rect& ScreenRect() const { return screenRect_; }

    void OnEnable() override;
    void OnDisable() override;
    static void Register(TypeBuilder<RectLayout>& t);

private:
    friend class UiSystem;
    void ToSizeMode();
    void ToOffsetMode();

    Vec2 anchoredPosition_{0.0f};
    Vec2 sizeDelta_{100.0f, 100.0f};
    Vec2 offsetMin_{0.0f};
    Vec2 offsetMax_{0.0f};
    bool offsetMode_ = false;  // offsetMin/offsetMax define the rectangle
    Rect screenRect_;
};

}  // namespace hh
