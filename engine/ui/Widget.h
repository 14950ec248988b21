#pragma once
// The base of every drawn or touchable interface component (panels, images,
// texts, buttons, sliders, toggles, the on-screen controls). The UiSystem lays
// widgets out each frame under their Canvas and routes fingers to them; a
// widget outside every shown canvas is neither drawn nor touched.
// A widget on an object without a RectLayout covers its parent's rectangle.
// Hidden objects (not active in the hierarchy) and disabled widgets are left
// out: they take no input and draw nothing.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace hh {

class Canvas;
class UiSystem;

/// One finger's event as a widget sees it. Positions are screen pixels.
struct PointerEvent {
    int64_t finger = 0;        // touch id; the mouse is finger 0
    Vec2 position{0.0f};       // now
    Vec2 delta{0.0f};          // since this finger's previous event
    Vec2 pressPosition{0.0f};  // where it went down
};

class Widget : public Component {
public:
    /// The widget's rectangle in screen pixels, as of the last layout.
    const Rect& ScreenRect() const { return screenRect_; }
    /// Screen pixels per canvas unit (the canvas's scale), as of the last layout.
    float CanvasScale() const { return canvasScale_; }
    /// The canvas it was laid out under (valid until the next layout); null if none.
    Canvas* GetCanvas() const { return canvas_; }

    /// Blocks fingers over it from reaching what lies below: interactive
    /// widgets always, graphics when their raycastTarget is set.
    virtual bool CatchesPointer() const { return HandlesPointer(); }
    /// Takes pointer events (buttons, sliders, toggles, on-screen controls). A
    /// finger that lands on a graphic goes to the nearest handler on it or its ancestors.
    virtual bool HandlesPointer() const { return false; }
    /// A handler that is not interactable swallows the finger without acting.
    virtual bool Interactable() const { return true; }

    /// A finger went down on it; the widget keeps that finger until it lifts.
    virtual void OnPointerDown(const PointerEvent&) {}
    /// The finger moved (wherever it is now).
    virtual void OnPointerDrag(const PointerEvent&) {}
    /// The finger lifted; `over` tells whether it lifted over this widget.
    virtual void OnPointerUp(const PointerEvent&, bool /*over*/) {}
    /// The finger was taken away without lifting (hidden, scene change): forget it.
    virtual void OnPointerCancel() {}
    /// Before each layout, for widgets that set up their own children (a
    /// slider's fill, a toggle's checkmark, a joystick's knob). Opt in with
    /// SetWantsSync(true).
    virtual void SyncVisuals() {}
    bool WantsSync() const { return wantsSync_; }

    /// Derived widgets that override these call them.
    void OnEnable() override;
    void OnDisable() override;

protected:
    void SetWantsSync(bool wants) { wantsSync_ = wants; }

private:
    friend class UiSystem;
    Rect screenRect_;
    float canvasScale_ = 1.0f;
    Canvas* canvas_ = nullptr;
    bool wantsSync_ = false;
};

}  // namespace hh
