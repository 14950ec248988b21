/*
 * Checks how ADSControl drives two ad SDKs: which calls it makes at start, which ad a show
 * operation falls back to, and what opening and closing an ad does to game time and sound. A
 * typical test builds an AdsWorld on the local switch page, sets preferences or fill results,
 * calls Start, steps frames so that the requests can load, and then compares the recorded SDK
 * calls with what the overlay shows. The show and hide operations, the banner, the interstitial
 * and the switch flag are class-wide, so they can be reached without an instance and outlive one.
 * The tests about a missing or destroyed instance rest on that.
 */
#include "game/controls_ads/ADSControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/engine/ads/AdsTestFixture.h"
#include "tests/engine/net/support/TestHttpServer.h"
#include "tests/game/controls_ads/ADSControlFixture.h"

namespace hh {
namespace {

using test::AdsWorld;
using test::Shown;
using test::TapButton;
constexpr double kFrame = AdsWorld::kFrame;

// GoogleTest makes a new fixture object for each test, so every test has its own server, with the
// switch page already routed before its body builds a world on the address.
class ADSControlTest : public ::testing::Test {
protected:
    ADSControlTest() { server.Route("/switch", test::http::Fixed(200, "on")); }

    /// Runs frames until the controller's switch page check has ended.
    static void FinishSwitchCheck(AdsWorld& w, ADSControl* control) {
        // The page is answered in real time while frames step the engine, so each round also
        // sleeps 1 ms to let the reply arrive. The bound makes a check that never ends fail after
        // 5000 rounds, at least 5 s, where an open loop would hang.
        for (int i = 0; i < 5000 && control->IsCheckingSwitchPage(); ++i) {
            w.te.Frames(1, kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion leaves only this helper; the calling test records the failure and
        // carries on with its next line.
        ASSERT_FALSE(control->IsCheckingSwitchPage());
    }

    test::TestHttpServer server;
};

TEST_F(ADSControlTest, FirstFrameStartsBothSdksAndRequestsBannerThenInterstitial) {
    AdsWorld w(test::AdsTestSettings(server.Url("/switch")));
    // Passing false leaves the first frame to the test, which lets it see that no mobile ad call
    // is made before that frame.
    ADSControl* control = w.Start(false);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->IsCheckingSwitchPage());  // started at creation
    EXPECT_EQ(ADSControl::switchPageUrl, server.Url("/switch"));
    EXPECT_TRUE(w.Mobile().Calls().empty());
    w.te.Frames(1, kFrame);

    EXPECT_EQ(w.Video().Calls(), std::vector<std::string>{"Initialize 7654321 test=false"});
    // The whole list is compared, so an extra call, a missing one or a changed order fails, not
    // just a wrong argument.
    const std::vector<std::string> expected = {
        "Initialize ca-app-pub-1~2", "CreateBanner ca-app-pub-1/10 320x50 bottom-left", "Banner.LoadAd",
        "CreateInterstitial ca-app-pub-1/20", "Interstitial.LoadAd"};
    EXPECT_EQ(w.Mobile().Calls(), expected);
    w.te.Frames(4, kFrame);
    EXPECT_TRUE(Shown(*w.te, "TestAdOverlay/Banner"));  // visible once loaded, with no show call
    EXPECT_TRUE(ADSControl::interstitial->IsLoaded());
}

TEST_F(ADSControlTest, SurvivesSceneLoads) {
    AdsWorld w(test::AdsTestSettings(server.Url("/switch")));
    ADSControl* control = w.Start();
    // The new scene has no ADSControl of its own. Finding the same pointer afterwards means the
    // first instance was carried over, and the single Initialize means the SDK was not started
    // again.
    w.te.LoadText("MainMenu", R"({"objects": [{"name": "Menu"}]})");
    w.te.Frames(1, kFrame);
    EXPECT_EQ(w.te->FindComponent<ADSControl>(), control);
    EXPECT_EQ(w.Mobile().CountCalls("Initialize"), 1u);
}

TEST_F(ADSControlTest, SceneAppIdComesBeforeTheSetting) {
    AdsWorld w(test::AdsTestSettings(server.Url("/switch")));
    // The settings alone give "ca-app-pub-1~2", as the first test shows, so seeing
    // "ca-app-pub-5~6" here proves that the scene's field won.
    w.Start(true, R"({"objects": [{"name": "ADS", "components": [
        {"type": "ADSControl", "mobileAdsAppId": "ca-app-pub-5~6"}]}]})");
    EXPECT_EQ(w.Mobile().Calls().front(), "Initialize ca-app-pub-5~6");
}

TEST_F(ADSControlTest, AdsRemovedStopsInterstitialsAndVideosButNotBanners) {
    AdsWorld w(test::AdsTestSettings(server.Url("/switch")));
    w.te->Prefs().SetInt("AdsRemoved", 1);
    w.Start();
    w.te.Frames(4, kFrame);
    // Both kinds of ad must be ready at this point; otherwise the zero counts below could come
    // from having nothing to show and would prove nothing about the preference.
    ASSERT_TRUE(w.Video().IsReady());
    ASSERT_TRUE(ADSControl::interstitial->IsLoaded());

    ADSControl::ShowSimpleAd();
    ADSControl::ShowRewardedVideo();
    w.te.Frames(1, kFrame);
    EXPECT_EQ(w.Video().CountCalls("Show"), 0u);
    EXPECT_EQ(w.Mobile().CountCalls("Interstitial.Show"), 0u);
    EXPECT_FALSE(Shown(*w.te, "TestAdOverlay/Page"));

    EXPECT_TRUE(Shown(*w.te, "TestAdOverlay/Banner"));
    ADSControl::ShowAdMobBanner();
    // One banner comes from the start and one from the call above. CountCalls is given just the
    // beginning of the recorded entry, which goes on with the unit, size and position.
    EXPECT_EQ(w.Mobile().CountCalls("CreateBanner"), 2u);
    w.te.Frames(4, kFrame);
    EXPECT_TRUE(ADSControl::banner->IsVisible());
}

enum class Op { SimpleAd, RewardedVideo };
enum class Shows { DefaultVideo, RewardedVideo, Interstitial, Nothing };

// One row of the fallback table: how each ad source answers its requests, which operation is
// called, and the one ad that should appear.
struct FallbackCase {
    const char* name;
    AdsFill videoDefault;
    // Set for the rewarded placement alone, so it can differ from the answer of the default video.
    AdsFill videoRewarded;
    AdsFill mobile;
    Op op;
    Shows shows;
};

// The rows walk down the fallback order. For a rewarded request with Fill, NoFill, Fill, the
// rewarded placement is empty and the default video shows. With NoFill, NoFill, Fill the
// interstitial takes over, and with no fill anywhere nothing shows. Fail rows sit beside the
// NoFill ones because an error must lead to the same fallback as an empty answer.
TEST_F(ADSControlTest, EachFallbackOfTheShowOperations) {
    using enum AdsFill;
    const FallbackCase cases[] = {
        {"simple, all fill", Fill, Fill, Fill, Op::SimpleAd, Shows::DefaultVideo},
        {"simple, no interstitial", Fill, Fill, NoFill, Op::SimpleAd, Shows::DefaultVideo},
        {"simple, rewarded empty", Fill, NoFill, Fill, Op::SimpleAd, Shows::DefaultVideo},
        {"simple, video nofill", NoFill, NoFill, Fill, Op::SimpleAd, Shows::Interstitial},
        {"simple, video fail", Fail, Fail, Fill, Op::SimpleAd, Shows::Interstitial},
        {"simple, nothing fills", NoFill, NoFill, NoFill, Op::SimpleAd, Shows::Nothing},
        {"simple, everything fails", Fail, Fail, Fail, Op::SimpleAd, Shows::Nothing},
        {"rewarded, all fill", Fill, Fill, Fill, Op::RewardedVideo, Shows::RewardedVideo},
        {"rewarded, rewarded nofill", Fill, NoFill, Fill, Op::RewardedVideo, Shows::DefaultVideo},
        {"rewarded, rewarded fail", Fill, Fail, Fill, Op::RewardedVideo, Shows::DefaultVideo},
        {"rewarded, only rewarded", NoFill, Fill, NoFill, Op::RewardedVideo, Shows::RewardedVideo},
        {"rewarded, video nofill", NoFill, NoFill, Fill, Op::RewardedVideo, Shows::Interstitial},
        {"rewarded, video fail", Fail, Fail, Fill, Op::RewardedVideo, Shows::Interstitial},
        {"rewarded, nothing fills", NoFill, NoFill, NoFill, Op::RewardedVideo, Shows::Nothing},
        {"rewarded, everything fails", Fail, Fail, Fail, Op::RewardedVideo, Shows::Nothing},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row starts the call counts at zero and leaves no ad showing from
        // the row before.
        AdsWorld w(test::AdsTestSettings(server.Url("/switch")));
        w.Video().SetFill(c.videoDefault);
        w.Video().SetPlacementFill(VideoAdsSdk::kRewardedPlacement, c.videoRewarded);
        w.Mobile().SetFill(c.mobile);
        w.Start();
        // The requests need frames to finish. Asking too early would test an ad that is still
        // loading, not the fill result of the row.
        w.te.Frames(8, kFrame);

        if (c.op == Op::SimpleAd)
            ADSControl::ShowSimpleAd();
        else
            ADSControl::ShowRewardedVideo();
        w.te.Frames(1, kFrame);

        // All three counts are checked in each row, so showing a second ad besides the expected
        // one fails too.
        EXPECT_EQ(w.Video().CountCalls("Show video"), c.shows == Shows::DefaultVideo ? 1u : 0u);
        EXPECT_EQ(w.Video().CountCalls("Show rewardedVideo"), c.shows == Shows::RewardedVideo ? 1u : 0u);
        EXPECT_EQ(w.Mobile().CountCalls("Interstitial.Show"), c.shows == Shows::Interstitial ? 1u : 0u);
        EXPECT_EQ(w.Video().IsShowing(), c.shows == Shows::DefaultVideo || c.shows == Shows::RewardedVideo);
        EXPECT_EQ(w.Mobile().ShowingInterstitial() != nullptr, c.shows == Shows::Interstitial);
        EXPECT_EQ(Shown(*w.te, "TestAdOverlay/Page"), c.shows != Shows::Nothing);
    }
}

TEST_F(ADSControlTest, ClosingAnInterstitialRestoresTimeAndSoundEvenIfPausedBefore) {
    // Closing sets fixed values and does not put back the earlier ones: a game at time scale 0.0
    // or 0.5 with volume 0.7 ends at 1.0 for both.
    for (double before : {1.0, 0.0, 0.5}) {
        SCOPED_TRACE(before);
        AdsWorld w(test::AdsTestSettings(server.Url("/switch")));
        w.Video().SetFill(AdsFill::NoFill);  // so the simple ad is the interstitial
        w.Start();
        w.te.Frames(4, kFrame);
        AudioSystem* audio = AudioSystem::Of(*w.te);
        ASSERT_NE(audio, nullptr);
        w.te->SetTimeScale(before);
        audio->SetMasterVolume(0.7f);

        ADSControl::ShowSimpleAd();
        w.te.Frames(1, kFrame);
        EXPECT_EQ(w.te->GetTime().timeScale, 0.0);
        EXPECT_EQ(audio->MasterVolume(), 0.0f);
        const double gameTime = w.te->GetTime().time;
        w.te.Frames(24, kFrame);
        EXPECT_EQ(w.te->GetTime().time, gameTime);  // the game stands still behind the ad

        ASSERT_TRUE(TapButton(*w.te, "TestAdOverlay/Close"));
        w.te.Frames(1, kFrame);
        EXPECT_EQ(w.te->GetTime().timeScale, 1.0);
        EXPECT_EQ(audio->MasterVolume(), 1.0f);
        // A new interstitial is requested on close, and loads for the next time.
        EXPECT_EQ(w.Mobile().CountCalls("CreateInterstitial"), 2u);
        // The closed interstitial is destroyed once, while its replacement, the second one
        // created, stays for the next show.
        EXPECT_EQ(w.Mobile().CountCalls("Interstitial.Destroy"), 1u);
        w.te.Frames(4, kFrame);
        EXPECT_TRUE(ADSControl::interstitial->IsLoaded());
        ADSControl::ShowSimpleAd();
        EXPECT_EQ(w.Mobile().CountCalls("Interstitial.Show"), 2u);
    }
}

TEST_F(ADSControlTest, SwitchedOffGatesOnlyTheBannerRequest) {
    AdsWorld w(test::AdsTestSettings(server.Url("/switch")));
    ADSControl* control = w.Start();
    // The page check is finished first, so it is no longer running when the flag is set by hand
    // below.
    FinishSwitchCheck(w, control);
    w.te.Frames(4, kFrame);
    ADSControl::adsSwitchedOff = true;

    ADSControl::ShowAdMobBanner();
    // Still the one from the start: with the flag set, the call neither creates a banner nor
    // destroys the present one.
    EXPECT_EQ(w.Mobile().CountCalls("CreateBanner"), 1u);
    EXPECT_EQ(w.Mobile().CountCalls("Banner.Destroy"), 0u);
    EXPECT_TRUE(Shown(*w.te, "TestAdOverlay/Banner"));  // the start-up banner stays

    ADSControl::ShowSimpleAd();  // the callers test the switch before asking; this does not
    EXPECT_EQ(w.Video().CountCalls("Show video"), 1u);

    ADSControl::BannerHide();
    EXPECT_FALSE(Shown(*w.te, "TestAdOverlay/Banner"));
    EXPECT_EQ(w.Mobile().CountCalls("Banner.Hide"), 1u);
    EXPECT_EQ(w.Mobile().CountCalls("Banner.Destroy"), 0u);  // hidden, not destroyed
}

TEST_F(ADSControlTest, ShowAdMobBannerReplacesTheBanner) {
    AdsWorld w(test::AdsTestSettings(server.Url("/switch")));
    w.Start();
    w.te.Frames(4, kFrame);
    // Hiding the old banner first shows that the hidden state is not passed on, since the
    // replacement becomes visible once loaded.
    ADSControl::BannerHide();
    // This copy keeps the old view alive after the class-wide pointer moves on, so it can still be
    // asked whether it was destroyed, and its address cannot be reused by the new banner.
    auto first = ADSControl::banner;
    ADSControl::ShowAdMobBanner();
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_NE(ADSControl::banner, first);
    EXPECT_FALSE(Shown(*w.te, "TestAdOverlay/Banner"));  // until the new one has loaded
    w.te.Frames(4, kFrame);
    EXPECT_TRUE(Shown(*w.te, "TestAdOverlay/Banner"));
}

TEST_F(ADSControlTest, ClassWideOperationsWithoutAnInstanceDoNothing) {
    // Start is not called, so there is no instance. The frames after the calls would bring out
    // work that had merely been put off.
    AdsWorld w(test::AdsTestSettings(server.Url("/switch")));
    ADSControl::ShowAdMobBanner();
    ADSControl::BannerHide();
    ADSControl::ShowSimpleAd();
    ADSControl::ShowRewardedVideo();
    w.te.Frames(8, kFrame);
    EXPECT_TRUE(w.Mobile().Calls().empty());
    EXPECT_TRUE(w.Video().Calls().empty());
}

TEST_F(ADSControlTest, AfterTheInstanceIsGoneOnlyBannerHideStillActs) {
    AdsWorld w(test::AdsTestSettings(server.Url("/switch")));
    // Without video fill a simple ad would go to the interstitial, so a zero Interstitial.Show
    // count below really means that the call did nothing.
    w.Video().SetFill(AdsFill::NoFill);
    ADSControl* control = w.Start();
    w.te.Frames(4, kFrame);
    w.te->Destroy(&control->Object());
    // The object is gone after this frame, so control must not be used from here on.
    w.te.Frames(1, kFrame);
    ASSERT_EQ(w.te->FindComponent<ADSControl>(), nullptr);

    ADSControl::ShowAdMobBanner();
    ADSControl::ShowSimpleAd();
    EXPECT_EQ(w.Mobile().CountCalls("CreateBanner"), 1u);
    EXPECT_EQ(w.Mobile().CountCalls("Interstitial.Show"), 0u);
    ADSControl::BannerHide();
    EXPECT_FALSE(Shown(*w.te, "TestAdOverlay/Banner"));
}

TEST_F(ADSControlTest, ABannerOfAnEndedEngineIsHarmless) {
    std::shared_ptr<BannerView> stale;
    {
        // The engine and its ad SDK end with this block, while the shared pointer outside keeps
        // the banner view itself alive.
        test::TestEngine te(test::WithSystems());
        stale = AdsSystem::Of(*te)->MobileAds().CreateBanner("ca-app-pub-1/1", AdSize::Banner(),
                                                             AdPosition::BottomLeft);
    }
    ADSControl::banner = stale;
    ADSControl::BannerHide();
    ADSControl::ShowAdMobBanner();
    EXPECT_FALSE(stale->IsHidden());  // its SDK is gone: the call reached nothing
    // The pointer is class-wide and would otherwise hand the stale banner to whichever test runs
    // next in this process.
    ADSControl::banner.reset();
}

TEST_F(ADSControlTest, FieldsAndOperationsAreRegistered) {
    AdsWorld w(test::AdsTestSettings(server.Url("/switch")));
    ADSControl* control = w.Start();
    const TypeInfo* type = w.te->Types().Find("ADSControl");
    ASSERT_NE(type, nullptr);
    for (const char* field : {"mobileAdsAppId", "switchPageUrl", "adsSwitchedOff"})
        EXPECT_NE(type->FindField(field), nullptr) << field;
    for (const char* method : {"ShowAdMobBanner", "BannerHide", "ShowSimpleAd", "ShowRewardedVideo",
                               "AdMobStart", "HandleOnAdOpened", "HandleOnAdClosed"})
        EXPECT_NE(type->FindMethod(method), nullptr) << method;

    // Through the registry, as automation reaches them.
    FieldContext ctx;
    ctx.engine = &*w.te;
    std::string err;
    ASSERT_TRUE(type->FindField("adsSwitchedOff")->set(*control, Json(true), ctx, err)) << err;
    EXPECT_TRUE(ADSControl::adsSwitchedOff);
    EXPECT_EQ(type->FindField("adsSwitchedOff")->get(*control), Json(true));
    // The flag has to be cleared before the invoke below, because a set switch blocks the banner
    // request and the count would stay at 1.
    ADSControl::adsSwitchedOff = false;
    Json result;
    ASSERT_TRUE(type->FindMethod("ShowAdMobBanner")->invoke(*control, Json::array(), ctx, result, err))
        << err;
    EXPECT_EQ(w.Mobile().CountCalls("CreateBanner"), 2u);
    // Invoked directly with no ad on screen, so the stopped time comes from the handler itself.
    ASSERT_TRUE(type->FindMethod("HandleOnAdOpened")->invoke(*control, Json::array(), ctx, result, err))
        << err;
    EXPECT_EQ(w.te->GetTime().timeScale, 0.0);
}

}  // namespace
}  // namespace hh
