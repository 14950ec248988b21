#pragma once
// The interface system: the screen (size and safe area), the layout of every
// shown canvas, finger routing and the overlay pass.
//
// Each frame, in BeginFrame (after the Input system's), the widgets are laid
// out for the current screen, then each finger of the frame goes to the
// top-most widget under it: later siblings lie over earlier ones, children over
// their parents, canvases of higher sortOrder over lower ones. A finger that
// lands on a graphic (a Panel or Image with raycastTarget) goes to the nearest
// handler (button, slider, toggle, control) on it or its ancestors, or to
// nothing, so a backdrop blocks what lies below it. A finger keeps the widget
// it went down on until it lifts: a press that lifts over the same button is a
// click; a finger sliding off a joystick still drives it.
//
// Draw lays out again (so the renderer sees this frame's changes) and runs the
// overlay pass into Overlay(), which keeps the frame's commands until the next.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Rect.h"

namespace hh {

class Canvas;
class Engine;
class RectLayout;
class SceneObject;
class Widget;

class UiSystem : public EngineSystem {
public:
    static constexpr int kDefaultWidth = 1280;  // pixels, headless
    static constexpr int kDefaultHeight = 720;
    static constexpr int kMaxFingers = 16;  // fingers (and automation presses) tracked at once
    /// Automation presses use finger ids from here down, clear of real fingers.
    static constexpr int64_t kFirstAutomationFinger = -1000000;

    explicit UiSystem(int width = kDefaultWidth, int height = kDefaultHeight);
    ~UiSystem() override;

    /// The UiSystem of an engine, or null when none is installed.
    static UiSystem* Of(const Engine& engine);

    // The screen, in pixels.
    /// Sets the screen size (at least 1×1) and makes the safe area the whole screen.
    void SetScreenSize(int width, int height);
    /// The part of the screen clear of notches and rounded corners; clipped to the screen.
    void SetSafeArea(const Rect& area);
    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }
    const Rect& SafeArea() const { return safeArea_; }

    void BeginFrame(Engine& engine) override;
    void Draw(Engine& engine) override;
    void SceneUnloading(Engine& engine) override;

    /// Lays out every shown canvas now (automation and tools call it between frames).
    void UpdateLayout();
    /// The widgets in drawing order, back to front, as of the last layout.
    const std::vector<Widget*>& DrawOrder() const { return widgets_; }

    struct Hit {
        Widget* handler = nullptr;  // the widget that would take the finger (null: none)
        Widget* top = nullptr;      // the top-most widget that caught it (null: nothing there)
    };
    /// What a finger at `screen` would reach, by the last layout.
    Hit HitTest(Vec2 screen) const;

    // Fingers: the frame's touches are routed through these; automation calls
    // them directly. Each finger id is one finger.
    void PointerDown(int64_t finger, Vec2 screen);
    void PointerMove(int64_t finger, Vec2 screen, Vec2 delta);
    void PointerUp(int64_t finger, Vec2 screen);
    /// Takes every finger away without a lift (no clicks).
    void CancelPointers();
    /// The widget holding a finger, or null.
    Widget* CapturedBy(int64_t finger) const;
    /// A finger id for an automation press, and the one pressing a widget now (0: none).
    int64_t NewAutomationFinger() { return nextAutomationFinger_--; }
    int64_t AutomationFingerOn(const Widget& widget) const;

    Overlay& GetOverlay() { return overlay_; }
    const Overlay& GetOverlay() const { return overlay_; }

    /// Widgets, layouts and canvases call these as they are shown and hidden;
    /// code that moves interface objects to another parent calls MarkDirty.
    void MarkDirty() { dirty_ = true; }
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

private:
    struct Node {
        SceneObject* object = nullptr;
        SceneObject* parentObject = nullptr;  // to notice a move to another parent
        RectLayout* layout = nullptr;
        Canvas* canvas = nullptr;
        int parent = -1;  // index of the nearest laid-out ancestor; -1 for a canvas
        uint32_t firstWidget = 0;
        uint32_t widgetCount = 0;
        Rect rect;
    };
    struct Finger {
        bool used = false;
        bool delivered = false;  // the handler took the down, so it gets the moves and the lift
        int64_t id = 0;
        Ref<Widget> target;
        Vec2 pressPosition{0.0f};
        Vec2 last{0.0f};
    };
    bool NeedsRebuild() const;
    void Rebuild();
    void AddSubtree(SceneObject& object, int parent, Canvas* canvas, bool root);
    void ComputeRects();
    Finger* FindFinger(int64_t id);
    const Finger* FindFinger(int64_t id) const;
    void EnsureLayout();

    int width_;
    int height_;
    Rect safeArea_;
    bool dirty_ = true;
    bool scanned_ = false;  // canvases enabled before the system was added have been found
    bool warnedOrder_ = false;
    uint64_t lastInputFrame_ = 0;
    std::vector<Canvas*> canvases_;  // shown canvases, in the order they were shown
    std::vector<Canvas*> sorted_;    // by sortOrder (stable), as of the last rebuild
    std::vector<int> sortSnapshot_;
    std::vector<Node> nodes_;
    std::vector<Widget*> widgets_;
    std::vector<Widget*> syncWidgets_;
    std::array<Finger, kMaxFingers> fingers_{};
    int64_t nextAutomationFinger_ = kFirstAutomationFinger;
    Overlay overlay_;
};

}  // namespace hh
