/*
 * Stores a rectangle in one of two forms, position with size or two corner offsets, and resolves
 * it against a parent in pixels. offsetMode_ says which pair of values is current; the getters
 * derive the other pair from it. Setters first convert to the form they write, so the value they
 * don't set is kept. Enabling or disabling the layout marks the UiSystem dirty.
 */
#include "engine/ui/RectLayout.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UiSystem.h"

namespace hh {

Vec2 RectLayout::AnchoredPosition() const {
    if (!offsetMode_) return anchoredPosition_;
    Vec2 size = offsetMax_ - offsetMin_;
    // Offsets (10, 20) and (110, 70) give a size of (100, 50), so a centred pivot sits at (60,
    // 45).
    return offsetMin_ + pivot * size;
}

Vec2 RectLayout::SizeDelta() const {
    return offsetMode_ ? offsetMax_ - offsetMin_ : sizeDelta_;
}

// The inverse of AnchoredPosition: position 60, size 100 and pivot 0.5 put the near edge at 10 and
// the far edge at 110.
Vec2 RectLayout::OffsetMin() const {
    return offsetMode_ ? offsetMin_ : anchoredPosition_ - sizeDelta_ * pivot;
}

Vec2 RectLayout::OffsetMax() const {
    return offsetMode_ ? offsetMax_ : anchoredPosition_ + sizeDelta_ * (Vec2(1.0f) - pivot);
}

void RectLayout::ToSizeMode() {
    if (!offsetMode_) return;
    // Both getters depend on offsetMode_, so they must run before the flag changes.
    Vec2 ap = AnchoredPosition(), sd = SizeDelta();
    anchoredPosition_ = ap;
    sizeDelta_ = sd;
    offsetMode_ = false;
}

void RectLayout::ToOffsetMode() {
    if (offsetMode_) return;
    Vec2 mn = OffsetMin(), mx = OffsetMax();
    offsetMin_ = mn;
    offsetMax_ = mx;
    offsetMode_ = true;
}

void RectLayout::SetAnchoredPosition(Vec2 p) {
    ToSizeMode();
    anchoredPosition_ = p;
}

void RectLayout::SetSizeDelta(Vec2 s) {
    ToSizeMode();
    sizeDelta_ = s;
}

// Moves only the top-left corner; the bottom-right offset stays, so the size changes.
void RectLayout::SetOffsetMin(Vec2 o) {
    ToOffsetMode();
    offsetMin_ = o;
}

void RectLayout::SetOffsetMax(Vec2 o) {
    ToOffsetMode();
    offsetMax_ = o;
}

// Leaves the pivot alone. The stored position and size go stale, but ToSizeMode replaces both
// before they are used again.
void RectLayout::Stretch() {
    anchorMin = Vec2(0.0f);
    anchorMax = Vec2(1.0f);
    offsetMode_ = true;
    offsetMin_ = offsetMax_ = Vec2(0.0f);
}

// Only the canvas-unit values are scaled; the parent is already in pixels. Both branches give the
// same rectangle for equivalent values, so switching form does not move the object.
Rect RectLayout::Compute(const Rect& parent, float scale) const {
    Vec2 origin(parent.x, parent.y), size(parent.w, parent.h);
    Vec2 a0 = origin + anchorMin * size;
    Vec2 a1 = origin + anchorMax * size;
    Vec2 mn, mx;
    if (offsetMode_) {
        mn = a0 + offsetMin_ * scale;
        mx = a1 + offsetMax_ * scale;
    } else {
        // With a 1280×720 parent at the origin, scale 1.5, all anchors and the pivot at 0.5, size
        // 100×100 and position 0, the extent is 150, ref is (640, 360) and the corner is (565,
        // 285).
        Vec2 extent = (a1 - a0) + sizeDelta_ * scale;
        Vec2 ref = a0 + (a1 - a0) * pivot + anchoredPosition_ * scale;
        mn = ref - pivot * extent;
        mx = mn + extent;
    }
    // Crossed corners give a size of zero, not a negative one.
    return Rect{mn.x, mn.y, std::max(0.0f, mx.x - mn.x), std::max(0.0f, mx.y - mn.y)};
}

void RectLayout::OnEnable() {
    if (UiSystem* ui = UiSystem::Of(GetEngine())) ui->MarkDirty();
}

void RectLayout::OnDisable() {
    if (UiSystem* ui = UiSystem::Of(GetEngine())) ui->MarkDirty();
}

void RectLayout::Register(TypeBuilder<RectLayout>& t) {
    // Scene data sets the stored values as written (fields are applied in no
    // particular order, so nothing here may depend on another field).
    t.Field("anchorMin", &RectLayout::anchorMin)
        .Field("anchorMax", &RectLayout::anchorMax)
        .Field("pivot", &RectLayout::pivot)
        .Property<Vec2>(
            "anchoredPosition", [](const RectLayout& r) { return r.AnchoredPosition(); },
            [](RectLayout& r, Vec2 v) {
                if (r.offsetMode_)
                    r.SetAnchoredPosition(v);
                else
                    r.anchoredPosition_ = v;
            })
        .Property<Vec2>(
            "sizeDelta", [](const RectLayout& r) { return r.SizeDelta(); },
            [](RectLayout& r, Vec2 v) {
                if (r.offsetMode_)
                    r.SetSizeDelta(v);
                else
                    r.sizeDelta_ = v;
            })
        .Property<Vec2>(
            "offsetMin", [](const RectLayout& r) { return r.OffsetMin(); },
            [](RectLayout& r, Vec2 v) {
                // Only the first offset written resets the other corner; the second finds
                // offsetMode_ set, so the pair may come in either order.
                if (!r.offsetMode_) {
                    // Written as offsets: the other corner starts at zero, not at
                    // whatever the default size would give.
                    r.offsetMode_ = true;
                    r.offsetMax_ = Vec2(0.0f);
                }
                r.offsetMin_ = v;
            })
        .Property<Vec2>(
            "offsetMax", [](const RectLayout& r) { return r.OffsetMax(); },
            [](RectLayout& r, Vec2 v) {
                if (!r.offsetMode_) {
                    r.offsetMode_ = true;
                    r.offsetMin_ = Vec2(0.0f);
                }
                r.offsetMax_ = v;
            });
}

}  // namespace hh
