// Colliders, bodies and the character mover as scene components: they follow
// their objects, their trigger events reach behaviours on both objects, and
// queries name the object hit.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

// Records trigger events in the order they arrive, as "enter:<name>" or "exit:<name>" of the other
// object, so a test can compare the whole sequence and catch repeats as well as gaps.
struct TriggerLog : Component {
    std::vector<std::string> events;
    void OnTriggerEnter(Collider& other) override { events.push_back("enter:" + other.Object().Name()); }
    void OnTriggerExit(Collider& other) override { events.push_back("exit:" + other.Object().Name()); }
    // Empty because the log has no settings to read from scene text.
    static void Register(TypeBuilder<TriggerLog>&) {}
};

class PhysicsSystemTest : public ::testing::Test {
protected:
    // Types are registered before a test loads its scene, because the scene text refers to
    // components by type name.
    void SetUp() override {
        RegisterPhysicsTypes(te->Types());
        te->Types().Add<TriggerLog>("TriggerLog");
        te->AddSystem(std::make_unique<PhysicsSystem>(*te));
    }
    // Takes one or more JSON objects separated by commas, without the surrounding brackets.
    void Load(const std::string& objects) { te.LoadText("t", R"({"objects": [)" + objects + "]}"); }
    // The object must exist, since the lookup result is used unchecked.
    TriggerLog* LogOf(const char* path) { return te->FindPath(path)->GetComponent<TriggerLog>(); }
    test::TestEngine te;
};

// A 1 m thick box centred at y = -0.5, which puts its top at y = 0.
const char* kFloor = R"({"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})";

TEST_F(PhysicsSystemTest, ABodyFallsAndItsObjectFollows) {
    Load(std::string(kFloor) + R"(, {"name": "Crate", "position": [0, 3, 0],
        "components": [{"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"type": "Rigidbody", "mass": 1}]})");
    // The fall of 2.85 m takes about 0.76 s, and the rest of the time lets the crate settle at
    // half its 0.3 m size.
    te.Run(2.0);
    EXPECT_NEAR(te->FindByName("Crate")->Position().y, 0.15f, 0.02f);
}

TEST_F(PhysicsSystemTest, TriggerEventsReachBothObjectsOncePerEntry) {
    Load(R"({"name": "Zone", "position": [0, 0, 5], "components": [
            {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}, {"type": "TriggerLog"}]},
          {"name": "Walker", "position": [0, 0, 0], "components": [
            {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8},
            {"type": "Rigidbody", "isKinematic": true}, {"type": "TriggerLog"}]})");
    auto* walker = te->FindByName("Walker");
    for (int i = 0; i <= 100; ++i) {  // walks straight through the zone, moved by its transform
        // The zone spans z from 4 to 6, so with its 0.4 m radius the walker overlaps it from about
        // 3.6 to 6.4. That is many frames at 0.1 m each, yet the logs may hold a single enter and
        // exit.
        walker->SetPosition(Vec3(0, 0, i * 0.1f));
        te.Frames(1, 0.02);
    }
    EXPECT_EQ(LogOf("Zone")->events, (std::vector<std::string>{"enter:Walker", "exit:Walker"}));
    EXPECT_EQ(LogOf("Walker")->events, (std::vector<std::string>{"enter:Zone", "exit:Zone"}));
}

TEST_F(PhysicsSystemTest, HidingOrDestroyingAnObjectEndsItsOverlapWithoutAStrayEvent) {
    Load(R"({"name": "Zone", "components": [
            {"type": "BoxCollider", "size": [4, 4, 4], "isTrigger": true}, {"type": "TriggerLog"}]},
          {"name": "A", "components": [{"type": "SphereCollider", "radius": 0.3}, {"type": "Rigidbody", "isKinematic": true}]},
          {"name": "B", "position": [1, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.3},
                                                                {"type": "Rigidbody", "isKinematic": true}]})");
    te.Frames(3, 0.02);
    auto* log = LogOf("Zone");
    // Both spheres start inside the zone, which reaches 2 m to each side, so these are two enters.
    EXPECT_EQ(log->events.size(), 2u);
    te->FindByName("A")->SetActive(false);
    te->Destroy(te->FindByName("B"));
    te.Frames(5, 0.02);
    // Neither hiding A nor destroying B may add an exit to the log.
    EXPECT_EQ(log->events.size(), 2u);
    te->FindByName("A", true)->SetActive(true);
    te.Frames(2, 0.02);
    // The overlap was really dropped while A was hidden, so showing it again counts as a new
    // entry.
    ASSERT_EQ(log->events.size(), 3u);
    EXPECT_EQ(log->events.back(), "enter:A");
}

TEST_F(PhysicsSystemTest, RaysNameTheObjectHitAndPassThroughTriggers) {
    // The name has to exist before loading, because the door's JSON refers to its layer by name.
    te->SetLayerName(10, "DoorMainLayer");
    Load(R"({"name": "Zone", "position": [0, 0, 2], "components": [{"type": "BoxCollider", "size": [3, 3, 1], "isTrigger": true}]},
          {"name": "Door", "layer": "DoorMainLayer", "position": [0, 0, 4], "components": [{"type": "BoxCollider", "size": [1, 2, 0.1]}]},
          {"name": "Wall", "position": [0, 0, 6], "components": [{"type": "BoxCollider", "size": [4, 4, 0.2]}]})");
    auto& phys = *PhysicsSystem::Of(*te);
    auto hit = phys.Raycast(Vec3(0), Vec3(0, 0, 1), 10.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->Name(), "Door");
    // The door is 0.1 m thick around z = 4, so its near face is at 3.95. The trigger in front of
    // it, from 1.5 to 2.5, is not reported.
    EXPECT_NEAR(hit->distance, 3.95f, 1e-3f);
    // Clears only bit 10, the door's layer, so the ray goes on to the wall.
    auto wall = phys.Raycast(Vec3(0), Vec3(0, 0, 1), 10.0f, ~(1u << 10));
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->object->Name(), "Wall");
    // A 3 m ray crosses the trigger but ends short of the door, which gives an empty result.
    EXPECT_FALSE(phys.Raycast(Vec3(0), Vec3(0, 0, 1), 3.0f));
    // Moving the door by its transform moves its collider.
    te->FindByName("Door")->SetPosition(Vec3(5, 0, 4));
    // No frame runs after the door is moved, so the query itself must pick up the new transform.
    EXPECT_EQ(phys.Raycast(Vec3(0), Vec3(0, 0, 1), 10.0f)->object->Name(), "Wall");
}

TEST_F(PhysicsSystemTest, TheCharacterMoverWalksItsObjectEntersTriggersAndIsSeenByRays) {
    Load(std::string(kFloor) + R"(,
          {"name": "Zone", "position": [0, 1, 3], "components": [
            {"type": "BoxCollider", "size": [2, 2, 1], "isTrigger": true}, {"type": "TriggerLog"}]},
          {"name": "Player", "position": [0, 0.9, 0], "components": [
            {"type": "CharacterMover", "radius": 0.4, "height": 1.8}, {"type": "TriggerLog"}]})");
    auto* player = te->FindByName("Player");
    auto* mover = player->GetComponent<CharacterMover>();
    for (int i = 0; i < 100; ++i) {  // 2 s at 2 m/s, plus a little gravity
        // 100 moves of 0.04 m make 4 m. The zone ends at z = 3.5 and the capsule's back is then at
        // about 3.6, just far enough for the exit event.
        mover->Move(Vec3(0, -0.01f, 2.0f * 0.02f));
        te.Frames(1, 0.02);
    }
    EXPECT_NEAR(player->Position().z, 4.0f, 0.05f);
    EXPECT_TRUE(mover->IsGrounded());
    EXPECT_EQ(LogOf("Zone")->events, (std::vector<std::string>{"enter:Player", "exit:Player"}));
    // Comes from beyond the player towards -z, so it meets the capsule before the zone behind it.
    auto seen = PhysicsSystem::Of(*te)->Raycast(Vec3(0, 1, 10), Vec3(0, 0, -1), 20.0f);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->object, player);
}

TEST_F(PhysicsSystemTest, AMassOfZeroKeepsTheBodyMovingAndGravityCanBeSwitched) {
    Load(R"({"name": "Item", "position": [0, 5, 0], "components": [
            {"type": "SphereCollider", "radius": 0.1}, {"type": "Rigidbody"}]})");
    auto* rb = te->FindByName("Item")->GetComponent<Rigidbody>();
    te.Frames(1, 0.02);
    rb->SetMass(0.0f);
    rb->SetUseGravity(false);
    // Cancels the speed gained in the first frame, when gravity was still on.
    rb->SetVelocity(Vec3(0));
    te.Run(1.0, 0.02);
    // With gravity still acting, 1 s would have dropped the item by about 4.9 m.
    EXPECT_NEAR(te->FindByName("Item")->Position().y, 5.0f, 0.05f);
    rb->SetMass(1.0f);
    // At mass 1 an impulse of 2 gives 2 m/s, which also shows that the body still reacts after its
    // time at mass 0.
    rb->AddImpulse(Vec3(2, 0, 0));
    te.Run(0.5, 0.02);
    EXPECT_NEAR(rb->Velocity().x, 2.0f, 0.05f);
    rb->SetUseGravity(true);
    te.Run(0.5, 0.02);
    // Half a second of gravity gives about -4.9 m/s, so -3 leaves a wide margin.
    EXPECT_LT(rb->Velocity().y, -3.0f);
}

}  // namespace
}  // namespace hh
