/*
 * Draws the test ads with ordinary interface objects: a banner strip, and a full-screen page with
 * a countdown and a close button. Build makes them on first use, and later calls only switch them
 * on and off. One page can be open at a time; OpenPage stores the caller's callback, Advance
 * counts real seconds until the close button appears, and the click hands control back through
 * that callback. DropPage ends a page without calling it.
 */
#include "engine/ads/TestAdOverlay.h"

#include <cmath>
#include <utility>

#include "engine/ads/AdsFill.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Panel.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace hh {

namespace {

RectLayout* Layout(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
    auto* r = o.AddComponent<RectLayout>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->SetAnchoredPosition(position);
    r->SetSizeDelta(size);
    return r;
}

// Makes a child stretched over its parent, with centred text whose content is left to the caller.
Text* Label(Engine& engine, SceneObject& parent, const char* name, int fontSize, Color color) {
    SceneObject* o = engine.CreateObject(name, &parent);
    o->AddComponent<RectLayout>()->Stretch();
    auto* t = o->AddComponent<Text>();
    t->fontSize = fontSize;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = color;
    return t;
}

}  // namespace

TestAdOverlay::TestAdOverlay(Engine& engine) : engine_(engine) {}

void TestAdOverlay::Build() {
    // Checked on each use, so after Advance resets root_ the next ad builds a new set.
    if (root_) return;
    // Built hidden, then shown: each part becomes active only once it is whole.
    SceneObject* root = engine_.CreateObject(kRootName);
    root->SetActive(false);
    engine_.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortOrder = kSortOrder;
    canvas->fitSafeArea = true;

    SceneObject* banner = engine_.CreateObject("Banner", root);
    banner->SetActive(false);
    Layout(*banner, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {kBannerWidth, kBannerHeight});
    banner->AddComponent<Panel>()->color = Color(1.0f, 0.85f, 0.1f, 1.0f);
    bannerLabel_ = Label(engine_, *banner, "Label", 16, Color(0.0f, 0.0f, 0.0f, 1.0f));

    SceneObject* page = engine_.CreateObject("Page", root);
    page->SetActive(false);
    page->AddComponent<RectLayout>()->Stretch();
    page->AddComponent<Panel>()->color = Color(0.08f, 0.08f, 0.12f, 1.0f);
    pageTitle_ = Label(engine_, *page, "Title", 40, Color(1.0f, 0.85f, 0.1f, 1.0f));
    SceneObject* countdown = engine_.CreateObject("Countdown", page);
    Layout(*countdown, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -40.0f}, {600.0f, 40.0f});
    countdown_ = countdown->AddComponent<Text>();
    countdown_->fontSize = 24;
    countdown_->alignment = TextAnchor::MiddleCenter;
    countdown_->color = Color(1.0f, 1.0f, 1.0f, 1.0f);

    // A sibling after the page, so it lies over it.
    SceneObject* close = engine_.CreateObject("Close", root);
    close->SetActive(false);
    Layout(*close, {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {-24.0f, 24.0f}, {160.0f, 64.0f});
    close->AddComponent<Panel>()->color = Color(0.9f, 0.9f, 0.9f, 1.0f);
    close->AddComponent<Button>()->onClick.AddListener([this] { OnCloseClicked(); });
    Label(engine_, *close, "Label", 24, Color(0.0f, 0.0f, 0.0f, 1.0f))->text = "Close";

    root_ = root;
    banner_ = banner;
    page_ = page;
    close_ = close;
    root->SetActive(true);
}

void TestAdOverlay::ShowBanner(std::string_view label) {
    Build();
    bannerLabel_->text = "TEST AD  " + std::string(label);
    banner_->SetActive(true);
}

void TestAdOverlay::HideBanner() {
    if (banner_) banner_->SetActive(false);
}

bool TestAdOverlay::BannerShown() const {
    return banner_ && banner_->ActiveSelf();
}

bool TestAdOverlay::OpenPage(std::string_view title, std::function<void()> onClose) {
    // A refused call changes nothing, so the open page keeps its title, time and callback; the
    // caller learns from false that its onClose will not be called.
    if (pageOpen_) return false;
    Build();
    pageOpen_ = true;
    pageSeconds_ = 0.0;
    onClose_ = std::move(onClose);
    pageTitle_->text = "TEST ADVERTISEMENT\n" + std::string(title);
    UpdateCountdown();
    page_->SetActive(true);
    close_->SetActive(false);
    return true;
}

void TestAdOverlay::DropPage() {
    pageOpen_ = false;
    onClose_ = nullptr;
    if (page_) page_->SetActive(false);
    // The button is a sibling of the page, not a child, so hiding the page alone would leave it on
    // the screen.
    if (close_) close_->SetActive(false);
}

bool TestAdOverlay::CloseShown() const {
    return close_ && close_->ActiveSelf();
}

void TestAdOverlay::Advance(double realDt) {
    if (!pageOpen_) return;
    // Someone destroyed the overlay's objects (a test tearing down roots): the page is gone.
    if (!page_ || !close_) {
        // The page counts as closed: its owner still gets the callback, and clearing root_ lets
        // Build start afresh.
        auto done = std::move(onClose_);
        pageOpen_ = false;
        root_.Reset();
        if (done) done();
        return;
    }
    pageSeconds_ += realDt;
    UpdateCountdown();
    // Acts on the first step at or past 3 seconds; the ActiveSelf test keeps later steps from
    // activating the button again.
    if (pageSeconds_ >= AdTiming::kCloseDelay && !close_->ActiveSelf()) close_->SetActive(true);
}

void TestAdOverlay::UpdateCountdown() {
    if (!countdown_) return;
    double left = AdTiming::kCloseDelay - pageSeconds_;
    // Rounded up: 2.4 seconds left reads "close in 3 s", and at zero the text empties in the same
    // step that shows the button.
    countdown_->text =
        left > 0.0 ? "close in " + std::to_string(static_cast<int>(std::ceil(left))) + " s" : "";
}

void TestAdOverlay::OnCloseClicked() {
    if (!pageOpen_) return;
    // Moved out first because DropPage clears onClose_. The callback runs last, when pageOpen_ is
    // already false, so it can open another page.
    auto done = std::move(onClose_);
    DropPage();
    if (done) done();
}

}  // namespace hh
