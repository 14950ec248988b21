// The logo scene: it waits for the application's 180th frame, whatever the
// frame time, then loads the main menu.
#include "game/flow/Logo.h"

#include "game/flow/FlowFixture.h"

namespace hh::test {
namespace {

// Runs a scene holding just the logo component and checks on which frame the menu replaces it. The
// count belongs to the engine, not to the scene, so frames run before the logo loads count too.
// The last test uses the shipped scenes instead and also checks the advertising object that
// survives the switch.
const char* kLogo = R"({"objects": [{"name": "Logo", "components": [{"type": "Logo"}]}]})";

class LogoTest : public FlowFixture {
protected:
    LogoTest() { AddEmpty("MainMenu"); }
};

TEST_F(LogoTest, LoadsTheMenuInTheAppsFrame180) {
    // 179 frames last about 3 s at the first step and 89.5 s at the second, so a timer in seconds
    // could not pass both.
    for (double dt : {1.0 / 60.0, 0.5}) {
        SCOPED_TRACE(dt);
        // A new engine for each step, because the frame count of a used one would carry over; it
        // needs its own types and menu scene.
        TestEngine fresh(FlowEngineOptions());
        RegisterGameTypes(fresh->Types());
        fresh->Scenes().AddSceneText("MainMenu", R"({"objects": []})");
        fresh.LoadText("Logo", kLogo);
        fresh.Frames(179, dt);
        EXPECT_EQ(fresh->ActiveSceneName(), "Logo");
        fresh.Frames(1, dt);
        EXPECT_EQ(fresh->ActiveSceneName(), "MainMenu");
    }
}

TEST_F(LogoTest, AnAppPastFrame180LoadsTheMenuOnTheLogosFirstFrame) {
    Load("Before", R"({"objects": []})");
    te.Frames(200);
    Load("Logo", kLogo);
    te.Frames(1);
    EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(LogoTest, APausedGameStillCountsFrames) {
    Load("Logo", kLogo);
    te->SetTimeScale(0.0);
    te.Frames(180);
    EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(LogoTest, TheGamesLogoSceneStartsTheAdsAndReachesTheMenu) {
    AddShipped("MainMenu");
    LoadShipped("Logo");
    te.Frames(180);
    EXPECT_EQ(Scene(), "MainMenu");
    SceneObject* ads = te->FindByName("Ads");
    ASSERT_NE(ads, nullptr) << "the advertising controller outlives the logo";
    EXPECT_TRUE(ads->IsPersistent());
    EXPECT_TRUE(Ads().MobileAds().IsInitialized());
    EXPECT_NE(te->FindComponent<MainMenuScript>(), nullptr);
}

}  // namespace
}  // namespace hh::test
