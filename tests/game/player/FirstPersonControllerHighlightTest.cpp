// What the player can use glows: the controller hands the renderer the object
// it would act on (an item to pick up, a padlock once the key is carried, a
// door that may be opened), and nothing when the eye meets something else.
#include <memory>

#include "engine/render/RenderSystem.h"
#include "game/player/PlayerFixture.h"

namespace hh::test {
namespace {

// The player stands at the origin facing +z, eyes at 1.6 m.
const char* kShelfAndCrate = R"(
    {"name": "Shelf", "layer": "Furniture", "position": [0, 0.7, 2.2],
     "components": [{"type": "BoxCollider", "size": [0.6, 1.4, 0.4]}]},
    {"prefab": "crate", "position": [0, 1.61, 2.2]})";
const char* kDoorAhead = R"({"prefab": "door", "position": [0, 0, 2], "rotation": [0, 180, 0]})";
// The padlock hangs in the middle of the leaf at eye height, facing the player.
const char* kLockedDoorAhead = R"({"prefab": "lockeddoor", "position": [0, 0, 2], "rotation": [0, 180, 0]})";
// The same door 0.3 m to the left: the eye meets the leaf, not the padlock.
const char* kLockedDoorAside =
    R"({"prefab": "lockeddoor", "position": [-0.3, 0, 2], "rotation": [0, 180, 0]})";
const char* kWallBetween = R"(
    {"name": "Wall", "position": [0, 1.5, 1.2], "components": [{"type": "BoxCollider", "size": [3, 3, 0.2]}]})";

class PlayerHighlightTest : public PlayerFixture {
protected:
    PlayerHighlightTest() {
        // No window: the renderer keeps its highlight without drawing anything.
        render = te->AddSystem(std::make_unique<RenderSystem>(*te));
    }
    SceneObject* Highlighted() { return render->Highlight(); }
    RenderSystem* render = nullptr;
};

struct Case {
    const char* what;
    std::string objects;
    bool hasKey;
    const char* glows;  // the object's path, or "" for nothing
};

TEST_F(PlayerHighlightTest, WhatThePlayerCanUseGlowsAndNothingElse) {
    const Case cases[] = {
        {"an item on a shelf", kShelfAndCrate, false, "Crate"},
        {"an unlocked door", kDoorAhead, false, "Door/Leaf"},
        {"a padlock, with the key", kLockedDoorAhead, true, "LockedDoor/Leaf/Padlock"},
        {"a padlock, without the key", kLockedDoorAhead, false, ""},
        {"a locked door's leaf, with the key", kLockedDoorAside, true, ""},
        {"a door behind a wall (its ray sees through walls)", std::string(kWallBetween) + "," + kDoorAhead,
         false, ""},
        {"an item behind a wall", std::string(kWallBetween) + "," + kShelfAndCrate, false, ""},
        {"an empty floor", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerScene scene;
        scene.Objects(c.objects);
        Load(scene);
        if (c.hasKey) player->hasKey = true;  // the first frame clears the interaction flags
        Frames(2);
        SceneObject* expected = *c.glows ? te->FindPath(c.glows) : nullptr;
        if (*c.glows) {
            ASSERT_NE(expected, nullptr) << c.glows;
        }
        EXPECT_EQ(Highlighted(), expected)
            << (Highlighted() ? Highlighted()->Path() : std::string("nothing"));
    }
}

TEST_F(PlayerHighlightTest, TheGlowFollowsTheViewAndLeavesWhatIsCarried) {
    Load(PlayerScene().Objects(kShelfAndCrate));
    Frames(2);
    SceneObject* crate = te->FindByName("Crate");
    EXPECT_EQ(Highlighted(), crate);
    Face(90);
    Frames(2);
    EXPECT_EQ(Highlighted(), nullptr);
    Face(0);
    Frames(2);
    EXPECT_EQ(Highlighted(), crate);
    ASSERT_TRUE(Tap("Canvas/PickButton"));
    Frames(3);
    ASSERT_TRUE(player->isCarrying);
    EXPECT_EQ(Highlighted(), nullptr);
}

TEST_F(PlayerHighlightTest, NothingGlowsWhileTheDoorIsOpenedAndThePlayerLooksThroughIt) {
    Load(PlayerScene().Objects(kDoorAhead));
    Frames(2);
    SceneObject* leaf = te->FindPath("Door/Leaf");
    ASSERT_EQ(Highlighted(), leaf);
    ASSERT_TRUE(Tap("Canvas/DoorButton"));
    Run(1.5);  // the leaf has swung 95 degrees out of the way
    EXPECT_EQ(Highlighted(), nullptr);
}

}  // namespace
}  // namespace hh::test
