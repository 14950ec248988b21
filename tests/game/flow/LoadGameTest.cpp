// The loading scene, on the game's own scene file: one random hint, the music
// at the stored volume, a bar filling in random steps, and at the end the
// level chosen in the menu.
#include "game/flow/LoadGame.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "game/flow/FlowFixture.h"

namespace hh::test {
namespace {

class LoadGameTest : public FlowFixture {
protected:
    explicit LoadGameTest(uint64_t seed = 1) : FlowFixture(seed) {
        for (int level = 1; level <= 15; ++level) AddEmpty(std::to_string(level));
    }

    struct Visit {
        std::vector<float> fills;       // the bar after each step, as the player saw it
        std::vector<double> stepTimes;  // game seconds since the scene loaded
        std::vector<size_t> asksAfter;  // interstitials asked for so far, after each step
        std::string endScene;
        size_t asksAtEnd = 0;
        double seconds = 0.0;
    };
    // Plays the loading scene to its end at 60 frames a second.
    Visit PlayLoading() {
        LoadShipped("Loading");
        Visit v;
        Image* bar = Get<Image>("Canvas/Screen/Bar/Fill");
        float last = bar->fillAmount;
        EXPECT_EQ(last, 0.0f);
        const double start = te->GetTime().time;
        for (int frame = 0; frame < 60 * 30 && Scene() == "Loading"; ++frame) {
            te.Frames(1);
            v.seconds = te->GetTime().time - start;
            if (Scene() != "Loading") break;
            if (bar->fillAmount != last) {
                last = bar->fillAmount;
                v.fills.push_back(last);
                v.stepTimes.push_back(te->GetTime().TimeSinceSceneLoad());
                v.asksAfter.push_back(InterstitialAsks());
            }
        }
        v.endScene = Scene();
        v.asksAtEnd = InterstitialAsks();
        return v;
    }
};

TEST_F(LoadGameTest, EndsByLoadingTheChosenLevel) {
    for (int level : {1, 4, 15}) {
        SCOPED_TRACE(level);
        MainMenuScript::selectedLevel = level;
        EXPECT_EQ(PlayLoading().endScene, std::to_string(level));
    }
}

TEST_F(LoadGameTest, ShowsExactlyOneHintTheOneItDrew) {
    LoadShipped("Loading");
    LoadGame* loader = Get<LoadGame>("Loader");
    const size_t hints = loader->hints.size();
    ASSERT_GE(hints, 2u);
    std::vector<bool> seen(hints, false);
    for (int i = 0; i < 60; ++i) {
        loader->ShowHint();
        int shown = 0;
        for (size_t h = 0; h < hints; ++h) shown += loader->hints[h]->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        ASSERT_GE(loader->hintIndex, 0);
        ASSERT_LT(loader->hintIndex, static_cast<int>(hints));
        EXPECT_TRUE(loader->hints[static_cast<size_t>(loader->hintIndex)]->ActiveSelf());
        seen[static_cast<size_t>(loader->hintIndex)] = true;
    }
    EXPECT_EQ(seen, std::vector<bool>(hints, true)) << "every hint can be drawn";
}

TEST_F(LoadGameTest, TheMusicPlaysAtTheStoredMusicVolume) {
    Prefs().SetFloat("MusicVolume", 0.35f);
    LoadShipped("Loading");
    AudioSource* music = Get<AudioSource>("Loader");
    EXPECT_FLOAT_EQ(music->volume, 0.35f);
    te.Frames(1);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->clip.name, "loading_music");
    EXPECT_FALSE(Get<LoadGame>("Loader")->commercialShown);
}

TEST_F(LoadGameTest, ALoadingSceneWithoutHintsOrBarStillLoadsTheLevel) {
    MainMenuScript::selectedLevel = 9;
    Load("Loading", R"({"objects": [{"name": "Loader", "components": [{"type": "LoadGame"}]}]})");
    te.Run(25.0);
    EXPECT_EQ(Scene(), "9");
}

// The bar's steps under several random sequences: each wait 0.9..2.9 s, each
// step 0.15..0.22, five to seven steps in all (the last one is not seen: the
// level replaces the scene in that frame).
class LoadGameSeedTest : public LoadGameTest, public ::testing::WithParamInterface<uint64_t> {
protected:
    LoadGameSeedTest() : LoadGameTest(GetParam()) {}
};

TEST_P(LoadGameSeedTest, TheBarFillsInRandomStepsThenTheLevelLoads) {
    MainMenuScript::selectedLevel = 3;
    Visit v = PlayLoading();
    EXPECT_EQ(v.endScene, "3");
    ASSERT_GE(v.fills.size(), 4u);
    ASSERT_LE(v.fills.size(), 6u);
    const double frame = 1.0 / 60.0;
    double previousTime = 0.0;
    float previousFill = 0.0f;
    for (size_t i = 0; i < v.fills.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(v.fills[i] - previousFill, 0.15f - 1e-5f);
        EXPECT_LE(v.fills[i] - previousFill, 0.22f + 1e-5f);
        EXPECT_LT(v.fills[i], 0.99f);
        double wait = v.stepTimes[i] - previousTime;
        EXPECT_GE(wait, 0.9 - 1e-6);
        EXPECT_LE(wait, 2.9 + 2 * frame);
        previousTime = v.stepTimes[i];
        previousFill = v.fills[i];
    }
    EXPECT_GE(v.seconds, 4.5);
    EXPECT_LE(v.seconds, 20.3 + 7 * 2 * frame);
    // The one unseen step brought the bar to 0.99 or more.
    EXPECT_GE(previousFill + 0.22f, 0.99f);
}

TEST_P(LoadGameSeedTest, PausedTimeHoldsTheBar) {
    MainMenuScript::selectedLevel = 2;
    LoadShipped("Loading");
    te->SetTimeScale(0.0);
    te.Run(60.0);
    EXPECT_EQ(Scene(), "Loading");
    EXPECT_EQ(Get<Image>("Canvas/Screen/Bar/Fill")->fillAmount, 0.0f);
}

TEST_P(LoadGameSeedTest, OneInterstitialOnTheFirstStepTo0Point6AndTheBannerAroundTheVisit) {
    StartAds();
    MainMenuScript::selectedLevel = 5;
    size_t banners = BannerRequests();
    size_t hides = BannerHides();
    size_t before = InterstitialAsks();
    Visit v = PlayLoading();
    EXPECT_EQ(BannerRequests(), banners + 1) << "a banner on creation";
    EXPECT_EQ(BannerHides(), hides + 1) << "hidden at the end";
    EXPECT_EQ(v.endScene, "5");
    for (size_t i = 0; i < v.fills.size(); ++i) {
        SCOPED_TRACE(i);
        bool firstPast = v.fills[i] >= 0.6f && (i == 0 || v.fills[i - 1] < 0.6f);
        bool past = v.fills[i] >= 0.6f;
        EXPECT_EQ(v.asksAfter[i], before + (past ? 1 : 0)) << (firstPast ? "the step that passed 0.6" : "");
    }
    EXPECT_EQ(v.asksAtEnd, before + 1) << "one interstitial per visit";
}

TEST_P(LoadGameSeedTest, SwitchedOffAdvertisingAsksForNoInterstitial) {
    StartAds();
    SwitchAdsOff();
    MainMenuScript::selectedLevel = 5;
    size_t banners = BannerRequests();
    size_t hides = BannerHides();
    size_t before = InterstitialAsks();
    Visit v = PlayLoading();
    EXPECT_EQ(v.endScene, "5");
    EXPECT_EQ(v.asksAtEnd, before);
    // The banner is asked for on creation, but the switch holds new banners back;
    // the one from start-up is still hidden at the end.
    EXPECT_EQ(BannerRequests(), banners);
    EXPECT_EQ(BannerHides(), hides + 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LoadGameSeedTest, ::testing::Values(1u, 2u, 3u, 17u, 99u, 12345u));

}  // namespace
}  // namespace hh::test
