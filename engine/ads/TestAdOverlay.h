#pragma once
// What the advertising stand-ins put on the screen: a clearly marked test
// banner strip and a full-screen test page, as interface objects on a canvas
// above every other (so the renderer draws them and a finger or automation
// can tap them). The objects live under one root, "TestAdOverlay", kept
// across scene loads:
//   TestAdOverlay/Banner         the strip (bottom-left, the standard 320×50)
//   TestAdOverlay/Page           the full-screen page; blocks fingers below it
//   TestAdOverlay/Close          its close button, shown AdTiming::kCloseDelay
//                                real seconds after the page opened
// Everything runs on the main thread.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"

namespace hh {

class Engine;
class SceneObject;
class Text;

class TestAdOverlay {
public:
    static constexpr const char* kRootName = "TestAdOverlay";
    static constexpr int kSortOrder = 30000;       // above every canvas of the game
    static constexpr float kBannerWidth = 320.0f;  // canvas units, the SDKs' standard banner
    static constexpr float kBannerHeight = 50.0f;

    explicit TestAdOverlay(Engine& engine);
    TestAdOverlay(const TestAdOverlay&) = delete;
    TestAdOverlay& operator=(const TestAdOverlay&) = delete;

    void ShowBanner(std::string_view label);
    void HideBanner();
    bool BannerShown() const;

    /// Opens the full-screen page; false (and nothing changes) while one is open.
    /// `onClose` runs when the close button is clicked, after the page has gone.
    bool OpenPage(std::string_view title, std::function<void()> onClose);
    /// Takes the page away without calling its onClose (its ad was destroyed).
    void DropPage();
    bool PageOpen() const { return pageOpen_; }
    /// Whether the close button is offered yet.
    bool CloseShown() const;
    /// Real seconds since the page opened.
    double PageSeconds() const { return pageSeconds_; }

    /// Advances the page's clock by real seconds (the stand-ins run while game time is stopped).
    void Advance(double realDt);

private:
    void Build();
    void OnCloseClicked();
    void UpdateCountdown();

    Engine& engine_;
    Ref<SceneObject> root_, banner_, page_, close_;
    Ref<Text> bannerLabel_, pageTitle_, countdown_;
    std::function<void()> onClose_;
    bool pageOpen_ = false;
    double pageSeconds_ = 0.0;
};

}  // namespace hh
