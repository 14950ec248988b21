// The screen-centre ray and what it offers: the pick button for items, the
// door button for doors that may be opened, the lock button for padlocks once
// the key is carried; picking up, carrying and throwing an item.
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Slider.h"
#include "game/player/PlayerFixture.h"
#include "game/world/DoorContrScript.h"
#include "game/world/LockControl.h"

namespace hh::test {
namespace {

// The player stands at the origin facing +z, eyes at 1.6 m.
// A crate on a shelf straight ahead, its front 2.0 m from the eyes.
const char* kShelfAndCrate = R"(
    {"name": "Shelf", "layer": "Furniture", "position": [0, 0.7, 2.2],
     "components": [{"type": "BoxCollider", "size": [0.6, 1.4, 0.4]}]},
    {"prefab": "crate", "position": [0, 1.61, 2.2]})";
// A wall to the right (+x), 1.9 m from the eyes; nothing to the left.
const char* kWallRight = R"(
    {"name": "Wall", "position": [2, 1.5, 0], "components": [{"type": "BoxCollider", "size": [0.2, 3, 6]}]})";
// A door across the way 2 m ahead, opening away from the player.
const char* kDoorAhead = R"({"prefab": "door", "position": [0, 0, 2], "rotation": [0, 180, 0]})";
// Placed like the plain door, but its root is named "LockedDoor" and the leaf carries a child
// "Padlock", so paths in the tests start from that root.
const char* kLockedDoorAhead = R"({"prefab": "lockeddoor", "position": [0, 0, 2], "rotation": [0, 180, 0]})";

// The helpers look their objects up on each call and keep no pointers, so a test may load another
// scene halfway, as the level loop does.
class PlayerInteractionTest : public PlayerFixture {
protected:
    // Button is qualified because the fixture has a member function of the same name, used to hold
    // input buttons, which hides the type inside the class.
    hh::Button* UiButton(const std::string& name) { return Get<hh::Button>("Canvas/" + name); }
    // Looked up by name because the path changes: the crate hangs under the camera while carried
    // and has no parent after a throw.
    SceneObject* Crate() { return te->FindByName("Crate"); }
    Rigidbody* CrateBody() { return Crate()->GetComponent<Rigidbody>(); }
    // The script sits on the leaf, not the root, so pass the root's name: "Door" reads
    // "Door/Leaf".
    DoorContrScript* Door(const std::string& root) { return Get<DoorContrScript>(root + "/Leaf"); }
    /// Picks up the crate ahead with the pick button.
    void PickCrate() {
        // The ray has to find the crate and bring up its button before there is anything to tap.
        Frames(2);
        ASSERT_TRUE(Tap("Canvas/PickButton"));
        ASSERT_TRUE(player->isCarrying);
    }
    // Presses without letting go, so that frames can pass with the button held; Release ends it.
    void Press(const std::string& path) {
        Json r = Ask({{"op", "press"}, {"path", path}});
        ASSERT_EQ(r["ok"], true) << r.dump();
    }
    void Release(const std::string& path) {
        Json r = Ask({{"op", "release"}, {"path", path}});
        ASSERT_EQ(r["ok"], true) << r.dump();
    }
};

// ---- pick targeting ----

TEST_F(PlayerInteractionTest, AnItemInReachOffersThePickButtonOnce) {
    Load(PlayerScene().Objects(kShelfAndCrate));
    Frames(2);
    EXPECT_TRUE(Shown("Canvas/PickButton"));
    // Looking at an item is enough to set heldItem. Whether it is really in hand is told by
    // isCarrying.
    EXPECT_EQ(player->heldItem.Get(), Crate());
    EXPECT_TRUE(player->pickBound);
    EXPECT_EQ(player->lastHit.hit, false);  // the last cast is the lock cast: nothing on "LockLayer"
    // More frames on the same target must not bind again: a second listener would run the pick
    // twice for one tap.
    Frames(5);
    EXPECT_EQ(UiButton("PickButton")->onClick.ListenerCount(), 1u);
}

TEST_F(PlayerInteractionTest, LookingFromTheItemToAnythingElseInReachKeepsThePickButton) {
    Load(PlayerScene().Objects(std::string(kShelfAndCrate) + "," + kWallRight));
    Frames(2);
    ASSERT_TRUE(Shown("Canvas/PickButton"));
    Face(90.0f);  // the wall
    Frames(1);
    // The wall is no item, yet a hit within reach leaves the button as it was. It takes a ray that
    // meets nothing to hide it.
    EXPECT_TRUE(Shown("Canvas/PickButton"));
    EXPECT_EQ(player->heldItem.Get(), Crate());
    Face(-90.0f);  // nothing within 2.8 m
    Frames(1);
    EXPECT_FALSE(Shown("Canvas/PickButton"));
    // heldItem outlasts the button, so it can't be used to tell whether an item is on offer right
    // now.
    EXPECT_EQ(player->heldItem.Get(), Crate());
    Face(0.0f);
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/PickButton"));
    // Hiding and showing the button again has not added a second listener.
    EXPECT_EQ(UiButton("PickButton")->onClick.ListenerCount(), 1u);
}

TEST_F(PlayerInteractionTest, AnItemBeyond2Point8MetresIsNotOffered) {
    // The crate reaches 0.2 m forward of its centre, so its front is at 3.6 - 0.2 = 3.4 m, past
    // the limit of 2.8 m.
    Load(PlayerScene().Objects(R"({"name": "Shelf", "position": [0, 0.7, 3.6],
        "components": [{"type": "BoxCollider", "size": [0.6, 1.4, 0.4]}]},
        {"prefab": "crate", "position": [0, 1.61, 3.6]})"));
    Frames(2);
    EXPECT_FALSE(Shown("Canvas/PickButton"));
    EXPECT_FALSE(player->heldItem);
}

TEST_F(PlayerInteractionTest, TheRayPassesThroughTriggerVolumesAndThePlayersOwnCapsule) {
    // The volume spans z = 0.9 to 1.1, between the eyes and the crate's front at 2.0. If triggers
    // counted, it would be the first thing hit and no item would be found.
    Load(PlayerScene().Objects(std::string(kShelfAndCrate) + R"(, {"name": "Fog", "layer": "Zone",
        "position": [0, 1.5, 1], "components": [{"type": "BoxCollider", "size": [3, 3, 0.2], "isTrigger": true}]})"));
    Frames(2);
    EXPECT_TRUE(Shown("Canvas/PickButton"));
    Face(180.0f);  // the ray starts inside the capsule and leaves it backwards: nothing there
    Frames(1);
    EXPECT_FALSE(Shown("Canvas/PickButton"));
}

// ---- door targeting ----

TEST_F(PlayerInteractionTest, ALockedDoorIsTargetedAndBoundButOffersNoButton) {
    Load(PlayerScene().Objects(kLockedDoorAhead));
    Frames(2);
    // Being locked affects the button's visibility alone. Target and listener are already in
    // place, so unlocking has nothing left to bind.
    EXPECT_EQ(player->targetDoor.Get(), Door("LockedDoor"));
    EXPECT_TRUE(player->doorBound);
    EXPECT_EQ(UiButton("DoorButton")->onClick.ListenerCount(), 1u);
    EXPECT_FALSE(Shown("Canvas/DoorButton"));
}

TEST_F(PlayerInteractionTest, LosingTheDoorUnbindsItsButton) {
    Load(PlayerScene().Objects(kDoorAhead));
    Frames(2);
    EXPECT_TRUE(Shown("Canvas/DoorButton"));
    Face(-90.0f);
    Frames(1);
    // Unlike the item, which stays in heldItem when the player looks away, a door out of sight is
    // forgotten along with its listener.
    EXPECT_FALSE(player->targetDoor);
    EXPECT_FALSE(player->doorBound);
    EXPECT_EQ(UiButton("DoorButton")->onClick.ListenerCount(), 0u);
    EXPECT_FALSE(Shown("Canvas/DoorButton"));
}

TEST_F(PlayerInteractionTest, TheDoorButtonOpensAndClosesTheDoor) {
    Load(PlayerScene().Objects(kDoorAhead));
    Frames(2);
    ASSERT_TRUE(Tap("Canvas/DoorButton"));
    // The door's state and the animator flag both change within the tap itself, before a frame
    // runs.
    EXPECT_TRUE(Door("Door")->isOpen);
    EXPECT_TRUE(Get<Animator>("Door/Leaf")->GetBool("OpenDoor"));
    ASSERT_TRUE(Tap("Canvas/DoorButton"));  // still targeted: the frame has not run
    EXPECT_FALSE(Door("Door")->isOpen);
    EXPECT_FALSE(Get<Animator>("Door/Leaf")->GetBool("OpenDoor"));
    ASSERT_TRUE(Tap("Canvas/DoorButton"));
    // The third tap leaves the door open again; the second that follows gives the leaf time to
    // finish its swing.
    Run(1.0);
    // Opened away from the player: the doorway is clear and the button gone.
    EXPECT_NEAR(ToEulerDegrees(Obj("Door/Leaf")->LocalRotation()).y, 95.0f, 0.5f);
    EXPECT_FALSE(player->targetDoor);
    EXPECT_FALSE(Shown("Canvas/DoorButton"));
}

TEST_F(PlayerInteractionTest, UsingTheDoorButtonWithNoDoorStillPlaysTheDoorSound) {
    // At full volume, silence before the call means that nothing is playing, not that the sound is
    // turned down.
    Prefs().SetFloat("Volume", 1.0f);
    Load(PlayerScene());
    Frames(1);
    EXPECT_EQ(Loudness(), 0.0f);
    // Called directly, since with no door in view there is no button to tap. It must cope with an
    // empty targetDoor.
    player->ControlDoor();
    EXPECT_GT(Loudness(), 0.01f);
}

// ---- lock targeting ----

TEST_F(PlayerInteractionTest, APadlockIsNeverTargetedBeforeTheKey) {
    Load(PlayerScene().Objects(kLockedDoorAhead));
    Frames(2);
    EXPECT_FALSE(player->targetLock);
    EXPECT_FALSE(player->lockBound);
    EXPECT_FALSE(Shown("Canvas/LockButton"));
    // Seen without the key, the padlock leaves the button exactly as it was.
    Obj("Canvas/LockButton")->SetActive(true);
    Frames(2);
    EXPECT_TRUE(Shown("Canvas/LockButton"));
    // The button was switched on by hand, so being visible does not mean it is bound.
    EXPECT_EQ(UiButton("LockButton")->onClick.ListenerCount(), 0u);
}

TEST_F(PlayerInteractionTest, WithTheKeyThePadlockOpensAndTheDoorCanBeOpenedNext) {
    Load(PlayerScene().Objects(kLockedDoorAhead), "2");
    // Given before the first frame, so the first cast already accepts the padlock.
    player->hasKey = true;
    Frames(1);
    EXPECT_EQ(player->targetLock.Get(), Get<LockControl>("LockedDoor/Leaf/Padlock"));
    EXPECT_TRUE(Shown("Canvas/LockButton"));
    EXPECT_FALSE(Shown("Canvas/DoorButton"));
    ASSERT_TRUE(Tap("Canvas/LockButton"));
    EXPECT_TRUE(Door("LockedDoor")->isUnlocked);
    EXPECT_FALSE(Door("LockedDoor")->isOpen);
    EXPECT_FALSE(player->isLevelWon);  // level 2 is won at "Home"
    // The tap unlocks at once, but targets and buttons follow on the next frame, when the ray is
    // cast again.
    Frames(1);
    EXPECT_FALSE(Shown("Canvas/LockButton"));
    EXPECT_FALSE(player->targetLock);
    EXPECT_TRUE(Shown("Canvas/DoorButton"));
}

TEST_F(PlayerInteractionTest, OpeningThePadlockWinsLevels1_6And12) {
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE(level);
        // A fresh scene for each level, so a win can't carry over to the next pass; the key has to
        // be given again too.
        Load(PlayerScene().Objects(kLockedDoorAhead), std::to_string(level));
        player->hasKey = true;
        Frames(1);
        // Without a target OpenLock does nothing, and the twelve levels that expect no win would
        // then pass without testing anything.
        ASSERT_TRUE(player->targetLock);
        player->OpenLock();
        EXPECT_EQ(player->isLevelWon, level == 1 || level == 6 || level == 12);
    }
}

TEST_F(PlayerInteractionTest, OpenLockWithNothingTargetedDoesNothing) {
    Prefs().SetFloat("Volume", 1.0f);
    Load(PlayerScene());
    player->OpenLock();
    EXPECT_FALSE(player->isLevelWon);
    // Here an empty target means silence as well, whereas ControlDoor plays its sound even without
    // a door.
    EXPECT_EQ(Loudness(), 0.0f);
}

// ---- picking up, carrying, throwing ----

TEST_F(PlayerInteractionTest, PickingUpPutsTheItemInHand) {
    Load(PlayerScene().Objects(kShelfAndCrate));
    PickCrate();
    SceneObject* crate = Crate();
    EXPECT_EQ(crate->Parent(), Obj("Player/MainCamera"));
    EXPECT_LT(glm::distance(crate->Position(), Obj("Player/MainCamera/HoldPoint")->Position()), 1e-4f);
    EXPECT_EQ(crate->Layer(), te->LayerByName("Carried"));
    Rigidbody* body = CrateBody();
    // In hand the body stays dynamic but loses its gravity and mass and is heavily damped. These
    // values last only while it is carried: the throw restores gravity, mass 1, drag 0.05 and
    // angular drag 0.
    EXPECT_FALSE(body->useGravity);
    EXPECT_EQ(body->drag, 10.0f);
    EXPECT_EQ(body->angularDrag, 10.0f);
    EXPECT_EQ(body->mass, 0.0f);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(Shown("Canvas/PickButton"));
    EXPECT_TRUE(Shown("Canvas/DropButton"));
    EXPECT_FALSE(Shown("Canvas/ThrowForceSlider"));
    EXPECT_FALSE(player->pickBound);
    // Picking up removes the listener, which merely looking away does not, so the item can be
    // bound anew once it is free.
    EXPECT_EQ(UiButton("PickButton")->onClick.ListenerCount(), 0u);
    Frames(10);
    EXPECT_FALSE(Shown("Canvas/PickButton"));  // what is carried is not offered again
}

TEST_F(PlayerInteractionTest, TheCarriedItemFollowsTheViewAndNeverPushesThePlayer) {
    Load(PlayerScene().Objects(kShelfAndCrate));
    PickCrate();
    Face(180.0f);  // away from the shelf
    Frames(2);
    const Vec3 hold = Obj("Player/MainCamera/HoldPoint")->Position();
    EXPECT_LT(glm::distance(Crate()->Position(), hold), 0.05f);
    EXPECT_LT(Crate()->Position().z, 0.0f);
    Axis("Vertical", 1.0f);
    // Gets the player up to speed first, so that the next second measures steady walking.
    Run(0.3);
    const float z0 = Body().Position().z;
    Run(1.0);
    // He walks towards -z, so z falls and the distance is the start minus the end.
    EXPECT_NEAR(z0 - Body().Position().z, 4.2f, 0.05f);  // full walking speed with the crate ahead
    EXPECT_LT(glm::distance(Crate()->Position(), Obj("Player/MainCamera/HoldPoint")->Position()), 0.1f);
}

TEST_F(PlayerInteractionTest, AKnockedItemComesBackAt3MetresASecondOrSnapsBackFromAfar) {
    Load(PlayerScene().Objects(kShelfAndCrate));
    PickCrate();
    Face(180.0f);
    Frames(2);
    SceneObject* hold = Obj("Player/MainCamera/HoldPoint");
    Crate()->SetPosition(hold->Position() + Vec3(1.0f, 0.0f, 0.0f));
    Frames(1);
    // One frame at 3 m/s covers 3 / 60 = 0.05 m, so 0.95 m of the 1 m gap remains.
    EXPECT_NEAR(glm::distance(Crate()->Position(), hold->Position()), 1.0f - 3.0f / 60.0f, 0.01f);
    // At 3 m/s a frame would still leave 3.45 m of this gap, so arriving in one frame proves the
    // snap.
    Crate()->SetPosition(hold->Position() + Vec3(0.0f, 0.0f, -3.5f));
    Frames(1);
    EXPECT_LT(glm::distance(Crate()->Position(), hold->Position()), 0.01f);
}

TEST_F(PlayerInteractionTest, TheThrowMeterSweepsUpAndDownWhileTheButtonIsHeld) {
    Load(PlayerScene().Objects(kShelfAndCrate));
    PickCrate();
    Press("Canvas/DropButton");
    EXPECT_TRUE(player->isChargingThrow);
    EXPECT_TRUE(Shown("Canvas/ThrowForceSlider"));
    Slider* meter = Get<Slider>("Canvas/ThrowForceSlider");
    std::vector<float> values;
    // The meter gains 0.07 a frame, 0.7 after ten, and so needs about 33 frames to reach 2.3. With
    // as many again for the way down, 80 frames show a full sweep and the start of the next.
    for (int i = 0; i < 80; ++i) {
        Frames(1);
        values.push_back(meter->Value());
    }
    EXPECT_NEAR(values[9], 0.7f, 1e-4f);
    const auto top = std::max_element(values.begin(), values.end());
    EXPECT_EQ(*top, 2.3f);
    // Searched from the top onwards, so that the bottom found is the one after the peak.
    const auto bottom = std::min_element(top, values.end());
    EXPECT_EQ(*bottom, 0.0f);
    EXPECT_GT(values.back(), 0.0f);  // and up again
    // max_element gives the first of equal peaks, so the climb before it must be strict. The same
    // goes for the descent to the first minimum.
    for (auto it = values.begin() + 1; it != top; ++it) EXPECT_GT(*it, *(it - 1));
    for (auto it = top + 1; it != bottom; ++it) EXPECT_LT(*it, *(it - 1));
    EXPECT_TRUE(player->isChargingThrow);
}

TEST_F(PlayerInteractionTest, ThrowingGivesTheItemTheChargedImpulse) {
    Load(PlayerScene().Objects(kShelfAndCrate));
    PickCrate();
    Face(180.0f);
    Frames(2);
    Press("Canvas/DropButton");
    Frames(10);
    // Read before the release, which hides the meter and turns its value into throwForce.
    const float charged = Get<Slider>("Canvas/ThrowForceSlider")->Value();
    const Vec3 before = CrateBody()->Velocity();  // what drifting in hand left it
    Release("Canvas/DropButton");
    EXPECT_FLOAT_EQ(player->throwForce, charged);
    EXPECT_FALSE(player->isChargingThrow);
    EXPECT_FALSE(player->isCarrying);
    // Level view, facing -z: (forward × 10, up 5) per unit of force, on 1 kg.
    const Vec3 v = CrateBody()->Velocity() - before;
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    // Ten frames of charge give 0.7, so the crate should gain 3.5 m/s upwards and 7 m/s along -z.
    // This holds only if its mass is back at 1 when the impulse acts.
    EXPECT_NEAR(v.y, 5.0f * charged, 1e-3f);
    EXPECT_NEAR(v.z, -10.0f * charged, 1e-3f);
    EXPECT_EQ(Crate()->Parent(), nullptr);
    EXPECT_EQ(Crate()->Layer(), te->LayerByName("Pick"));
    EXPECT_TRUE(CrateBody()->useGravity);
    EXPECT_EQ(CrateBody()->mass, 1.0f);
    EXPECT_EQ(CrateBody()->drag, 0.05f);
    EXPECT_EQ(CrateBody()->angularDrag, 0.0f);
    EXPECT_FALSE(Shown("Canvas/DropButton"));
    EXPECT_FALSE(Shown("Canvas/ThrowForceSlider"));
    EXPECT_FALSE(player->pickBound);
    Run(1.0);
    EXPECT_LT(Crate()->Position().z, -3.0f);
}

TEST_F(PlayerInteractionTest, ANearZeroThrowJustDropsTheItem) {
    Load(PlayerScene().Objects(kShelfAndCrate));
    PickCrate();
    Face(180.0f);
    Frames(2);
    const Vec3 start = Crate()->Position();
    Press("Canvas/DropButton");
    // No frame runs between press and release, so the meter has not left 0 and the impulse is nil.
    Release("Canvas/DropButton");
    EXPECT_EQ(player->throwForce, 0.0f);
    Run(1.0);
    const Vec3 end = Crate()->Position();
    EXPECT_LT(glm::length(Vec2(end.x - start.x, end.z - start.z)), 0.05f);
    // The crate's centre rests half its height, 0.2 m, above the floor.
    EXPECT_NEAR(end.y, 0.2f, 0.02f);  // on the floor
}

TEST_F(PlayerInteractionTest, ReleasingTheThrowWithEmptyHandsThrowsNothing) {
    Load(PlayerScene().Objects(kShelfAndCrate));
    Frames(2);
    ASSERT_EQ(player->heldItem.Get(), Crate());  // looked at, not picked up
    const Vec3 start = Crate()->Position();
    // heldItem is set here although nothing is carried, so a throw that checked heldItem alone
    // would fling the crate off its shelf.
    player->DropButtonDown();
    player->DropButtonUp();
    Run(0.5);
    EXPECT_LT(glm::distance(Crate()->Position(), start), 0.01f);
    EXPECT_EQ(Crate()->Layer(), te->LayerByName("Pick"));
}

}  // namespace
}  // namespace hh::test
