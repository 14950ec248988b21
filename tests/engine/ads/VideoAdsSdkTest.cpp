#include "engine/ads/VideoAdsSdk.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/ads/AdsSystem.h"
#include "engine/core/Log.h"
#include "tests/engine/ads/AdsTestFixture.h"

namespace hh {
namespace {

using test::kAdFrame;
using test::Shown;
using test::TapButton;

class VideoAdsSdkTest : public ::testing::Test {
protected:
    VideoAdsSdkTest() : te(test::WithSystems()) {
        te.LoadText("Empty", R"({"objects": []})");
        ads = AdsSystem::Of(*te);
    }
    VideoAdsSdk& Sdk() { return ads->VideoAds(); }
    // Declared before te and so destroyed after it: a handler still held by the engine during
    // teardown would find this list alive.
    std::vector<ShowResult> results;
    VideoAdsSdk::ResultHandler Record() {
        return [this](ShowResult r) { results.push_back(r); };
    }

    test::TestEngine te;
    AdsSystem* ads = nullptr;
};

TEST_F(VideoAdsSdkTest, PlacementsBecomeReadyAfterInitialising) {
    EXPECT_FALSE(Sdk().IsReady());
    te.Frames(8, kAdFrame);
    EXPECT_FALSE(Sdk().IsReady());  // nothing loads before Initialize
    Sdk().Initialize("1234567", false);
    // The load takes 0.5 s counted from Initialize: three frames give 0.375 s and the fourth
    // completes it.
    te.Frames(3, kAdFrame);
    EXPECT_FALSE(Sdk().IsReady());
    te.Frames(1, kAdFrame);
    // Without a name the question is about the default placement, the one that a plain Show
    // records as "video".
    EXPECT_TRUE(Sdk().IsReady());
    EXPECT_TRUE(Sdk().IsReady("video"));
    EXPECT_TRUE(Sdk().IsReady("rewardedVideo"));
    EXPECT_FALSE(Sdk().IsReady("noSuchPlacement"));
    EXPECT_EQ(Sdk().GameId(), "1234567");
    EXPECT_FALSE(Sdk().TestMode());
}

TEST_F(VideoAdsSdkTest, FillSettingDecidesReadiness) {
    struct Case {
        AdsFill fill;
        bool ready;
        bool warned;
    };
    for (const Case& c : {Case{AdsFill::Fill, true, false}, Case{AdsFill::NoFill, false, false},
                          Case{AdsFill::Fail, false, true}}) {
        SCOPED_TRACE(AdsFillName(c.fill));
        test::TestEngine engine(test::WithSystems());
        VideoAdsSdk& sdk = AdsSystem::Of(*engine)->VideoAds();
        sdk.SetFill(c.fill);
        // Throws away lines logged earlier, so that only this case's warnings are searched below.
        Log::TakeLines();
        sdk.Initialize("1234567", false);
        engine.Run(30.0, kAdFrame);
        // NoFill and Fail both leave the placement not ready; only Fail writes a warning, so an
        // endless wait is silent.
        EXPECT_EQ(sdk.IsReady(), c.ready);
        EXPECT_EQ(sdk.IsReady("rewardedVideo"), c.ready);
        bool warned = false;
        for (const std::string& line : Log::TakeLines())
            warned |= line.find("failed to load") != std::string::npos;
        EXPECT_EQ(warned, c.warned);
    }
}

TEST_F(VideoAdsSdkTest, APlacementCanBeEmptyWhileTheOtherFills) {
    Sdk().SetPlacementFill("rewardedVideo", AdsFill::NoFill);
    Sdk().Initialize("1234567", false);
    te.Frames(4, kAdFrame);
    EXPECT_TRUE(Sdk().IsReady());
    EXPECT_FALSE(Sdk().IsReady("rewardedVideo"));
}

TEST_F(VideoAdsSdkTest, ShowingWhenNotReadyFailsInTheNextFrame) {
    Sdk().Show("rewardedVideo", Record());
    // Even an immediate failure is not reported from inside Show, so a caller can finish its own
    // work before the handler runs.
    EXPECT_TRUE(results.empty());
    te.Frames(1, kAdFrame);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
    EXPECT_FALSE(Shown(*te, "TestAdOverlay/Page"));
    EXPECT_EQ(Sdk().Calls().back(), "Show rewardedVideo (not ready)");
}

// At 1/8 s a frame, 24 frames are 3 s and 39 are 4.875 s, both short of the video's end. 40 frames
// are exactly 5 s and already count as finished, as do 80 frames or 10 s.
TEST_F(VideoAdsSdkTest, ResultDependsOnHowLongThePageWasWatched) {
    struct Case {
        int framesBeforeClose;  // of 1/8 s
        ShowResult result;
    };
    // The close button appears at 3 s; the video lasts 5 s.
    for (const Case& c : {Case{24, ShowResult::Skipped}, Case{39, ShowResult::Skipped},
                          Case{40, ShowResult::Finished}, Case{80, ShowResult::Finished}}) {
        SCOPED_TRACE(c.framesBeforeClose);
        test::TestEngine engine(test::WithSystems());
        VideoAdsSdk& sdk = AdsSystem::Of(*engine)->VideoAds();
        std::vector<ShowResult> got;
        sdk.Initialize("1234567", false);
        engine.Frames(4, kAdFrame);
        sdk.Show("rewardedVideo", [&](ShowResult r) { got.push_back(r); });
        EXPECT_TRUE(sdk.IsShowing());
        EXPECT_FALSE(sdk.IsReady());  // nothing else shows meanwhile
        engine.Frames(c.framesBeforeClose, kAdFrame);
        ASSERT_TRUE(TapButton(*engine, "TestAdOverlay/Close"));
        EXPECT_TRUE(got.empty());
        engine.Frames(1, kAdFrame);
        EXPECT_EQ(got, std::vector<ShowResult>{c.result});
    }
}

TEST_F(VideoAdsSdkTest, AShownPlacementLoadsAgainAfterClosing) {
    Sdk().Initialize("1234567", false);
    te.Frames(4, kAdFrame);
    Sdk().Show();
    te.Frames(24, kAdFrame);
    ASSERT_TRUE(TapButton(*te, "TestAdOverlay/Close"));
    te.Frames(1, kAdFrame);
    // Only the placement just shown is used up. It needs another 0.5 s to load, while the other
    // one stays ready.
    EXPECT_FALSE(Sdk().IsReady());
    EXPECT_TRUE(Sdk().IsReady("rewardedVideo"));
    te.Frames(4, kAdFrame);
    EXPECT_TRUE(Sdk().IsReady());
    // The automatic reload is not a call by the game and so does not appear in the record.
    EXPECT_EQ(Sdk().Calls(), (std::vector<std::string>{"Initialize 1234567 test=false", "Show video"}));
}

TEST_F(VideoAdsSdkTest, AHandlerMayShowTheNextVideo) {
    Sdk().Initialize("1234567", false);
    te.Frames(4, kAdFrame);
    // The first ad must be fully put away before its handler runs, or the show started in here
    // would be turned down.
    Sdk().Show("rewardedVideo", [this](ShowResult r) {
        results.push_back(r);
        Sdk().Show("video", Record());
    });
    te.Frames(40, kAdFrame);
    ASSERT_TRUE(TapButton(*te, "TestAdOverlay/Close"));
    // This frame delivers the first result, and its handler opens the second video within the same
    // frame.
    te.Frames(1, kAdFrame);
    EXPECT_TRUE(Sdk().IsShowing());
    te.Frames(40, kAdFrame);
    ASSERT_TRUE(TapButton(*te, "TestAdOverlay/Close"));
    te.Frames(1, kAdFrame);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Finished, ShowResult::Finished}));
}

}  // namespace
}  // namespace hh
