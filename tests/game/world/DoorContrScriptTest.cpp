// Doors: the two operations drive the leaf's "OpenDoor" parameter and the
// isOpen flag, whatever isUnlocked says; the shipped "door" controller turns
// the leaf about its hinge.
#include "game/world/DoorContrScript.h"

#include "engine/anim/Animator.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/player/PlayerFixture.h"

namespace hh::test {
namespace {

// Loads a bare floor with one door prefab and calls the door's operations directly, with no player
// involved. The isOpen flag and the animator's parameter change within the call, while the leaf
// swings only as Run advances time, so angles are checked after a wait. Because LoadDoor bypasses
// the fixture's Load, the player pointer stays null and helpers such as Face or Camera must not be
// used here.
class DoorContrScriptTest : public PlayerFixture {
protected:
    void LoadDoor(const char* prefab) {
        te.LoadText("t", std::string(R"({"objects": [
            {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
            {"prefab": ")") + prefab +
                             R"(", "name": "D", "position": [2, 0, 3]}]})");
        // The door finds its animator during this first frame, so no operation may be called
        // before it.
        Frames(1);
        door = Get<DoorContrScript>("D/Leaf");
        leaf = Obj("D/Leaf");
    }
    float LeafYaw() { return ToEulerDegrees(leaf->LocalRotation()).y; }
    DoorContrScript* door = nullptr;
    SceneObject* leaf = nullptr;
};

TEST_F(DoorContrScriptTest, TheFirstFrameTakesTheLeafsAnimator) {
    LoadDoor("door");
    EXPECT_EQ(door->animator.Get(), Get<Animator>("D/Leaf"));
    EXPECT_FALSE(door->isOpen);
    EXPECT_TRUE(door->isUnlocked);
    EXPECT_EQ(leaf->Tag(), "Door");
    EXPECT_EQ(leaf->Layer(), te->LayerByName("DoorMainLayer"));
}

TEST_F(DoorContrScriptTest, OpeningAndClosingTurnTheLeafAboutItsHinge) {
    LoadDoor("door");
    // The leaf's origin lies on the hinge, so a proper swing changes its rotation by 95 degrees
    // and leaves its position alone.
    const Vec3 hinge = leaf->Position();
    door->OpenDoor();
    EXPECT_TRUE(door->isOpen);
    EXPECT_TRUE(door->animator->GetBool("OpenDoor"));
    Run(1.0);
    EXPECT_NEAR(LeafYaw(), 95.0f, 0.5f);
    EXPECT_LT(glm::distance(leaf->Position(), hinge), 1e-5f);
    door->CloseDoor();
    EXPECT_FALSE(door->isOpen);
    EXPECT_FALSE(door->animator->GetBool("OpenDoor"));
    Run(1.0);
    EXPECT_NEAR(LeafYaw(), 0.0f, 0.5f);
}

TEST_F(DoorContrScriptTest, ALockedDoorOpensAndClosesWhenAskedAndStaysLocked) {
    LoadDoor("lockeddoor");
    // Makes sure the prefab really starts locked; otherwise the test would only repeat the
    // ordinary case.
    ASSERT_FALSE(door->isUnlocked);
    door->OpenDoor();
    Run(1.0);
    EXPECT_TRUE(door->isOpen);
    EXPECT_NEAR(LeafYaw(), 95.0f, 0.5f);
    door->CloseDoor();
    Run(1.0);
    EXPECT_FALSE(door->isOpen);
    EXPECT_FALSE(door->isUnlocked);
}

TEST_F(DoorContrScriptTest, TheLastCallWins) {
    LoadDoor("door");
    door->OpenDoor();
    door->OpenDoor();
    door->CloseDoor();
    Run(1.0);
    EXPECT_FALSE(door->isOpen);
    EXPECT_NEAR(LeafYaw(), 0.0f, 0.5f);
    door->OpenDoor();
    // Too short for the full swing, so the next two calls arrive while the leaf is moving. They
    // fall in the same frame, and the later one must decide.
    Run(0.4);
    door->CloseDoor();  // turned back half way
    door->OpenDoor();
    Run(1.5);
    EXPECT_TRUE(door->isOpen);
    EXPECT_NEAR(LeafYaw(), 95.0f, 0.5f);
}

TEST_F(DoorContrScriptTest, AnOpenLeafStillBlocksTheWayWhereItNowStands) {
    LoadDoor("door");
    PhysicsSystem* physics = PhysicsSystem::Of(*te);
    const Vec3 from(2.0f, 1.0f, 1.0f);  // in front of the closed leaf, looking through the doorway
    auto closed = physics->Raycast(from, kForward, 5.0f);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->object, leaf);
    door->OpenDoor();
    Run(1.0);
    // The same ray, from z 1 to z 6 through the doorway, now hits nothing. A collider left behind
    // in the closed position would still stop it.
    EXPECT_FALSE(physics->Raycast(from, kForward, 5.0f));
}

}  // namespace
}  // namespace hh::test
