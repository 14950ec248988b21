// A whole session in the test house, played only as a player plays: held
// axes and buttons, taps on the interface and stepped frames, with reads to
// check where things stand. The player walks to the key, takes the crate off
// its shelf and throws it, eats, opens the padlock and the door, hides under
// the bed and comes out, takes the loot and gets out ("Home" wins level 2).
#include "game/player/PlayerFixture.h"

namespace hh::test {
namespace {

class TestHouseScenarioTest : public PlayerFixture {
protected:
    Json Expect(const Json& request) {
        Json r = Ask(request);
        EXPECT_EQ(r["ok"], true) << request.dump() << " -> " << r.dump();
        return r;
    }
    void Step(int frames) { Expect({{"op", "step"}, {"frames", frames}}); }
    void Hold(const std::string& axis, std::optional<float> value) {
        Expect({{"op", "axis"}, {"name", axis}, {"value", value ? Json(*value) : Json(nullptr)}});
    }
    Json Field(const std::string& path, const std::string& component, const std::string& field) {
        return Expect({{"op", "get"}, {"path", path}, {"component", component}, {"field", field}})["value"];
    }
    Json PlayerField(const std::string& field) { return Field("Player", "FirstPersonController", field); }
    Json Own(const std::string& path, const std::string& field) {
        return Expect({{"op", "get"}, {"path", path}, {"field", field}})["value"];
    }
    Vec3 PlayerAt() {
        Json p = Own("Player", "position");
        return Vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    }
    bool Shown(const std::string& path) { return Own(path, "activeInHierarchy") == true; }
    /// Steps a frame at a time until `done`, at most `maxFrames`; true if it came.
    template <class F>
    bool StepUntil(F done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step(1);
        }
        return done();
    }
    void Tap(const std::string& path) { Expect({{"op", "tap"}, {"path", path}}); }
};

TEST_F(TestHouseScenarioTest, KeyCratePadlockDoorFoodBedLootAndOut) {
    Expect({{"op", "load"}, {"scene", "TestHouse"}});
    Step(2);
    ASSERT_EQ(PlayerField("levelNumber"), 2);
    ASSERT_EQ(PlayerField("hasKey"), false);

    // North along x = 3 to the key.
    Hold("Vertical", 1.0f);
    ASSERT_TRUE(StepUntil([&] { return PlayerField("hasKey") == true; }));
    Hold("Vertical", std::nullopt);
    EXPECT_TRUE(Shown("Canvas/ItemsBar/KeyIcon"));

    // East to the shelf's line, then up to the crate until it is offered.
    Hold("Horizontal", 1.0f);
    ASSERT_TRUE(StepUntil([&] { return PlayerAt().x >= 4.5f; }));
    Hold("Horizontal", std::nullopt);
    Hold("Vertical", 1.0f);
    ASSERT_TRUE(StepUntil([&] { return Shown("Canvas/PickButton"); }));
    Hold("Vertical", std::nullopt);
    Step(1);
    Tap("Canvas/PickButton");
    ASSERT_EQ(PlayerField("isCarrying"), true);
    EXPECT_EQ(Expect({{"op", "find"}, {"name", "Crate"}})["paths"], Json::array({"Player/MainCamera/Crate"}));
    EXPECT_EQ(Own("Player/MainCamera/Crate", "layer"), "Carried");

    // Charge the throw for a third of a second and let go: it flies north.
    Expect({{"op", "press"}, {"path", "Canvas/DropButton"}});
    EXPECT_TRUE(Shown("Canvas/ThrowForceSlider"));
    Step(20);
    Expect({{"op", "release"}, {"path", "Canvas/DropButton"}});
    ASSERT_EQ(PlayerField("isCarrying"), false);
    EXPECT_GT(PlayerField("throwForce").get<float>(), 1.0f);
    const float thrownFrom = Own("Crate", "position")[2].get<float>();
    Step(60);
    EXPECT_GT(Own("Crate", "position")[2].get<float>(), thrownFrom + 2.0f);
    EXPECT_EQ(Own("Crate", "layer"), "Pick");

    // Back west onto x = 3 and on north: the donut lies in the way.
    Hold("Horizontal", -1.0f);
    ASSERT_TRUE(StepUntil([&] { return PlayerAt().x <= 3.05f; }));
    Hold("Horizontal", std::nullopt);
    Hold("Vertical", 1.0f);
    ASSERT_TRUE(StepUntil([&] { return PlayerField("foodCount") == 1; }));
    EXPECT_TRUE(Shown("Canvas/EatButton"));
    EXPECT_EQ(Field("Canvas/EatButton/FoodCount", "Text", "text"), "1");

    // On to the padlocked door, until the key lets the padlock be opened.
    ASSERT_TRUE(StepUntil([&] { return Shown("Canvas/LockButton"); }));
    Hold("Vertical", std::nullopt);
    Step(1);
    EXPECT_FALSE(Shown("Canvas/DoorButton"));  // still locked: no door button
    Tap("Canvas/EatButton");
    EXPECT_EQ(PlayerField("foodCount"), 0);
    EXPECT_FALSE(Shown("Canvas/EatButton"));
    Tap("Canvas/LockButton");
    EXPECT_EQ(Field("House/Hall/LockedDoor/Leaf", "DoorContrScript", "isUnlocked"), true);
    EXPECT_EQ(Field("House/Hall/LockedDoor/Leaf", "DoorContrScript", "isOpen"), false);
    EXPECT_EQ(PlayerField("isLevelWon"), false);
    Step(1);
    EXPECT_FALSE(Shown("Canvas/LockButton"));
    // The leaf is a hand's breadth behind the padlock: a step closer offers the door.
    Hold("Vertical", 1.0f);
    ASSERT_TRUE(StepUntil([&] { return Shown("Canvas/DoorButton"); }, 30));
    Hold("Vertical", std::nullopt);
    Step(1);
    Tap("Canvas/DoorButton");
    EXPECT_EQ(Field("House/Hall/LockedDoor/Leaf", "DoorContrScript", "isOpen"), true);
    Step(300);  // the door swings open; the fallen padlock is gone after 4.7 s
    EXPECT_TRUE(Expect({{"op", "find"}, {"name", "Padlock"}})["paths"].empty());

    // Through the doorway into the bedroom and under the bed.
    Hold("Vertical", 1.0f);
    ASSERT_TRUE(StepUntil([&] { return Shown("Canvas/HideButton"); }));
    Hold("Vertical", std::nullopt);
    Step(1);
    EXPECT_GT(PlayerAt().z, 10.2f);
    Tap("Canvas/HideButton");
    EXPECT_EQ(PlayerField("isHiding"), true);
    EXPECT_TRUE(Shown("House/Bedroom/Bed/HideCamera"));
    EXPECT_FALSE(Shown("Canvas/Controls"));
    Step(30);
    Tap("Canvas/LeaveHidingButton");
    EXPECT_EQ(PlayerField("isHiding"), false);
    EXPECT_TRUE(Shown("Canvas/Controls"));

    // The loot, and out.
    Hold("Vertical", 1.0f);
    ASSERT_TRUE(StepUntil([&] { return PlayerField("isLevelWon") == true; }));
    Hold("Vertical", std::nullopt);
    EXPECT_EQ(PlayerField("hasLoot"), true);
    EXPECT_EQ(Expect({{"op", "pref_get"}, {"key", "CompletedLevels"}})["int"], 2);
    Step(290);
    EXPECT_FALSE(Shown("Canvas/LevelCompletePanel"));
    Step(20);
    EXPECT_TRUE(Shown("Canvas/LevelCompletePanel"));
}

TEST_F(TestHouseScenarioTest, UpTheStairsForTheItemAndIntoTheStudyToSwitchTheGeneratorOff) {
    Expect({{"op", "load"}, {"scene", "TestHouse"}});
    Step(2);
    // East along the south wall to the foot of the stairs, and up them.
    Hold("Horizontal", 1.0f);
    ASSERT_TRUE(StepUntil([&] { return PlayerAt().x >= 7.35f; }));
    Hold("Horizontal", std::nullopt);
    Hold("Vertical", 1.0f);
    ASSERT_TRUE(StepUntil([&] { return PlayerAt().z >= 9.0f; }));
    Hold("Vertical", std::nullopt);
    Step(10);
    EXPECT_NEAR(PlayerAt().y, 3.0f, 0.05f);  // feet on the upper floor
    // West across the gallery, south to the item, back to the opening and into the study.
    Hold("Horizontal", -1.0f);
    ASSERT_TRUE(StepUntil([&] { return PlayerAt().x <= 2.0f; }));
    Hold("Horizontal", std::nullopt);
    Hold("Vertical", -1.0f);
    ASSERT_TRUE(StepUntil([&] { return PlayerField("hasDeactivateItem") == true; }));
    Hold("Vertical", std::nullopt);
    EXPECT_TRUE(Shown("Canvas/PickupNotice"));
    Step(30);
    EXPECT_TRUE(Expect({{"op", "find"}, {"name", "ItemForDisactivate"}})["paths"].empty());
    Hold("Horizontal", 1.0f);
    ASSERT_TRUE(StepUntil([&] { return PlayerAt().x >= 3.0f; }));
    Hold("Horizontal", std::nullopt);
    Hold("Vertical", 1.0f);
    ASSERT_TRUE(StepUntil([&] { return Shown("Canvas/DeactivateButton"); }));
    Hold("Vertical", std::nullopt);
    Step(1);
    Tap("Canvas/DeactivateButton");
    EXPECT_EQ(PlayerField("objectDeactivated"), true);
    EXPECT_FALSE(Shown("House/Upstairs/Study/Generator"));
    EXPECT_FALSE(Shown("Canvas/DeactivateButton"));
    EXPECT_EQ(PlayerField("isLevelWon"), false);  // level 2 is not won this way
}

}  // namespace
}  // namespace hh::test
