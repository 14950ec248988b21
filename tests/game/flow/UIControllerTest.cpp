// The in-level interface on the test level: what the first frame prepares,
// the pause windows, restart, exit and continue, the store link, and the ads
// asked for at each of those points and on the periodic timer.
#include "game/flow/UIController.h"

#include "engine/platform/SettingsSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/flow/FlowFixture.h"
#include "game/player/FirstPersonController.h"

namespace hh::test {
namespace {

const std::string kOptions = "Canvas/OptionsWindow/";

// Test scenes and ads come from FlowFixture; the helpers below look everything up by path in
// whatever scene is running at the time of the call.
class UIControllerTest : public FlowFixture {
protected:
    UIControllerTest() {
        // Leaving a level loads one of these two by name, so both must exist before any test exits
        // or continues.
        AddEmpty("MainMenu");
        AddEmpty("Loading");
    }
    /// Starts the game's ads, then plays the test level under a level's name for one frame.
    void PlayLevel(const std::string& name = "7") {
        StartAds();
        Load(name, TestLevelText());
        // The controller does its set-up in the first frame, so without this one the windows would
        // still show and its references would be unset.
        te.Frames(1);
    }
    // Fetched anew on each call, because a reload replaces the canvas and a kept pointer would
    // outlive its object.
    UIController* Ui() { return Get<UIController>("Canvas"); }
    double TimeScale() { return te->GetTime().timeScale; }
};

TEST_F(UIControllerTest, TheFirstFrameHidesTheWindowsAndActionButtons) {
    PlayLevel();
    for (const char* hidden :
         {"OptionsWindow", "TasksWindow", "HelpWindow", "LeaveHidingButton", "HideButton", "EatButton",
          "GameOverPanel", "LevelCompletePanel", "DoorButton", "PickupNotice", "KeyIcon", "LockButton",
          "PickButton", "ActivateButton", "DeactivateButton"})
        EXPECT_FALSE(Shown(std::string("Canvas/") + hidden)) << hidden;
    for (const char* shown : {"MoveStick", "JumpButton", "StartNotice", "TasksButton", "OptionsButton"})
        EXPECT_TRUE(Shown(std::string("Canvas/") + shown)) << shown;
    EXPECT_EQ(Get<Text>("Canvas/FoodCount")->text, "0");
    EXPECT_EQ(Ui()->player.Get(), Get<FirstPersonController>("Player"));
    EXPECT_EQ(Ui()->controlTypeScript.Get(), Get<ControlTypeScript>("Canvas"));
}

// Two crates must exist afterwards: the template in the level and the copy made by the controller.
TEST_F(UIControllerTest, ACopyOfTheTemplateStandsAtTheSpawnPointWithNoParent) {
    PlayLevel();
    std::vector<SceneObject*> crates = te->FindAllByName("Crate");
    ASSERT_EQ(crates.size(), 2u);
    // The order of the search result is not relied on: the crate that the plain path resolves to
    // counts as the template, the other one as the copy.
    SceneObject* copy = crates[0] == te->FindPath("Crate") ? crates[1] : crates[0];
    EXPECT_EQ(copy->Parent(), nullptr);
    SceneObject* spawn = Obj("SpawnPoint");
    EXPECT_NEAR(glm::distance(copy->Position(), spawn->Position()), 0.0f, 1e-5f);
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1;
    // only its size matters.
    EXPECT_NEAR(std::abs(glm::dot(copy->Rotation(), spawn->Rotation())), 1.0f, 1e-5f);
}

TEST_F(UIControllerTest, TheStartNoticeGoesAfterSixSecondsOfPlay) {
    PlayLevel();
    // A Ref turns false once its object is destroyed, which lets the test watch the notice
    // disappear without holding a dangling pointer.
    Ref<SceneObject> notice(Obj("Canvas/StartNotice"));
    te.Run(3.0);
    te->SetTimeScale(0.0);  // a window open: game time stands still
    te.Run(10.0);
    EXPECT_TRUE(notice);
    te->SetTimeScale(1.0);
    // Play time is now 3.0 + 2.8 = 5.8 s, just short of six; the ten paused seconds add nothing.
    // The next 0.3 s bring it to 6.1.
    te.Run(2.8);
    EXPECT_TRUE(notice);
    te.Run(0.3);
    EXPECT_FALSE(notice);
}

TEST_F(UIControllerTest, TheTasksAndHelpWindowsPauseAndResume) {
    PlayLevel();
    struct Case {
        const char* window;
        void (UIController::*open)();
        void (UIController::*close)();
    } cases[] = {{"TasksWindow", &UIController::OpenCurrentTasksWindow, &UIController::CloseTasks},
                 {"HelpWindow", &UIController::OpenHelpWindow, &UIController::CloseHelpWindow}};
    // Both windows follow one contract: opening stops time and asks for no ad, closing restores
    // time and asks for exactly one interstitial.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        size_t asks = InterstitialAsks();
        (Ui()->*c.open)();
        EXPECT_TRUE(Shown(std::string("Canvas/") + c.window));
        EXPECT_EQ(TimeScale(), 0.0);
        EXPECT_EQ(InterstitialAsks(), asks);
        (Ui()->*c.close)();
        EXPECT_FALSE(Shown(std::string("Canvas/") + c.window));
        EXPECT_EQ(TimeScale(), 1.0);
        EXPECT_EQ(InterstitialAsks(), asks + 1);
    }
}

// Pauses are not counted per window. Closing help sets the time scale straight to 1, although the
// tasks window is still on screen.
TEST_F(UIControllerTest, EachCloseResumesEvenWithAnotherWindowOpen) {
    PlayLevel();
    Ui()->OpenCurrentTasksWindow();
    Ui()->OpenHelpWindow();
    Ui()->CloseHelpWindow();
    EXPECT_TRUE(Shown("Canvas/TasksWindow"));
    EXPECT_EQ(TimeScale(), 1.0);
}

TEST_F(UIControllerTest, TheOptionsWindowKeepsTheStoredSettingsUntilTheSlidersMove) {
    // Three different values, stored before the level loads, so that a mix-up between the settings
    // would show.
    Prefs().SetFloat("Sensitivity", 7.5f);
    Prefs().SetFloat("Volume", 0.4f);
    Prefs().SetFloat("MusicVolume", 0.6f);
    PlayLevel();
    size_t banners = BannerRequests();
    size_t hides = BannerHides();
    size_t asks = InterstitialAsks();
    Ui()->OpenOptionsWindow();
    EXPECT_TRUE(Shown("Canvas/OptionsWindow"));
    EXPECT_EQ(TimeScale(), 0.0);
    // The banner belongs to the open window: opening requests it, closing hides it. The
    // interstitial is asked for on closing only.
    EXPECT_EQ(BannerRequests(), banners + 1);
    EXPECT_EQ(InterstitialAsks(), asks);
    // Placing the sliders while opening must not write back to the store, or a player would lose
    // settings just by looking at them.
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Sensitivity"), 7.5f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Volume"), 0.4f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("MusicVolume"), 0.6f);

    // Only two of the three sliders move; Volume stays put, and its 0.4 must survive the close.
    Get<Slider>(kOptions + "Sensitivity")->SetValue(20.0f);
    Get<Slider>(kOptions + "MusicVolume")->SetValue(0.1f);
    Ui()->CloseOptionsWindow();
    EXPECT_FALSE(Shown("Canvas/OptionsWindow"));
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_EQ(BannerHides(), hides + 1);
    EXPECT_EQ(InterstitialAsks(), asks + 1);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Sensitivity"), 20.0f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("MusicVolume"), 0.1f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Volume"), 0.4f);
}

TEST_F(UIControllerTest, TheOptionsWindowRefreshesTheControlTypeButtons) {
    PlayLevel();
    te.Run(3.0);
    // Written straight to the store, so the running level learns of it only when the options
    // window reads it on opening.
    Prefs().SetInt("ContrType", 1);  // as if chosen in the main menu meanwhile
    Ui()->OpenOptionsWindow();
    EXPECT_TRUE(Obj(kOptions + "Joystick/Sign")->ActiveSelf());
    EXPECT_FALSE(Obj(kOptions + "Swipe/Sign")->ActiveSelf());
    EXPECT_EQ(ControlTypeScript::controlType, 1);
    // The signs change at once, but the switch of the controls runs on game time: five paused
    // seconds leave the swipe controls up, and 2.4 s of play after closing are enough.
    te.Run(5.0);  // paused: the controls have not switched yet
    EXPECT_TRUE(Shown("Canvas/SwipeControls"));
    Ui()->CloseOptionsWindow();
    te.Run(2.4);
    EXPECT_FALSE(Shown("Canvas/SwipeControls"));
    EXPECT_TRUE(Shown("Canvas/JoystickControls"));
}

// One row: the level played, the scene expected after continuing, and the value selectedLevel must
// then hold. Level 7 gives Loading with 8; level 15 has no successor and gives MainMenu with 0.
struct ContinueCase {
    const char* level;
    const char* next;
    int selected;
};

class UIControllerContinueTest : public UIControllerTest,
                                 public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(UIControllerContinueTest, ContinueGoesToTheNextLevelThroughLoadingOrToTheMenuAfterTheLast) {
    const ContinueCase& c = GetParam();
    PlayLevel(c.level);
    size_t asks = InterstitialAsks();
    // Stopped on purpose, so that the check below proves that ContinueGame itself restores the
    // speed.
    te->SetTimeScale(0.0);
    Ui()->ContinueGame();
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_EQ(MainMenuScript::selectedLevel, c.selected);
    // An absolute count: neither starting the ads nor the first frame may ask for a rewarded
    // video.
    EXPECT_EQ(RewardedAsks(), 1u);
    EXPECT_EQ(InterstitialAsks(), asks);
    // The scene changes at the end of a frame, so the new name can be seen only after this one.
    te.Frames(1);
    EXPECT_EQ(Scene(), c.next);
}

INSTANTIATE_TEST_SUITE_P(Levels, UIControllerContinueTest,
                         ::testing::Values(ContinueCase{"7", "Loading", 8}, ContinueCase{"1", "Loading", 2},
                                           ContinueCase{"14", "Loading", 15},
                                           ContinueCase{"15", "MainMenu", 0}));

TEST_F(UIControllerTest, RestartReloadsTheLevelByItsPlaceWithNormalSpeed) {
    PlayLevel("7");
    // The scene is called "7" before and after, so the name cannot prove a reload; the old
    // player's Ref going empty does.
    Ref<SceneObject> oldPlayer(Obj("Player"));
    te->SetTimeScale(0.0);
    size_t asks = InterstitialAsks();
    Ui()->RestartGame();
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_EQ(InterstitialAsks(), asks + 1);
    te.Frames(1);
    EXPECT_EQ(Scene(), "7");
    EXPECT_FALSE(oldPlayer) << "a new copy of the level";
    EXPECT_NE(te->FindByName("Player"), nullptr);
}

TEST_F(UIControllerTest, ALevelOutsideTheSceneListRestartsByName) {
    // This name is not one of the numbered levels, so the restart has to find the scene by name
    // instead of by place.
    PlayLevel("TestHouse");
    Ref<SceneObject> oldPlayer(Obj("Player"));
    Ui()->RestartGame();
    te.Frames(1);
    EXPECT_EQ(Scene(), "TestHouse");
    EXPECT_FALSE(oldPlayer);
}

TEST_F(UIControllerTest, ExitGoesToTheMenuWithNormalSpeed) {
    PlayLevel();
    te->SetTimeScale(0.0);
    size_t asks = InterstitialAsks();
    Ui()->ExitToMenu();
    // Checked before the next frame, while the level is still running: the speed is restored by
    // ExitToMenu, not by the menu's loading.
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_EQ(InterstitialAsks(), asks + 1);
    te.Frames(1);
    EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(UIControllerTest, WithAdvertisingSwitchedOffOnlyTheRewardedVideoIsAskedFor) {
    StartAds();
    // PlayLevel cannot be used here, because the switch has to fall between starting the ads and
    // loading the level.
    SwitchAdsOff();
    Load("7", TestLevelText());
    te.Frames(1);
    // Taken after the first frame; every window, the periodic timer and the restart must leave
    // this number unchanged.
    size_t asks = InterstitialAsks();
    Ui()->OpenCurrentTasksWindow();
    Ui()->CloseTasks();
    Ui()->OpenHelpWindow();
    Ui()->CloseHelpWindow();
    Ui()->OpenOptionsWindow();
    Ui()->CloseOptionsWindow();
    Ui()->Show();
    te.Run(130.0, 0.1);  // past the first periodic one
    EXPECT_EQ(InterstitialAsks(), asks);
    size_t rewarded = RewardedAsks();
    Ui()->ContinueGame();
    EXPECT_EQ(RewardedAsks(), rewarded + 1);
    te.Frames(1);
    // ContinueGame has left the level, so it is loaded again to give RestartGame a controller to
    // run on.
    Load("7", TestLevelText());
    te.Frames(1);
    Ui()->RestartGame();
    EXPECT_EQ(InterstitialAsks(), asks);
}

// The asks are due at 120, 420 and 720 s. Each check stands 1.5 s to one side of a due time, which
// leaves room for the first frame and for rounding of the 0.1 s steps.
TEST_F(UIControllerTest, ThePeriodicInterstitialComesAt120AndThenEvery300SecondsOfPlay) {
    PlayLevel();
    size_t asks = InterstitialAsks();
    // Seconds since the level's first frame, in tenths.
    te.Run(118.5, 0.1);
    EXPECT_EQ(InterstitialAsks(), asks);
    te.Run(3.0, 0.1);  // 121.5
    EXPECT_EQ(InterstitialAsks(), asks + 1);
    te.Run(297.0, 0.1);  // 418.5
    EXPECT_EQ(InterstitialAsks(), asks + 1);
    te.Run(3.0, 0.1);  // 421.5
    EXPECT_EQ(InterstitialAsks(), asks + 2);
    // Now at 721.5 s, past the third due time of 720.
    te.Run(300.0, 0.1);
    EXPECT_EQ(InterstitialAsks(), asks + 3);
}

TEST_F(UIControllerTest, TimeInAnOpenWindowDoesNotCountTowardsThePeriodicInterstitial) {
    PlayLevel();
    te.Run(60.0, 0.1);
    Ui()->OpenCurrentTasksWindow();
    te.Run(200.0, 0.1);
    // Taken after the paused 200 s. Had they counted, the ask due at 120 would already be in this
    // number, and the last check would find one too few.
    size_t asks = InterstitialAsks();
    Ui()->CloseTasks();
    EXPECT_EQ(InterstitialAsks(), asks + 1) << "closing asks for one of its own";
    // 60 s before the window and 58.5 s after it make 118.5 s of play.
    te.Run(58.5, 0.1);  // 118.5 s of play
    EXPECT_EQ(InterstitialAsks(), asks + 1);
    te.Run(3.0, 0.1);  // 121.5
    EXPECT_EQ(InterstitialAsks(), asks + 2);
}

TEST_F(UIControllerTest, RateOpensTheStorePageSetting) {
    Settings settings;
    settings.storePageUrl = "https://hollowhouse.example/store/hollow-house";
    // Added before the level loads, so the page address is in place when the link is used.
    te->AddSystem(std::make_unique<SettingsSystem>(settings, false));
    PlayLevel();
    // Empties the log, so that the search below sees only lines written by RateAppLink.
    Log::TakeLines();
    Ui()->RateAppLink();
    // The setting's name and the address must stand in the same line; finding them in separate
    // lines does not count.
    bool opened = false;
    for (const std::string& line : Log::TakeLines())
        opened = opened || (line.find("storePageUrl") != std::string::npos &&
                            line.find("hollowhouse.example/store/hollow-house") != std::string::npos);
    EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace hh::test
