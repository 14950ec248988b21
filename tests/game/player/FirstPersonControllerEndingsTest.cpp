// How a level ends: winning (the stored progress, the short and long
// sequences, which action wins which level) and being caught.
#include "engine/core/Engine.h"
#include "game/player/PlayerFixture.h"

namespace hh::test {
namespace {

class PlayerEndingsTest : public PlayerFixture {};

// The result is the larger of the stored number and the level won: 5 then level 3 stays 5, 5 then
// level 6 becomes 6. The level still counts as won when the number does not change.
TEST_F(PlayerEndingsTest, WinningOnlyEverRaisesTheStoredProgress) {
    struct Case {
        int stored, level, after;
    };
    for (const Case& c :
         {Case{0, 1, 1}, Case{5, 3, 5}, Case{5, 6, 6}, Case{5, 5, 5}, Case{14, 15, 15}, Case{15, 2, 15}}) {
        SCOPED_TRACE(std::to_string(c.stored) + " then level " + std::to_string(c.level));
        Prefs().SetInt("CompletedLevels", c.stored);
        // The scene's name is the level number, which is what WinGame compares with the store.
        Load(PlayerScene(), std::to_string(c.level));
        player->WinGame();
        EXPECT_TRUE(player->isLevelWon);
        EXPECT_EQ(Prefs().GetInt("CompletedLevels"), c.after);
    }
}

TEST_F(PlayerEndingsTest, TheLevelCompletePanelComesAfter5SecondsOr10OnLevels6And12) {
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE(level);
        Load(PlayerScene(), std::to_string(level));
        player->WinGame();
        const double wait = level == 6 || level == 12 ? 10.0 : 5.0;
        // Checks lie 0.1 s on either side of the wait: 4.9 and 5.1 s for most levels, 9.9 and 10.1
        // s for levels 6 and 12.
        Run(wait - 0.1);
        EXPECT_FALSE(Shown("Canvas/LevelCompletePanel"));
        Run(0.2);
        EXPECT_TRUE(Shown("Canvas/LevelCompletePanel"));
    }
}

TEST_F(PlayerEndingsTest, PausedTimeDoesNotCountTowardsThePanel) {
    Load(PlayerScene(), "2");
    player->WinGame();
    Run(4.0);
    te->SetTimeScale(0.0);
    Run(3.0);
    // Seven seconds have passed but only four of play, so the panel must still be hidden. The last
    // 1.1 s bring play to 5.1.
    EXPECT_FALSE(Shown("Canvas/LevelCompletePanel"));
    te->SetTimeScale(1.0);
    Run(1.1);
    EXPECT_TRUE(Shown("Canvas/LevelCompletePanel"));
}

TEST_F(PlayerEndingsTest, SwitchingTheObjectOffWinsLevels3_4And13) {
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE(level);
        Load(PlayerScene().Fields(R"("deactivationObject": "Generator")").Objects(R"({"name": "Generator"})"),
             std::to_string(level));
        // Shown by hand, so that its disappearance below is the work of DisActivateObject.
        Obj("Canvas/DeactivateButton")->SetActive(true);
        player->DisActivateObject();
        EXPECT_TRUE(player->objectDeactivated);
        EXPECT_FALSE(Shown("Generator"));
        EXPECT_FALSE(Shown("Canvas/DeactivateButton"));
        // No frame runs after the call, so on the three winning levels the win is immediate; on
        // the others the object goes off without winning.
        EXPECT_EQ(player->isLevelWon, level == 3 || level == 4 || level == 13);
    }
}

TEST_F(PlayerEndingsTest, UsingTheActivationObjectWinsAnyLevelTenSecondsLater) {
    Load(PlayerScene().Fields(R"("activationObject": "Radio")").Objects(R"({"name": "Radio"})"), "11");
    EXPECT_FALSE(Shown("Radio"));  // hidden from the first frame
    Obj("Canvas/ActivateButton")->SetActive(true);
    ASSERT_TRUE(Tap("Canvas/ActivateButton"));
    EXPECT_TRUE(player->objectActivated);
    EXPECT_FALSE(Shown("Canvas/ActivateButton"));
    EXPECT_TRUE(Shown("Radio"));
    // The win falls between 9.9 and 10.1 s after the tap, and the radio goes with it.
    Run(9.9);
    EXPECT_FALSE(player->isLevelWon);
    Run(0.2);
    EXPECT_TRUE(player->isLevelWon);
    EXPECT_FALSE(Shown("Radio"));
    EXPECT_EQ(Prefs().GetInt("CompletedLevels"), 11);
    // Level 11 has the short wait, so the panel is due about 15 s after the tap; this reaches
    // 15.1.
    Run(5.0);
    EXPECT_TRUE(Shown("Canvas/LevelCompletePanel"));
}

TEST_F(PlayerEndingsTest, APlayerCaughtDuringTheTenSecondsToSurviveDoesNotWin) {
    // Level 11's activation and level 15's wait for the car, each caught 6 s in.
    for (bool activation : {true, false}) {
        SCOPED_TRACE(activation ? "activation" : "final escape");
        // Reset for each round and below both levels, so a wrongly granted win would raise it to
        // 11 or 15.
        Prefs().SetInt("CompletedLevels", 3);
        if (activation) {
            Load(PlayerScene().Fields(R"("activationObject": "Radio")").Objects(R"({"name": "Radio"})"), "11");
            Obj("Canvas/ActivateButton")->SetActive(true);
            ASSERT_TRUE(Tap("Canvas/ActivateButton"));
        } else {
            // The player starts at the origin and walks along +z, first through the loot and then
            // into the home zone. The car starts inactive; its appearance marks the start of the
            // wait.
            Load(PlayerScene()
                     .Fields(R"("finalEscapeObject": "Car")")
                     .Objects(R"({"name": "Loot", "layer": "Zone", "position": [0, 0.9, 0.8],
                        "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5], "isTrigger": true}]},
                        {"name": "Home", "layer": "Zone", "position": [0, 0.9, 2.2],
                        "components": [{"type": "BoxCollider", "size": [2, 1.8, 1], "isTrigger": true}]},
                        {"name": "Car", "active": false})"),
                 "15");
            Axis("Vertical", 1.0f);
            // Bounded at 240 frames, so a player who gets stuck fails the assertion below instead
            // of looping forever.
            for (int i = 0; i < 240 && !Shown("Car"); ++i) Frames(1);
            Axis("Vertical", std::nullopt);
            ASSERT_TRUE(Shown("Car"));
        }
        Run(6.0);
        player->GameOver();
        // Sixteen seconds after the start, well past the ten to survive, so a countdown that
        // ignored the catch would have won by now.
        Run(10.0);
        EXPECT_FALSE(player->isLevelWon);
        EXPECT_EQ(Prefs().GetInt("CompletedLevels"), 3);
        EXPECT_TRUE(Shown("Canvas/GameOverPanel"));
        EXPECT_FALSE(Shown("Canvas/LevelCompletePanel"));
    }
}

TEST_F(PlayerEndingsTest, ACaughtPlayerStopsLosesTheControlsAndSeesTheGameOverPanelAfter3Point5Seconds) {
    Prefs().SetFloat("Volume", 1.0f);
    Load(PlayerScene().Objects(R"({"name": "Shelf", "position": [0, 0.7, 2.2],
        "components": [{"type": "BoxCollider", "size": [0.6, 1.4, 0.4]}]},
        {"prefab": "crate", "position": [0, 1.61, 2.2]})"));
    Frames(2);
    ASSERT_TRUE(Tap("Canvas/PickButton"));
    // Lets the sounds of picking up fade, so that the silence checked next makes any later
    // loudness the catch's own.
    Run(0.5);
    EXPECT_EQ(Loudness(), 0.0f);
    player->GameOver();
    EXPECT_TRUE(player->isCaught);
    EXPECT_GT(Loudness(), 0.01f);  // the catch sting
    for (const char* c :
         {"Controls", "TasksButton", "HelpButton", "Crosshair", "OptionsButton", "MapFrame", "ItemsBar"})
        EXPECT_FALSE(Shown(std::string("Canvas/") + c)) << c;
    // The crate was picked up above, and a carried item hangs under the camera.
    EXPECT_FALSE(Shown("Player/MainCamera/Crate"));
    // Held forward until the end of the test; the position check further down proves that a caught
    // player no longer moves.
    Axis("Vertical", 1.0f);
    Run(2.0);
    te->SetTimeScale(0.0);  // a paused game does not count
    Run(3.0);
    te->SetTimeScale(1.0);
    // Play time since the catch is 2.0 + 1.4 = 3.4 s, just under 3.5, as the three paused seconds
    // are left out. The final 0.2 s make it 3.6.
    Run(1.4);
    EXPECT_FALSE(Shown("Canvas/GameOverPanel"));
    EXPECT_NEAR(Body().Position().z, 0.0f, 1e-4f);
    Run(0.2);
    EXPECT_TRUE(Shown("Canvas/GameOverPanel"));
}

}  // namespace
}  // namespace hh::test
