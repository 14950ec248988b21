// The trigger volumes the player walks into (key, items, loot, activation
// zones, the exit "Home", food, hiding places), eating, and hiding.
#include <functional>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/player/HidingCam.h"
#include "game/player/PlayerFixture.h"

namespace hh::test {
namespace {

/// A trigger volume across the way 1.5 m ahead of the player.
std::string Zone(const std::string& name, const std::string& tag = "Untagged", float z = 1.5f) {
    // The box is 1.8 m high and centred at 0.9, so it stands on the floor, and its 0.4 m depth
    // puts the near face 0.2 m before z. The text has no trailing comma; callers join several
    // zones with ", ".
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "layer": "Zone", "position": [0, 0.9, )" +
           std::to_string(z) +
           R"(], "components": [{"type": "BoxCollider", "size": [1.5, 1.8, 0.4], "isTrigger": true}]})";
}

class PlayerZonesTest : public PlayerFixture {
protected:
    /// Walks forward until `done` holds (at most 2 s), then stands still.
    void WalkUntil(const std::function<bool()>& done) {
        Axis("Vertical", 1.0f);
        // The condition is tested before each frame, so walking stops on the frame that fulfils it
        // and the player does not run on into the next zone. 120 frames are the two seconds.
        for (int i = 0; i < 120 && !done(); ++i) Frames(1);
        Axis("Vertical", std::nullopt);
        Frames(1);
        // Checked again after the stopping frame, so this fails both when the time ran out and
        // when the state did not last.
        EXPECT_TRUE(done());
    }
    /// Walks `metres` forward (or back) at walking speed and stops.
    void Walk(float metres) {
        Axis("Vertical", metres > 0 ? 1.0f : -1.0f);
        // Walking covers 4.2 m a second, so 0.8 m takes about 0.19 s. The distance is approximate,
        // since whole frames are run; zones should leave some room for that.
        Run(std::abs(metres) / 4.2);
        Axis("Vertical", std::nullopt);
        Frames(2);
    }
    const std::string& FoodText() { return Get<Text>("Canvas/EatButton/FoodCount")->text; }
};

// ---- pick-ups ----

TEST_F(PlayerZonesTest, EachPickUpIsTakenShownAndRemovedAfterItsDelay) {
    // Each row pairs a zone's name with the flag it sets, the widget that announces it and the
    // time until the object goes.
    struct Case {
        const char* name;
        double removeAfter;  // seconds
        std::function<bool(FirstPersonController&)> taken;
        const char* shows;
    };
    const Case cases[] = {
        {"Key", 0.3, [](FirstPersonController& p) { return p.hasKey; }, "Canvas/ItemsBar/KeyIcon"},
        {"ItemForActivate", 0.4, [](FirstPersonController& p) { return p.hasActivateItem; },
         "Canvas/PickupNotice"},
        {"ItemForDisactivate", 0.4, [](FirstPersonController& p) { return p.hasDeactivateItem; },
         "Canvas/PickupNotice"},
        {"Loot", 0.4, [](FirstPersonController& p) { return p.hasLoot; }, "Canvas/PickupNotice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(PlayerScene().Objects(Zone(c.name)));
        EXPECT_FALSE(c.taken(*player));
        EXPECT_FALSE(Shown(c.shows));
        Axis("Vertical", 1.0f);
        for (int i = 0; i < 60 && !c.taken(*player); ++i) Frames(1);
        Axis("Vertical", std::nullopt);
        ASSERT_TRUE(c.taken(*player));
        EXPECT_TRUE(Shown(c.shows));
        // The two checks bracket the delay by 0.05 s either way: the key is still there 0.25 s
        // after it was taken and gone at 0.35 s.
        Run(c.removeAfter - 0.05);
        EXPECT_NE(te->FindByName(c.name), nullptr);
        Run(0.1);
        // Looked up directly, because the fixture's Obj reports a missing object as a failure and
        // here missing is the expected result.
        EXPECT_EQ(te->FindByName(c.name), nullptr);
    }
}

TEST_F(PlayerZonesTest, ActivationZonesOfferTheirButtonOnlyWithTheirItemAndNotAfterUse) {
    struct Case {
        const char* zone;
        const char* item;
        const char* button;
    };
    for (const Case& c : {Case{"ActivateObj", "ItemForActivate", "Canvas/ActivateButton"},
                          Case{"DisActivateObj", "ItemForDisactivate", "Canvas/DeactivateButton"}}) {
        SCOPED_TRACE(c.zone);
        // Without the item: nothing.
        Load(PlayerScene().Objects(Zone(c.zone)));
        Walk(0.8);
        EXPECT_FALSE(Shown(c.button));
        // With it: shown inside, hidden on leaving.
        Load(PlayerScene().Objects(Zone(c.item, "Untagged", 0.8f) + ", " + Zone(c.zone, "Untagged", 2.0f)));
        // The way leads through the item at 0.8 m and ends about 1.5 m out, just short of the
        // zone's near face at 1.8 m; the player's own width reaches into it.
        Walk(1.5);
        EXPECT_TRUE(Shown(c.button));
        // This ends near 3.5 m, well past the far face at 2.2 m.
        Walk(2.0);
        EXPECT_FALSE(Shown(c.button));
        // Once used, coming back offers nothing.
        player->objectActivated = player->objectDeactivated = true;
        // Back to about 1.5 m, the spot where the button was offered before, so only the used
        // flags can be keeping it hidden.
        Walk(-2.0);
        EXPECT_FALSE(Shown(c.button));
    }
}

TEST_F(PlayerZonesTest, HomeWinsOnlyOnItsLevelsAndOnlyWithTheLoot) {
    for (int level = 1; level <= 15; ++level) {
        for (bool loot : {false, true}) {
            SCOPED_TRACE(std::to_string(level) + (loot ? " with the loot" : " without"));
            // The store outlives each Load, so a win from an earlier round would otherwise still
            // be counted in this one.
            Prefs().SetInt("CompletedLevels", 0);
            Load(PlayerScene()
                     .Fields(R"("finalEscapeObject": "Car")")
                     .Objects((loot ? Zone("Loot", "Untagged", 0.8f) + ", " : std::string()) +
                              Zone("Home", "Untagged", 2.0f) + R"(, {"name": "Car", "active": false})"),
                 std::to_string(level));
            Walk(1.5);
            const bool home =
                loot && (level == 2 || (level >= 7 && level <= 10) || level == 14 || level == 15);
            // Level 15 delays its win: with the loot the car appears first and the win follows
            // after about ten seconds. Without the loot the same wait must change nothing.
            if (level == 15) {
                EXPECT_EQ(Shown("Car"), home);  // the last level's closing sequence first
                EXPECT_FALSE(player->isLevelWon);
                Run(10.0);
            }
            EXPECT_EQ(player->isLevelWon, home);
            // A win stores the level's own number, so level 8 with the loot leaves 8, while level
            // 3 leaves the 0 set above.
            EXPECT_EQ(Prefs().GetInt("CompletedLevels"), home ? level : 0);
        }
    }
}

TEST_F(PlayerZonesTest, TheLastLevelsClosingSequenceHidesAllButTheItemsBarThenWins) {
    Load(PlayerScene()
             .Fields(R"("finalEscapeObject": "Car", "hasLoot": false)")
             .Objects(Zone("Loot", "Untagged", 0.8f) + ", " + Zone("Home", "Untagged", 2.0f) +
                      R"(, {"name": "Car", "active": false})"),
         "15");
    Walk(1.5);
    // Everything below depends on the sequence having started, so the test stops here if it has
    // not.
    ASSERT_TRUE(Shown("Car"));
    for (const char* hidden :
         {"Controls", "TasksButton", "HelpButton", "Crosshair", "OptionsButton", "MapFrame"})
        EXPECT_FALSE(Shown(std::string("Canvas/") + hidden)) << hidden;
    EXPECT_TRUE(Shown("Canvas/ItemsBar"));
    // The waits of 9.9 s and then 0.2 s pin the win to about ten seconds after the player reaches
    // the zone.
    Run(9.9);
    EXPECT_FALSE(player->isLevelWon);
    Run(0.2);
    EXPECT_TRUE(player->isLevelWon);
    EXPECT_FALSE(Shown("Canvas/LevelCompletePanel"));
    // Winning and showing the panel are separate steps: the panel is still hidden at the win and
    // has to be up within five more seconds.
    Run(5.0);
    EXPECT_TRUE(Shown("Canvas/LevelCompletePanel"));
}

// ---- food ----

TEST_F(PlayerZonesTest, FoodIsTakenAtOnceAndCounted) {
    // Both zones carry the tag "Donut" but only one has that name, so counting the cake shows that
    // food is recognised by its tag.
    Load(PlayerScene().Objects(Zone("Donut", "Donut", 1.0f) + ", " + Zone("Cake", "Donut", 2.0f)));
    EXPECT_FALSE(Shown("Canvas/EatButton"));
    WalkUntil([&] { return player->foodCount == 1; });
    EXPECT_EQ(te->FindByName("Donut"), nullptr);
    EXPECT_TRUE(Shown("Canvas/EatButton"));
    EXPECT_EQ(FoodText(), "1");
    WalkUntil([&] { return player->foodCount == 2; });
    EXPECT_EQ(FoodText(), "2");
}

TEST_F(PlayerZonesTest, EatingGivesStaminaAndTheCountNeverGoesBelowZero) {
    // The effects need volume to be heard, while "MusicVolume" stays unset and so the music is
    // silent.
    Prefs().SetFloat("Volume", 1.0f);
    Load(PlayerScene().Objects(Zone("Donut", "Donut", 1.0f) + ", " + Zone("Cake", "Donut", 2.0f)));
    WalkUntil([&] { return player->foodCount == 2; });
    Run(1.0);  // the footsteps fade
    player->staminaCurrent = 50.0f;
    // Silence is established first, so that the sound measured after the tap can only come from
    // eating.
    EXPECT_EQ(Loudness(), 0.0f);
    ASSERT_TRUE(Tap("Canvas/EatButton"));
    EXPECT_EQ(player->foodCount, 1);
    EXPECT_EQ(player->staminaCurrent, 75.0f);
    EXPECT_EQ(FoodText(), "1");
    EXPECT_GT(Loudness(), 0.01f);  // the eating sound
    ASSERT_TRUE(Tap("Canvas/EatButton"));
    EXPECT_EQ(player->foodCount, 0);
    EXPECT_EQ(FoodText(), "");
    EXPECT_FALSE(Shown("Canvas/EatButton"));
    // Called directly, since the hidden button cannot be tapped. Eating adds 25 without a limit of
    // its own, so stamina staying at 100 and not 125 shows that nothing was eaten.
    player->EatFood();
    EXPECT_EQ(player->foodCount, 0);
    EXPECT_EQ(player->staminaCurrent, 100.0f);
    EXPECT_EQ(FoodText(), "");
}

TEST_F(PlayerZonesTest, FoodEatenAtFullStaminaIsWasted) {
    Load(PlayerScene().Objects(Zone("Donut", "Donut", 1.0f)));
    WalkUntil([&] { return player->foodCount == 1; });
    Run(1.0);
    ASSERT_EQ(player->staminaCurrent, 100.0f);
    player->EatFood();
    // EatFood itself does not clamp: 100 + 25 stands until the next frame's stamina step cuts it
    // back to 100.
    EXPECT_EQ(player->staminaCurrent, 125.0f);
    Frames(1);
    EXPECT_EQ(player->staminaCurrent, 100.0f);
}

// ---- hiding ----

class PlayerHidingTest : public PlayerZonesTest {
protected:
    // A bed whose zone the player walks into 1.5 m ahead; the bed frame off to the side.
    void LoadBed() { Load(PlayerScene().Objects(R"({"prefab": "bed", "position": [0.8, 0.9, 1.6]})")); }
    // OptionsButton is left out on purpose, because it stays visible while hiding. The array's
    // size is fixed, so it has to change along with the entries.
    const char* kShownWhilePlaying[6] = {"Controls",  "TasksButton", "HelpButton",
                                         "Crosshair", "ItemsBar",    "MapFrame"};
};

TEST_F(PlayerHidingTest, TheBedOffersTheHideButtonInsideItsZoneOnly) {
    LoadBed();
    EXPECT_FALSE(Shown("Canvas/HideButton"));
    EXPECT_FALSE(Shown("Bed/HideCamera"));
    Walk(1.2);
    EXPECT_TRUE(Shown("Canvas/HideButton"));
    EXPECT_EQ(player->currentHidingPlace.Get(), Get<HidingCam>("Bed"));
    Walk(2.5);
    EXPECT_FALSE(Shown("Canvas/HideButton"));
    // Leaving the zone empties the reference, which is what makes the Hide call below do nothing.
    EXPECT_FALSE(player->currentHidingPlace);
    player->Hide();  // outside every hiding place: nothing
    EXPECT_FALSE(player->isHiding);
}

TEST_F(PlayerHidingTest, HidingSwitchesToTheBedsViewAndHidesThePlayControls) {
    LoadBed();
    Walk(1.2);
    // Time is stopped beforehand so that the check for 1.0 shows hiding sets it running again; the
    // button has to respond even at time scale 0.
    te->SetTimeScale(0.0);
    ASSERT_TRUE(Tap("Canvas/HideButton"));
    EXPECT_TRUE(player->isHiding);
    EXPECT_EQ(te->GetTime().timeScale, 1.0);
    EXPECT_TRUE(Shown("Bed/HideCamera"));
    for (const char* c : kShownWhilePlaying) EXPECT_FALSE(Shown(std::string("Canvas/") + c)) << c;
    EXPECT_TRUE(Shown("Canvas/OptionsButton"));
    EXPECT_TRUE(Shown("Canvas/LeaveHidingButton"));
    EXPECT_FALSE(Shown("Canvas/HideButton"));
    ASSERT_TRUE(Tap("Canvas/LeaveHidingButton"));
    EXPECT_FALSE(player->isHiding);
    EXPECT_FALSE(Shown("Bed/HideCamera"));
    for (const char* c : kShownWhilePlaying) EXPECT_TRUE(Shown(std::string("Canvas/") + c)) << c;
    EXPECT_FALSE(Shown("Canvas/LeaveHidingButton"));
}

TEST_F(PlayerHidingTest, LeavingTheZoneWhileHiddenKeepsTheHidingPlaceSoUnHideStillWorks) {
    LoadBed();
    Walk(1.2);
    player->Hide();
    // Hiding does not hold the body in place, so the walking input still carries the player out of
    // the zone.
    Walk(2.5);  // moved out of the zone while hidden
    // Outside of hiding, leaving the zone clears this reference. It must survive here, or UnHide
    // would have no bed whose camera it could switch off.
    EXPECT_EQ(player->currentHidingPlace.Get(), Get<HidingCam>("Bed"));
    EXPECT_FALSE(Shown("Canvas/HideButton"));
    player->UnHide();
    EXPECT_FALSE(player->isHiding);
    EXPECT_FALSE(Shown("Bed/HideCamera"));
    EXPECT_TRUE(Shown("Canvas/Controls"));
}

}  // namespace
}  // namespace hh::test
