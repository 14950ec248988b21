#pragma once
// The root of an interface: everything under its object is laid out in
// canvas units and drawn over the 3D view. Canvas units are scaled to the
// screen so that a layout made for `referenceResolution` fits any screen:
// by height (matchWidthOrHeight 1, the default), by width (0), or a mix (the
// geometric blend in between). Without scaleWithScreen one canvas unit is
// `scaleFactor` pixels.
//
// The canvas's rectangle is the screen's safe area (fitSafeArea, default) or
// the whole screen. Canvases with a higher sortOrder lie on top; a canvas
// under another canvas is a root of its own (laid out on the whole screen or
// safe area, ordered by its own sortOrder). A canvas's own RectLayout is ignored.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace hh {

template <class T>
class TypeBuilder;

class Canvas : public Component {
public:
    Vec2 referenceResolution{1280.0f, 720.0f};  // canvas units, > 0
    bool scaleWithScreen = true;
    float matchWidthOrHeight = 1.0f;  // 0 width .. 1 height
    float scaleFactor = 1.0f;         // pixels per unit without scaleWithScreen, > 0
    bool fitSafeArea = true;
    int sortOrder = 0;

    /// Pixels per canvas unit on a screen of that size.
    float ComputeScale(float screenWidth, float screenHeight) const;
    /// As of the last layout.
    float Scale() const { return scale_; }
    const Rect& ScreenRect() const { return screenRect_; }

    void OnEnable() override;
    void OnDisable() override;
    static void Register(TypeBuilder<Canvas>& t);

private:
    friend class UiSystem;
    float scale_ = 1.0f;
    Rect screenRect_;
};

}  // namespace hh
