// Padlocks: opening one unlocks its door without opening it, drops it under
// physics, makes it untargetable, and removes it 4.7 s later with its children.
#include "game/world/LockControl.h"

#include "engine/physics/Rigidbody.h"
#include "game/player/PlayerFixture.h"
#include "game/world/DoorContrScript.h"

namespace hh::test {
namespace {

// The raw pointers stay null until LoadLockedDoor() runs and say nothing about whether the object
// still exists, so a test that outlives the padlock must hold it in a Ref instead.
class LockControlTest : public PlayerFixture {
protected:
    // Loads one locked door from its prefab over a floor whose top is at y 0 (centre -0.5, height
    // 1). The frame after the load must come first, because the padlock looks up its door and body
    // in that frame.
    void LoadLockedDoor() {
        te.LoadText("t", R"({"objects": [
            {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
            {"prefab": "lockeddoor", "name": "D", "position": [0, 0, 3]}]})");
        Frames(1);
        lock = Get<LockControl>("D/Leaf/Padlock");
        padlock = Obj("D/Leaf/Padlock");
        door = Get<DoorContrScript>("D/Leaf");
    }
    LockControl* lock = nullptr;
    SceneObject* padlock = nullptr;
    DoorContrScript* door = nullptr;
};

TEST_F(LockControlTest, TheFirstFrameFindsTheDoorAboveAndItsOwnBody) {
    LoadLockedDoor();
    EXPECT_EQ(lock->lockedDoor.Get(), door);
    EXPECT_EQ(lock->lockBody.Get(), padlock->GetComponent<Rigidbody>());
    EXPECT_EQ(padlock->Tag(), "Lock");
    EXPECT_EQ(padlock->Layer(), te->LayerByName("LockLayer"));
    // Kinematic: it hangs where it is.
    const Vec3 at = padlock->Position();
    // Long enough for a body that was free to fall to move far beyond the tolerance.
    Run(0.5);
    EXPECT_LT(glm::distance(padlock->Position(), at), 1e-5f);
}

TEST_F(LockControlTest, OpeningUnlocksTheDoorAndDropsThePadlock) {
    LoadLockedDoor();
    // Taken before OpenLock(), since detaching must keep the world position although the parent
    // changes.
    const Vec3 at = padlock->Position();
    lock->OpenLock();
    EXPECT_TRUE(door->isUnlocked);
    EXPECT_FALSE(door->isOpen);
    EXPECT_EQ(padlock->Parent(), nullptr);
    EXPECT_LT(glm::distance(padlock->Position(), at), 1e-5f);  // detached where it hung
    EXPECT_EQ(padlock->Tag(), "Untagged");
    EXPECT_FALSE(lock->lockBody->isKinematic);
    Run(1.0);
    EXPECT_LT(padlock->Position().y, 0.2f);                                      // on the floor
    EXPECT_NEAR(ToEulerDegrees(Obj("D/Leaf")->LocalRotation()).y, 0.0f, 1e-3f);  // the door stays shut
}

TEST_F(LockControlTest, ThePadlockIsGone4Point7SecondsLaterWithItsChildren) {
    LoadLockedDoor();
    // Both handles are taken before OpenLock(): it detaches the padlock, after which the path
    // through D/Leaf no longer leads to it. A Ref turns false once its object is gone, which a raw
    // pointer could not show.
    Ref<SceneObject> shackle(Obj("D/Leaf/Padlock/Shackle"));
    Ref<SceneObject> self(padlock);
    lock->OpenLock();
    // The two runs bracket the delay: still there at 4.6 s, gone at 4.8 s.
    Run(4.6);
    EXPECT_TRUE(self);
    EXPECT_TRUE(shackle);
    Run(0.2);
    EXPECT_FALSE(self);
    EXPECT_FALSE(shackle);
}

TEST_F(LockControlTest, APadlockOnTheDoorsOwnObjectFindsThatDoor) {
    // The child "Inner" carries a second door script, so the test shows that the padlock prefers
    // the door on its own object to one below it.
    te.LoadText(
        "t",
        R"({"objects": [{"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]}, {"name": "Gate", "tag": "Door", "components": [
        {"type": "BoxCollider"}, {"type": "DoorContrScript", "isUnlocked": false},
        {"type": "LockControl"}],
      "children": [{"name": "Inner", "components": [{"type": "DoorContrScript"}]}]}]})");
    Frames(1);
    EXPECT_EQ(Get<LockControl>("Gate")->lockedDoor.Get(), Get<DoorContrScript>("Gate"));
    EXPECT_FALSE(Get<LockControl>("Gate")->lockBody);
    Get<LockControl>("Gate")->OpenLock();  // no body: nothing falls, the door still unlocks
    EXPECT_TRUE(Get<DoorContrScript>("Gate")->isUnlocked);
}

TEST_F(LockControlTest, APadlockWithoutADoorStillDrops) {
    te.LoadText(
        "t",
        R"({"objects": [{"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]}, {"name": "Hook", "children": [{"name": "Padlock", "tag": "Lock",
        "position": [0, 2, 0], "components": [{"type": "BoxCollider", "size": [0.1, 0.1, 0.1]},
        {"type": "Rigidbody", "isKinematic": true}, {"type": "LockControl"}]}]}]})");
    Frames(1);
    LockControl* l = Get<LockControl>("Hook/Padlock");
    EXPECT_FALSE(l->lockedDoor);
    l->OpenLock();
    Run(0.3);
    // Searched by name because the opened padlock may no longer hang under Hook. From y 2, a fall
    // of 0.3 s covers roughly 0.4 m, well past the 0.1 m asked for.
    EXPECT_LT(te->FindByName("Padlock")->Position().y, 1.9f);
}

}  // namespace
}  // namespace hh::test
