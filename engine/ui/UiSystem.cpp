/*
 * Flattens the shown canvases into depth-first lists of nodes and widgets, computes their
 * rectangles, and walks the same lists backwards to find what a finger reaches. The lists are
 * rebuilt only when marked dirty or when a sort order or parent is seen to differ, while
 * rectangles are recomputed on each layout. The lists hold plain pointers, so whatever leaves the
 * interface must mark them dirty before they are next read. Fingers hold a Ref instead and look
 * their widget up again at each event.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Widget.h"

namespace hh {

UiSystem::UiSystem(int width, int height) {
    SetScreenSize(width, height);
}

UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Of(const Engine& engine) {
    return engine.GetSystem<UiSystem>();
}

void UiSystem::SetScreenSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // A safe area set earlier is lost here, so SetSafeArea has to follow a change of size.
    safeArea_ = Rect{0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)};
}

void UiSystem::SetSafeArea(const Rect& area) {
    float x0 = std::clamp(area.x, 0.0f, static_cast<float>(width_));
    float y0 = std::clamp(area.y, 0.0f, static_cast<float>(height_));
    // x0 is the lower bound, so the width cannot turn negative. On a 1280-wide screen, x = -20
    // with w = 100 gives 0 to 80, and x = 1300 gives an empty area at 1280.
    float x1 = std::clamp(area.x + std::max(0.0f, area.w), x0, static_cast<float>(width_));
    float y1 = std::clamp(area.y + std::max(0.0f, area.h), y0, static_cast<float>(height_));
    safeArea_ = Rect{x0, y0, x1 - x0, y1 - y0};
}

void UiSystem::AddCanvas(Canvas& canvas) {
    // The scan in BeginFrame may offer a canvas that has already announced itself.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
    dirty_ = true;
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    std::erase(canvases_, &canvas);
    // sortSnapshot_ keeps its old length, so its indices no longer match sorted_ until the
    // rebuild; dirty_ stops NeedsRebuild from comparing them.
    std::erase(sorted_, &canvas);
    dirty_ = true;
}

// ---- layout ----

bool UiSystem::NeedsRebuild() const {
    // Tested first because the checks below follow stored pointers, which may be stale once the
    // lists are dirty.
    if (dirty_) return true;
    for (size_t i = 0; i < sorted_.size(); ++i)
        if (sorted_[i]->sortOrder != sortSnapshot_[i]) return true;
    // Only objects with a node are compared: moving one without a node, or reordering siblings,
    // needs MarkDirty.
    for (const Node& n : nodes_)
        if (n.object->Parent() != n.parentObject) return true;
    return false;
}

void UiSystem::Rebuild() {
    dirty_ = false;
    nodes_.clear();
    widgets_.clear();
    syncWidgets_.clear();
    // Stable insertion sort: few canvases, and std::stable_sort may allocate.
    sorted_.clear();
    for (Canvas* c : canvases_) {
        if (!c->IsActiveAndEnabled()) continue;
        sorted_.push_back(c);
        // The strict comparison keeps equal canvases in the order they were shown: A2, B0, C2, D1
        // becomes B0, D1, A2, C2.
        for (size_t i = sorted_.size() - 1; i > 0 && sorted_[i - 1]->sortOrder > sorted_[i]->sortOrder; --i)
            std::swap(sorted_[i - 1], sorted_[i]);
    }
    sortSnapshot_.clear();
    for (Canvas* c : sorted_) sortSnapshot_.push_back(c->sortOrder);
    for (Canvas* c : sorted_) AddSubtree(c->Object(), -1, c, true);
    // WantsSync is read only here, so a later SetWantsSync takes effect at the next rebuild.
    for (Widget* w : widgets_)
        if (w->WantsSync()) syncWidgets_.push_back(w);
}

// Adds a parent before its children, which lets ComputeRects run in one forward pass and makes the
// reverse of the list front to back.
void UiSystem::AddSubtree(SceneObject& object, int parent, Canvas* canvas, bool root) {
    if (!object.ActiveInHierarchy() || object.IsDestroying()) return;
    RectLayout* layout = nullptr;
    const size_t first = widgets_.size();
    for (const auto& c : object.Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        Component* comp = c.get();
        // Widgets listed before the Canvas on this object are already in the list, hence the
        // resize. A disabled Canvas was skipped above, so its object is laid out as part of the
        // outer canvas.
        if (!root && dynamic_cast<Canvas*>(comp)) {
            widgets_.resize(first);  // a canvas of its own: laid out as its own root
            return;
        }
        if (auto* w = dynamic_cast<Widget*>(comp))
            widgets_.push_back(w);
        else if (auto* l = dynamic_cast<RectLayout*>(comp); l && !layout)
            layout = l;
    }
    // An object with neither layout nor widget gets no node, and its children hang from the
    // nearest ancestor that has one: a button in a plain folder under canvas node 0 gets parent 0.
    int self = parent;
    if (root || layout || widgets_.size() > first) {
        Node n;
        n.object = &object;
        n.parentObject = object.Parent();
        n.layout = root ? nullptr : layout;
        n.canvas = canvas;
        n.parent = parent;
        n.firstWidget = static_cast<uint32_t>(first);
        n.widgetCount = static_cast<uint32_t>(widgets_.size() - first);
        // Parents are kept as indices because nodes_ may reallocate while the children are added.
        self = static_cast<int>(nodes_.size());
        nodes_.push_back(n);
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) AddSubtree(*object.Child(i), self, canvas, false);
}

void UiSystem::ComputeRects() {
    const Rect screen{0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)};
    for (Node& n : nodes_) {
        Canvas* canvas = n.canvas;
        if (n.parent < 0) {
            // The scale comes from the whole screen even when the rectangle is the safe area, so a
            // notch narrows the space without changing the size of a unit.
            canvas->scale_ = canvas->ComputeScale(screen.w, screen.h);
            canvas->screenRect_ = canvas->fitSafeArea ? safeArea_ : screen;
            n.rect = canvas->screenRect_;
        } else {
            const Rect& parent = nodes_[static_cast<size_t>(n.parent)].rect;
            n.rect = n.layout ? n.layout->Compute(parent, canvas->scale_) : parent;
        }
        if (n.layout) n.layout->screenRect_ = n.rect;
        for (uint32_t i = 0; i < n.widgetCount; ++i) {
            Widget* w = widgets_[n.firstWidget + i];
            w->screenRect_ = n.rect;
            w->canvasScale_ = canvas->scale_;
            w->canvas_ = canvas;
        }
    }
}

void UiSystem::UpdateLayout() {
    if (NeedsRebuild()) Rebuild();
    if (!syncWidgets_.empty()) {
        // A widget's own children may be shown or hidden here (a checkmark).
        for (size_t i = 0; i < syncWidgets_.size(); ++i)
            if (syncWidgets_[i]->IsActiveAndEnabled()) syncWidgets_[i]->SyncVisuals();
        // Gives widgets just shown a rectangle in this same layout; their own SyncVisuals waits
        // for the next one.
        if (dirty_) Rebuild();
    }
    ComputeRects();
}

void UiSystem::EnsureLayout() {
    // Rectangles stay as last computed when only a size or position changed.
    if (NeedsRebuild()) UpdateLayout();
}

// ---- hit testing and fingers ----

UiSystem::Hit UiSystem::HitTest(Vec2 screen) const {
    Hit hit;
    for (size_t i = nodes_.size(); i-- > 0;) {
        const Node& n = nodes_[i];
        // Each node is tested by its own rectangle alone, so a child reaching outside its parent
        // can still be hit.
        if (!n.rect.Contains(screen)) continue;
        for (uint32_t k = n.widgetCount; k-- > 0;) {
            Widget* w = widgets_[n.firstWidget + k];
            if (w->IsActiveAndEnabled() && w->CatchesPointer()) {
                hit.top = w;
                break;
            }
        }
        if (!hit.top) continue;
        // Starts at the node that was hit: with a button at node 1 and its image at node 2, a
        // finger on the image gives top = image and handler = button.
        for (int j = static_cast<int>(i); j >= 0; j = nodes_[static_cast<size_t>(j)].parent) {
            const Node& a = nodes_[static_cast<size_t>(j)];
            for (uint32_t k = a.widgetCount; k-- > 0;) {
                Widget* w = widgets_[a.firstWidget + k];
                if (w->IsActiveAndEnabled() && w->HandlesPointer()) {
                    hit.handler = w;
                    return hit;
                }
            }
        }
        return hit;
    }
    return hit;
}

UiSystem::Finger* UiSystem::FindFinger(int64_t id) {
    // used has to be checked too, since an empty slot's id of 0 is also the mouse's.
    for (Finger& f : fingers_)
        if (f.used && f.id == id) return &f;
    return nullptr;
}

const UiSystem::Finger* UiSystem::FindFinger(int64_t id) const {
    for (const Finger& f : fingers_)
        if (f.used && f.id == id) return &f;
    return nullptr;
}

Widget* UiSystem::CapturedBy(int64_t finger) const {
    const Finger* f = FindFinger(finger);
    return f ? f->target.Get() : nullptr;
}

int64_t UiSystem::AutomationFingerOn(const Widget& widget) const {
    for (const Finger& f : fingers_)
        if (f.used && f.id <= kFirstAutomationFinger && f.target.Get() == &widget) return f.id;
    return 0;
}

void UiSystem::PointerDown(int64_t finger, Vec2 screen) {
    EnsureLayout();
    Finger* f = FindFinger(finger);
    if (f) {
        // Down again without a lift we saw: the old press is abandoned.
        Widget* old = f->target.Get();
        if (f->delivered && old && old->IsActiveAndEnabled()) old->OnPointerCancel();
    } else {
        for (Finger& free : fingers_)
            if (!free.used) {
                f = &free;
                break;
            }
        // With every slot taken the finger is ignored, and its moves and lift find no slot either.
        if (!f) return;
    }
    Hit hit = HitTest(screen);
    f->used = true;
    f->id = finger;
    f->delivered = false;
    f->target.Reset(hit.handler);
    f->pressPosition = f->last = screen;
    // The target is kept even if it is not interactable; delivered then stays false, so no drag or
    // lift follows.
    if (hit.handler && hit.handler->Interactable()) {
        // Set before the call, so a handler that cancels all pointers gets its own cancel.
        f->delivered = true;
        hit.handler->OnPointerDown(PointerEvent{finger, screen, Vec2(0.0f), screen});
    }
}

void UiSystem::PointerMove(int64_t finger, Vec2 screen, Vec2 delta) {
    Finger* f = FindFinger(finger);
    if (!f) return;
    f->last = screen;
    Widget* w = f->target.Get();
    if (!f->delivered || !w || !w->IsActiveAndEnabled()) return;
    w->OnPointerDrag(PointerEvent{finger, screen, delta, f->pressPosition});
}

void UiSystem::PointerUp(int64_t finger, Vec2 screen) {
    Finger* f = FindFinger(finger);
    if (!f) return;
    // Copied out because the slot is emptied before the handler runs: a CancelPointers from inside
    // it then finds this finger gone.
    Widget* w = f->target.Get();
    bool delivered = f->delivered;
    Vec2 press = f->pressPosition;
    Vec2 delta = screen - f->last;
    *f = Finger{};
    if (!delivered || !w || !w->IsActiveAndEnabled()) return;
    EnsureLayout();
    // Tested afresh because the layout may have changed since the press; lifting over a child
    // graphic that leads to w also counts.
    bool over = HitTest(screen).handler == w;
    w->OnPointerUp(PointerEvent{finger, screen, delta, press}, over);
}

void UiSystem::CancelPointers() {
    for (Finger& f : fingers_) {
        if (!f.used) continue;
        Widget* w = f.target.Get();
        bool delivered = f.delivered;
        f = Finger{};
        if (delivered && w && w->IsActiveAndEnabled()) w->OnPointerCancel();
    }
}

// ---- the frame ----

void UiSystem::BeginFrame(Engine& engine) {
    if (!scanned_) {
        // Canvases shown before this system was installed have not announced themselves.
        scanned_ = true;
        for (Canvas* c : engine.FindComponents<Canvas>()) AddCanvas(*c);
    }
    UpdateLayout();
    Input* input = Input::Of(engine);
    if (!input) return;
    // An unchanged frame number means Input has not yet advanced in this frame.
    if (input->FrameNumber() == lastInputFrame_ && !warnedOrder_) {
        warnedOrder_ = true;
        Log::Warn(
            "UiSystem runs before the Input system: touches reach widgets a frame late (add Input first)");
    }
    lastInputFrame_ = input->FrameNumber();
    for (int i = 0; i < input->TouchCount(); ++i) {
        const Touch& t = input->GetTouch(i);
        // Down, move, lift in this order lets a tap that begins and ends within one frame arrive
        // whole, pressed where it first landed.
        if (t.began) PointerDown(t.id, t.startPosition);
        if (t.moved) PointerMove(t.id, t.position, t.delta);
        if (t.ended) PointerUp(t.id, t.position);
    }
}

void UiSystem::Draw(Engine& engine) {
    UpdateLayout();
    overlay_.Clear();
    engine.RunOverlayPass(overlay_);
}

void UiSystem::SceneUnloading(Engine&) {
    // Comes before the lists are cleared so that widgets still alive hear of the cancel. canvases_
    // is left to RemoveCanvas.
    CancelPointers();
    nodes_.clear();
    widgets_.clear();
    syncWidgets_.clear();
    dirty_ = true;
}

}  // namespace hh
