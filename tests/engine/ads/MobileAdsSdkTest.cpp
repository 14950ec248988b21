#include "engine/ads/MobileAdsSdk.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/ads/AdsSystem.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/ads/TestAdOverlay.h"
#include "engine/platform/AutomationOps.h"
#include "engine/ui/UiAutomation.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ads/AdsTestFixture.h"

namespace hh {
namespace {

using test::kAdFrame;
using test::Shown;
using test::TapButton;

class MobileAdsSdkTest : public ::testing::Test {
protected:
    MobileAdsSdkTest() : te(test::WithSystems()) {
        te.LoadText("Empty", R"({"objects": []})");
        ads = AdsSystem::Of(*te);
    }
    MobileAdsSdk& Sdk() { return ads->MobileAds(); }
    // The caller must keep the returned pointer, because letting go of it takes the banner off the
    // screen.
    std::shared_ptr<BannerView> NewBanner() {
        return Sdk().CreateBanner("ca-app-pub-1/2", AdSize::Banner(), AdPosition::BottomLeft);
    }

    test::TestEngine te;
    // Not owned here: it is looked up in the engine held by te and is usable only while that
    // engine lives.
    AdsSystem* ads = nullptr;
};

TEST_F(MobileAdsSdkTest, BannerShowsOnceItsLoadCompletes) {
    auto banner = NewBanner();
    int loaded = 0;
    banner->onAdLoaded.Add([&] { ++loaded; });
    banner->LoadAd(AdRequestBuilder().Build());
    te.Frames(3, kAdFrame);  // 0.375 s of the 0.5 s load
    EXPECT_FALSE(banner->IsVisible());
    EXPECT_FALSE(Shown(*te, "TestAdOverlay/Banner"));
    // The fourth frame brings the total to 4 x 0.125 = 0.5 s, exactly the load time.
    te.Frames(1, kAdFrame);
    EXPECT_TRUE(banner->IsVisible());
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(Shown(*te, "TestAdOverlay/Banner"));
    EXPECT_EQ(Sdk().VisibleBanner(), banner.get());
}

TEST_F(MobileAdsSdkTest, BannerSitsAtTheBottomLeftInTheStandardSize) {
    auto banner = NewBanner();
    banner->LoadAd({});
    te.Frames(4, kAdFrame);
    UiSystem* ui = UiSystem::Of(*te);
    // Brings the layout up to date, so that the rectangle read below belongs to the strip as it is
    // now shown.
    ui->UpdateLayout();
    SceneObject* strip = te->FindPath("TestAdOverlay/Banner");
    ASSERT_NE(strip, nullptr);
    auto* widget = strip->GetComponent<Widget>();
    ASSERT_NE(widget, nullptr);
    const Rect r = widget->ScreenRect();
    const float scale = widget->CanvasScale();
    EXPECT_FLOAT_EQ(r.x, ui->SafeArea().x);
    // The bottom edge is y + h, so it is the sums that must agree, not the y values.
    EXPECT_FLOAT_EQ(r.y + r.h, ui->SafeArea().y + ui->SafeArea().h);
    // The standard size of 320 x 50 is in canvas units: at a canvas scale of 2 the strip would
    // cover 640 x 100 on the screen.
    EXPECT_FLOAT_EQ(r.w, 320.0f * scale);
    EXPECT_FLOAT_EQ(r.h, 50.0f * scale);
}

TEST_F(MobileAdsSdkTest, HideShowAndDestroy) {
    auto banner = NewBanner();
    banner->LoadAd({});
    te.Frames(4, kAdFrame);
    banner->Hide();
    EXPECT_FALSE(Shown(*te, "TestAdOverlay/Banner"));
    EXPECT_TRUE(banner->IsLoaded());
    banner->Show();
    EXPECT_TRUE(Shown(*te, "TestAdOverlay/Banner"));
    banner->Destroy();
    EXPECT_FALSE(Shown(*te, "TestAdOverlay/Banner"));
    banner->Show();  // a destroyed banner stays gone
    EXPECT_FALSE(Shown(*te, "TestAdOverlay/Banner"));
    // Only the Show made before Destroy is counted; the one on the destroyed banner leaves no
    // record.
    EXPECT_EQ(Sdk().CountCalls("Banner.Show"), 1u);
}

TEST_F(MobileAdsSdkTest, ABannerHiddenWhileLoadingStaysHidden) {
    auto banner = NewBanner();
    banner->LoadAd({});
    // Hide comes before any frame has run, so the wish has to be remembered until the load
    // completes. The eight frames below make 1 s, twice the load time.
    banner->Hide();
    te.Frames(8, kAdFrame);
    EXPECT_TRUE(banner->IsLoaded());
    EXPECT_FALSE(Shown(*te, "TestAdOverlay/Banner"));
}

TEST_F(MobileAdsSdkTest, ADroppedBannerLeavesTheScreen) {
    auto banner = NewBanner();
    banner->LoadAd({});
    te.Frames(4, kAdFrame);
    ASSERT_TRUE(Shown(*te, "TestAdOverlay/Banner"));
    // Letting go of the pointer is enough, with no Destroy and no further frame. An owning
    // reference kept inside the SDK would leave the strip on the screen.
    banner.reset();
    EXPECT_FALSE(Shown(*te, "TestAdOverlay/Banner"));
}

TEST_F(MobileAdsSdkTest, FillSettingDecidesEveryLoad) {
    struct Case {
        AdsFill fill;
        bool loaded;
        int failedEvents;
    };
    for (const Case& c :
         {Case{AdsFill::Fill, true, 0}, Case{AdsFill::NoFill, false, 0}, Case{AdsFill::Fail, false, 1}}) {
        SCOPED_TRACE(AdsFillName(c.fill));
        Sdk().SetFill(c.fill);
        auto banner = NewBanner();
        auto interstitial = Sdk().CreateInterstitial("ca-app-pub-1/3");
        int bannerFailed = 0, interstitialFailed = 0;
        banner->onAdFailedToLoad.Add([&] { ++bannerFailed; });
        interstitial->onAdFailedToLoad.Add([&] { ++interstitialFailed; });
        banner->LoadAd({});
        interstitial->LoadAd({});
        // 30 s is sixty times the load time, so a load that is still pending afterwards is one
        // that gets no answer.
        te.Run(30.0, kAdFrame);
        EXPECT_EQ(banner->IsLoaded(), c.loaded);
        EXPECT_EQ(interstitial->IsLoaded(), c.loaded);
        // NoFill leaves the request open without a failure event, whereas Fill and Fail both end
        // the loading.
        EXPECT_EQ(banner->IsLoading(), c.fill == AdsFill::NoFill);
        EXPECT_EQ(bannerFailed, c.failedEvents);
        EXPECT_EQ(interstitialFailed, c.failedEvents);
        // Clears this round's ads, so the next fill setting starts without them.
        banner->Destroy();
        interstitial->Destroy();
    }
}

TEST_F(MobileAdsSdkTest, InterstitialOpensAndClosesWithItsEventsInTheFrame) {
    auto ad = Sdk().CreateInterstitial("ca-app-pub-1/3");
    int opening = 0, closed = 0;
    ad->onAdOpening.Add([&] { ++opening; });
    ad->onAdClosed.Add([&] { ++closed; });
    ad->Show();  // not loaded yet: nothing
    EXPECT_FALSE(ad->IsShowing());
    ad->LoadAd({});
    te.Frames(4, kAdFrame);
    ASSERT_TRUE(ad->IsLoaded());

    ad->Show();
    EXPECT_TRUE(ad->IsShowing());
    EXPECT_FALSE(ad->IsLoaded());  // one show per load
    EXPECT_TRUE(Shown(*te, "TestAdOverlay/Page"));
    EXPECT_EQ(opening, 0);  // events come from the engine's frame, not from inside Show
    te.Frames(1, kAdFrame);
    EXPECT_EQ(opening, 1);

    // The close button comes after 3 s of real time, even with game time stopped.
    te->SetTimeScale(0.0);
    // One frame has run since Show, so these make 23 frames or 2.875 s. The single frame after
    // them reaches 24 frames, exactly 3 s.
    te.Frames(22, kAdFrame);
    EXPECT_FALSE(Shown(*te, "TestAdOverlay/Close"));
    EXPECT_FALSE(TapButton(*te, "TestAdOverlay/Close"));
    te.Frames(1, kAdFrame);
    ASSERT_TRUE(Shown(*te, "TestAdOverlay/Close"));
    ASSERT_TRUE(TapButton(*te, "TestAdOverlay/Close"));
    // The tap takes the page away immediately, but the closed event is held back until the next
    // frame.
    EXPECT_FALSE(ad->IsShowing());
    EXPECT_FALSE(Shown(*te, "TestAdOverlay/Page"));
    EXPECT_EQ(closed, 0);
    te.Frames(1, kAdFrame);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(opening, 1);
}

TEST_F(MobileAdsSdkTest, AutomationClosesThePageByItsPath) {
    AutomationOps ops;
    RegisterCoreAutomation(ops, kAdFrame);
    RegisterUiAutomation(ops);
    auto ad = Sdk().CreateInterstitial("ca-app-pub-1/3");
    int closed = 0;
    ad->onAdClosed.Add([&] { ++closed; });
    ad->LoadAd({});
    te.Frames(4, kAdFrame);
    ad->Show();
    te.Frames(1, kAdFrame);
    const std::string tap = R"({"op": "tap", "path": "TestAdOverlay/Close"})";
    EXPECT_NE(ops.HandleLine(*te, tap).find("hidden"), std::string::npos);  // not offered yet
    // These frames alone amount to 3 s, so the close button is due however much time passed before
    // them.
    te.Frames(24, kAdFrame);
    EXPECT_NE(ops.HandleLine(*te, tap).find("\"ok\":true"), std::string::npos);
    te.Frames(1, kAdFrame);
    EXPECT_EQ(closed, 1);
}

TEST_F(MobileAdsSdkTest, ThePageBlocksFingersToTheGameBelow) {
    te.LoadText("Menu", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
        "children": [{"name": "Play", "components": [{"type": "RectLayout", "sizeDelta": [400, 300]},
                                                     {"type": "Button"}]}]}]})");
    // Shows that the button can be reached without an ad, so that the refusal at the end can be
    // put down to the page.
    EXPECT_TRUE(TapButton(*te, "Canvas/Play"));
    auto ad = Sdk().CreateInterstitial("ca-app-pub-1/3");
    ad->LoadAd({});
    te.Frames(4, kAdFrame);
    ad->Show();
    te.Frames(1, kAdFrame);
    // The button is still active; the tap fails because the hit test at its centre finds something
    // else.
    EXPECT_FALSE(TapButton(*te, "Canvas/Play"));
}

TEST_F(MobileAdsSdkTest, ACloseListenerMayReplaceTheAdThatClosed) {
    std::shared_ptr<InterstitialAd> current = Sdk().CreateInterstitial("ca-app-pub-1/3");
    int closed = 0;
    // The listener captures current by reference, destroys the ad whose event is being delivered
    // and then overwrites the test's pointer to it. Delivery must therefore keep the ad and its
    // listeners alive until this call returns.
    current->onAdClosed.Add([&] {
        ++closed;
        current->Destroy();
        current = Sdk().CreateInterstitial("ca-app-pub-1/3");
        current->LoadAd({});
    });
    current->LoadAd({});
    te.Frames(4, kAdFrame);
    current->Show();
    te.Frames(24, kAdFrame);
    ASSERT_TRUE(TapButton(*te, "TestAdOverlay/Close"));
    te.Frames(1, kAdFrame);
    EXPECT_EQ(closed, 1);
    // The replacement began loading inside the listener, so four more frames are enough to
    // complete it.
    te.Frames(4, kAdFrame);
    EXPECT_TRUE(current->IsLoaded());
    EXPECT_EQ(Sdk().CountCalls("CreateInterstitial"), 2u);
    EXPECT_EQ(Sdk().CountCalls("Interstitial.Destroy"), 1u);
}

TEST_F(MobileAdsSdkTest, DestroyingAShowingInterstitialTakesThePageAwayWithoutEvents) {
    auto ad = Sdk().CreateInterstitial("ca-app-pub-1/3");
    int closed = 0;
    ad->onAdClosed.Add([&] { ++closed; });
    ad->LoadAd({});
    te.Frames(4, kAdFrame);
    ad->Show();
    ad->Destroy();
    // 30 frames are 3.75 s, past the moment when the close button would have appeared, so a timer
    // left running would show up here.
    te.Frames(30, kAdFrame);
    EXPECT_FALSE(Shown(*te, "TestAdOverlay/Page"));
    EXPECT_FALSE(Shown(*te, "TestAdOverlay/Close"));
    EXPECT_EQ(closed, 0);
}

TEST_F(MobileAdsSdkTest, OnlyOneFullScreenAdAtATime) {
    auto first = Sdk().CreateInterstitial("ca-app-pub-1/3");
    auto second = Sdk().CreateInterstitial("ca-app-pub-1/4");
    first->LoadAd({});
    second->LoadAd({});
    te.Frames(4, kAdFrame);
    first->Show();
    second->Show();
    EXPECT_TRUE(first->IsShowing());
    EXPECT_FALSE(second->IsShowing());
    // The refused Show does not use up the load, so the second ad can still be shown later.
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_EQ(Sdk().CountCalls("Interstitial.Show (another ad is showing)"), 1u);
}

TEST_F(MobileAdsSdkTest, TheOverlaySurvivesSceneLoads) {
    auto banner = NewBanner();
    banner->LoadAd({});
    te.Frames(4, kAdFrame);
    te.LoadText("Other", R"({"objects": []})");
    // Gives any removal put off until the next frame the chance to happen before the strip is
    // looked for.
    te.Frames(1, kAdFrame);
    EXPECT_TRUE(Shown(*te, "TestAdOverlay/Banner"));
}

TEST_F(MobileAdsSdkTest, RecordsEveryCallInOrder) {
    Sdk().Initialize("ca-app-pub-1~9");
    auto banner = NewBanner();
    // A request with a keyword is recorded with a note in brackets, while the default request of
    // the interstitial below is recorded without one.
    banner->LoadAd(AdRequestBuilder().AddKeyword("horror").Build());
    banner->Hide();
    auto ad = Sdk().CreateInterstitial("ca-app-pub-1/3");
    ad->LoadAd({});
    ad->Destroy();
    const std::vector<std::string> expected = {"Initialize ca-app-pub-1~9",
                                               "CreateBanner ca-app-pub-1/2 320x50 bottom-left",
                                               "Banner.LoadAd (keywords or test devices)",
                                               "Banner.Hide",
                                               "CreateInterstitial ca-app-pub-1/3",
                                               "Interstitial.LoadAd",
                                               "Interstitial.Destroy"};
    EXPECT_EQ(Sdk().Calls(), expected);
    // The name is matched although a note follows it in the record.
    EXPECT_EQ(Sdk().CountCalls("Banner.LoadAd"), 1u);
    EXPECT_EQ(Sdk().CountCalls("Banner"), 0u);  // whole words only
}

TEST(MobileAdsSdkLifetime, AdsKeptLongerThanTheEngineTurnInert) {
    std::shared_ptr<BannerView> banner;
    std::shared_ptr<InterstitialAd> ad;
    {
        // The engine ends with this block while the interstitial is still showing, and both ads
        // live on through the pointers declared outside.
        test::TestEngine te(test::WithSystems());
        MobileAdsSdk& sdk = AdsSystem::Of(*te)->MobileAds();
        banner = sdk.CreateBanner("ca-app-pub-1/2", AdSize::Banner(), AdPosition::BottomLeft);
        ad = sdk.CreateInterstitial("ca-app-pub-1/3");
        banner->LoadAd({});
        ad->LoadAd({});
        te.Frames(4, kAdFrame);
        ad->Show();
    }
    // From here on there is no engine or SDK behind the ads, so these calls must return without
    // reaching for either. Destroy still has to mark the banner as destroyed.
    banner->Hide();
    banner->LoadAd({});
    ad->Show();
    ad->Destroy();
    banner->Destroy();
    EXPECT_TRUE(banner->IsDestroyed());
}

}  // namespace
}  // namespace hh
