#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsTestScene.h"

namespace hh {
namespace {

using test::AddBox;
using test::AddSphere;
using test::AddTriggerBox;

constexpr float kDt = 0.02f;
const Quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// A world with a 2 m trigger cube at the origin, and every event of every step kept in order.
class PhysicsTriggers : public ::testing::Test {
protected:
    PhysicsWorld world;
    BodyId zone;
    std::vector<TriggerEvent> log;

    void SetUp() override { zone = AddTriggerBox(world, Vec3{0.0f}, Vec3{1.0f}); }

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            world.Step(kDt);
            log.insert(log.end(), world.TriggerEvents().begin(), world.TriggerEvents().end());
        }
    }

    int Count(BodyId trigger, BodyId other, bool entered) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const TriggerEvent& e) {
            return e.trigger == trigger && e.other == other && e.entered == entered;
        }));
    }

    // Exactly one enter followed by exactly one exit.
    void ExpectOneVisit(BodyId trigger, BodyId other) const {
        EXPECT_EQ(Count(trigger, other, true), 1);
        EXPECT_EQ(Count(trigger, other, false), 1);
        EXPECT_EQ(log.size(), 2u);
        if (log.size() == 2u) {
            EXPECT_TRUE(log[0].entered);
            EXPECT_FALSE(log[1].entered);
        }
    }
};

TEST_F(PhysicsTriggers, ADynamicBodyFallingThroughEntersOnceAndExitsOnce) {
    const BodyId ball = AddSphere(world, {0.0f, 3.0f, 0.0f}, 0.25f, BodyKind::Dynamic);
    Step(60);
    EXPECT_LT(world.GetPosition(ball)->y, -2.0f);  // no contact response
    ExpectOneVisit(zone, ball);
}

TEST_F(PhysicsTriggers, AKinematicBodyMovedBySetPoseEntersAndExits) {
    BodyDesc d;
    d.shape = ShapeDesc::Capsule(0.3f, 1.8f);
    d.kind = BodyKind::Kinematic;
    d.position = {-3.0f, 0.0f, 0.0f};
    const BodyId agent = world.Add(d);
    for (int i = 0; i < 60; ++i) {
        world.SetPose(agent, {-3.0f + 0.1f * static_cast<float>(i + 1), 0.0f, 0.0f}, kIdentity);
        Step();
        if (i == 30) {
            EXPECT_EQ(Count(zone, agent, true), 1);  // still inside: no exit yet
            EXPECT_EQ(Count(zone, agent, false), 0);
        }
    }
    ExpectOneVisit(zone, agent);
}

TEST_F(PhysicsTriggers, TheCharacterMoverEntersAndExits) {
    test::AddFloor(world);
    world.SetPose(zone, {3.0f, 1.0f, 0.0f}, kIdentity);
    CharacterMoverDesc desc;
    desc.position = {0.0f, 0.91f, 0.0f};
    CharacterMover player(world, desc);
    for (int i = 0; i < 100; ++i) {
        player.Move({0.06f, -0.01f, 0.0f}, kDt);
        Step();
    }
    EXPECT_GT(player.Position().x, 5.5f);  // walked through it
    ExpectOneVisit(zone, player.Body());
}

TEST_F(PhysicsTriggers, AMovingTriggerEnteringAStaticTriggerRaisesEvents) {
    const BodyId probe = AddTriggerBox(world, {-3.0f, 0.0f, 0.0f}, Vec3{0.25f}, BodyKind::Kinematic);
    for (int i = 0; i < 60; ++i) {
        world.SetPose(probe, {-3.0f + 0.1f * static_cast<float>(i + 1), 0.0f, 0.0f}, kIdentity);
        Step();
    }
    // One event per pair; the trigger of the pair is the lower index.
    ASSERT_LT(zone.index, probe.index);
    ExpectOneVisit(zone, probe);
}

TEST_F(PhysicsTriggers, ADynamicTriggerFallingPastAStaticOneRaisesEvents) {
    BodyDesc d;
    d.shape = ShapeDesc::Sphere(0.2f);
    d.kind = BodyKind::Dynamic;
    d.isTrigger = true;
    d.position = {0.0f, 3.0f, 0.0f};
    const BodyId drop = world.Add(d);
    Step(60);
    ExpectOneVisit(zone, drop);
}

TEST_F(PhysicsTriggers, StaticBodiesNeverRaiseEventsWithStaticTriggers) {
    const BodyId wall = AddBox(world, {0.5f, 0.0f, 0.0f}, Vec3{0.5f});
    const BodyId other = AddTriggerBox(world, {-0.5f, 0.0f, 0.0f}, Vec3{0.5f});
    Step(5);
    world.SetPose(wall, {5.0f, 0.0f, 0.0f}, kIdentity);
    Step(5);
    world.SetPose(wall, {0.0f, 0.0f, 0.0f}, kIdentity);
    Step(5);
    EXPECT_TRUE(log.empty());
    (void)other;
}

TEST_F(PhysicsTriggers, RemovingABodyInsideEndsItsOverlapSilently) {
    const BodyId box = AddBox(world, Vec3{0.0f}, Vec3{0.3f}, BodyKind::Kinematic);
    Step();
    ASSERT_EQ(Count(zone, box, true), 1);
    world.Remove(box);
    Step(10);
    EXPECT_EQ(log.size(), 1u);

    // The same slot, reused inside the trigger: a new body, a new enter.
    const BodyId again = AddBox(world, Vec3{0.0f}, Vec3{0.3f}, BodyKind::Kinematic);
    ASSERT_EQ(again.index, box.index);
    Step();
    EXPECT_EQ(Count(zone, again, true), 1);

    // Removing the trigger itself: no exit either.
    world.Remove(zone);
    Step(5);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(PhysicsTriggers, DisablingInsideEndsTheOverlapAndEnablingEntersAfresh) {
    const BodyId box = AddBox(world, Vec3{0.0f}, Vec3{0.3f}, BodyKind::Kinematic);
    Step();
    world.SetEnabled(box, false);
    Step(5);
    EXPECT_EQ(log.size(), 1u);
    world.SetEnabled(box, true);
    Step(5);
    EXPECT_EQ(Count(zone, box, true), 2);
    EXPECT_EQ(Count(zone, box, false), 0);

    world.SetEnabled(zone, false);
    Step(3);
    world.SetEnabled(zone, true);
    Step(3);
    EXPECT_EQ(Count(zone, box, true), 3);
    EXPECT_EQ(Count(zone, box, false), 0);
}

TEST_F(PhysicsTriggers, OverlappingBoundsWithoutTouchingShapesAreNoOverlap) {
    // A sphere off the cube's corner: their bounding boxes overlap, the shapes do not.
    const BodyId ball = AddSphere(world, {1.6f, 1.6f, 1.6f}, 0.9f, BodyKind::Kinematic);
    // A box turned 45 degrees about z beside the cube's top-left edge, likewise.
    const Quat turned = glm::angleAxis(glm::radians(45.0f), Vec3{0.0f, 0.0f, 1.0f});
    const BodyId box = AddBox(world, {-1.6f, 1.6f, 0.0f}, Vec3{0.5f}, BodyKind::Kinematic, 0, turned);
    Step(5);
    world.SetPose(ball, {1.55f, 1.55f, 1.55f}, kIdentity);
    world.SetPose(box, {-1.55f, 1.55f, 0.0f}, turned);  // its face 0.28 m from the edge
    Step(5);
    EXPECT_TRUE(log.empty());

    world.SetPose(ball, {1.4f, 1.4f, 1.4f}, kIdentity);  // corner distance 0.69 < 0.9
    world.SetPose(box, {-1.3f, 1.3f, 0.0f}, turned);     // its face past the edge
    Step();
    EXPECT_EQ(Count(zone, ball, true), 1);
    EXPECT_EQ(Count(zone, box, true), 1);
}

TEST_F(PhysicsTriggers, ASleepingBodyInsideStaysInside) {
    test::AddFloor(world);
    world.SetPose(zone, {0.0f, 1.0f, 0.0f}, kIdentity);
    BodyDesc d;
    d.shape = ShapeDesc::Box(Vec3{0.25f});
    d.kind = BodyKind::Dynamic;
    d.position = {0.0f, 0.5f, 0.0f};
    const BodyId crate = world.Add(d);
    Step(300);
    EXPECT_TRUE(world.IsSleeping(crate));
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(Count(zone, crate, true), 1);
}

TEST_F(PhysicsTriggers, LayersThatDoNotCollideRaiseNoEvents) {
    world.SetLayer(zone, 6);
    world.SetLayersCollide(6, 1, false);
    const BodyId ball = AddSphere(world, {0.0f, 3.0f, 0.0f}, 0.25f, BodyKind::Dynamic);
    world.SetLayer(ball, 1);
    Step(60);
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTriggers, EventsOfAStepAreOrderedByTriggerThenOther) {
    const BodyId second = AddTriggerBox(world, {5.0f, 0.0f, 0.0f}, Vec3{1.0f});
    std::vector<BodyId> visitors;
    for (int i = 0; i < 3; ++i) visitors.push_back(AddBox(world, {10.0f, 10.0f, 3.0f * i}, Vec3{0.2f}, BodyKind::Kinematic));
    Step();
    // Into both triggers in one step, in an order unlike the indices.
    world.SetPose(visitors[2], {0.0f, 0.0f, 0.0f}, kIdentity);
    world.SetPose(visitors[0], {5.0f, 0.0f, 0.0f}, kIdentity);
    world.SetPose(visitors[1], {0.0f, 0.5f, 0.0f}, kIdentity);
    Step();
    const auto& events = world.TriggerEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].trigger, zone);
    EXPECT_EQ(events[0].other, visitors[1]);
    EXPECT_EQ(events[1].trigger, zone);
    EXPECT_EQ(events[1].other, visitors[2]);
    EXPECT_EQ(events[2].trigger, second);
    EXPECT_EQ(events[2].other, visitors[0]);
    Step();
    EXPECT_TRUE(world.TriggerEvents().empty());  // events are per step
}

}  // namespace
}  // namespace hh
