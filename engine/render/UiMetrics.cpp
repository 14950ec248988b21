/*
 * Converts the touch minimums to pixels for a given dpi and reports the active, interactable,
 * pointer-handling widgets that fall below them, reading the rectangles the last layout left.
 */
#include "engine/render/UiMetrics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widget.h"

namespace hh {

float UiMetrics::MinTouchPixels(float dpi) {
    return std::max(MillimetresToPixels(kMinTouchMillimetres, dpi), DpToPixels(kMinTouchDp, dpi));
}

std::vector<std::string> UiMetrics::SmallTouchTargets(const UiSystem& ui, float dpi) {
    std::vector<std::string> out;
    const float min = MinTouchPixels(dpi);
    for (const Widget* w : ui.DrawOrder()) {
        if (!w->IsActiveAndEnabled() || !w->HandlesPointer() || !w->Interactable()) continue;
        const Rect& r = w->ScreenRect();
        // At 400 dpi the limit is about 142 px, so a 300 x 120 px widget is listed.
        if (std::min(r.w, r.h) >= min) continue;
        out.push_back(w->Object().Path() + ": " + std::to_string(static_cast<int>(std::lround(r.w))) + " x " +
                      std::to_string(static_cast<int>(std::lround(r.h))) + " px");
    }
    return out;
}

}  // namespace hh
