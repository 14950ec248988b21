#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/physics/CapsuleMover.h"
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
    CapsuleMoverDesc desc;
    desc.position = {0.0f, 0.91f, 0.0f};
    CapsuleMover player(world, desc);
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
    for (int i = 0; i < 3; ++i)
        visitors.push_back(AddBox(world, {10.0f, 10.0f, 3.0f * i}, Vec3{0.2f}, BodyKind::Kinematic));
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

// Spheres and upright capsules are tested against boxes exactly; a trigger made of the box's triangles
// goes through Bullet's own test. Near the surface both must agree.
TEST(PhysicsTriggerAgreement, ExactOverlapsMatchBulletsNearABoxSurface) {
    std::mt19937 rng(99u);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Vec3> corners;
    PhysicsWorld world;  // one world, its bodies replaced case by case
    int compared = 0, touching = 0;
    for (int i = 0; i < 400; ++i) {
        const bool capsule = i % 2 == 0;
        const Vec3 h{0.3f + std::abs(unit(rng)), 0.3f + std::abs(unit(rng)), 0.3f + std::abs(unit(rng))};
        const Quat q = glm::angleAxis(3.2f * unit(rng),
                                      capsule ? kUp : glm::normalize(Vec3{unit(rng), 1.0f, unit(rng)}));
        const float radius = 0.3f, height = 1.4f;
        const float half = capsule ? 0.5f * height - radius : 0.0f;
        const Vec3 centre =
            q * Vec3{(h.x + 0.4f) * unit(rng), (h.y + 0.4f + half) * unit(rng), (h.z + 0.4f) * unit(rng)};

        // Independent distance: from the capsule's segment to the box, in the box's frame.
        const Vec3 local = glm::inverse(q) * centre;
        const Vec3 segment = glm::inverse(q) * Vec3{0.0f, half, 0.0f};
        float gap = 1e9f;
        for (int k = 0; k <= 200; ++k) {
            const Vec3 p = local + segment * (static_cast<float>(k) / 100.0f - 1.0f);
            const Vec3 outside = glm::max(glm::abs(p) - h, Vec3{0.0f});
            const float inside = std::min({h.x - std::abs(p.x), h.y - std::abs(p.y), h.z - std::abs(p.z)});
            gap = std::min(gap, (glm::length(outside) > 0.0f ? glm::length(outside) : -inside) - radius);
        }
        if (std::abs(gap) < 0.01f || gap < -0.2f) continue;  // ambiguous, or deep inside a hollow mesh

        auto entered = [&](bool mesh) {
            BodyDesc zone;
            corners.clear();
            for (int c = 0; c < 8; ++c)
                corners.push_back({(c & 1) ? h.x : -h.x, (c & 2) ? h.y : -h.y, (c & 4) ? h.z : -h.z});
            zone.shape =
                mesh ? ShapeDesc::Mesh(corners, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5})
                     : ShapeDesc::Box(h);
            zone.rotation = q;
            zone.isTrigger = true;
            const BodyId z = world.Add(zone);
            BodyDesc visitor;
            visitor.shape = capsule ? ShapeDesc::Capsule(radius, height) : ShapeDesc::Sphere(radius);
            visitor.kind = BodyKind::Kinematic;
            visitor.position = centre;
            const BodyId v = world.Add(visitor);
            world.Step(kDt);
            const bool any = !world.TriggerEvents().empty();
            world.Remove(z);
            world.Remove(v);
            return any;
        };
        const bool exact = entered(false);
        EXPECT_EQ(exact, gap < 0.0f) << "case " << i << " gap " << gap;
        EXPECT_EQ(exact, entered(true)) << "case " << i << " gap " << gap;
        ++compared;
        touching += exact ? 1 : 0;
    }
    EXPECT_GT(compared, 150);
    EXPECT_GT(touching, 30);
}

TEST(PhysicsTriggerAgreement, SpheresAndCapsulesOverlapWhenCloserThanTheirRadii) {
    // A sphere trigger of 1 m and a standing capsule trigger; visitors placed just in and just out.
    struct Case {
        bool capsuleZone;
        bool capsuleVisitor;
        Vec3 offset;  // visitor centre from the zone centre
        bool overlaps;
    };
    const float r = 0.3f;  // visitors' radius; capsule visitors are 1.4 m tall, the zone capsule 2 m x 0.5 m
    const Case cases[] = {
        {false, false, {1.0f + r - 0.01f, 0.0f, 0.0f}, true},
        {false, false, {1.0f + r + 0.01f, 0.0f, 0.0f}, false},
        {false, true, {0.0f, 1.0f + 0.7f - 0.01f, 0.0f}, true},  // end on
        {false, true, {0.0f, 1.0f + 0.7f + 0.01f, 0.0f}, false},
        {false, true, {1.0f + r + 0.01f, 0.3f, 0.0f}, false},  // side on, beside its straight part
        {true, false, {0.0f, 0.5f, 0.5f + r - 0.01f}, true},
        {true, false, {0.0f, 1.0f + r + 0.01f, 0.0f}, false},
        {true, true, {0.0f, 0.5f + 0.4f + 0.5f + r - 0.01f, 0.0f}, true},  // cap on cap
        {true, true, {0.0f, 0.5f + 0.4f + 0.5f + r + 0.01f, 0.0f}, false},
        {true, true, {0.5f + r + 0.01f, 0.3f, 0.0f}, false},  // side by side
        {true, true, {0.5f + r - 0.01f, 0.3f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        PhysicsWorld world;
        BodyDesc zone;
        zone.shape = c.capsuleZone ? ShapeDesc::Capsule(0.5f, 2.0f) : ShapeDesc::Sphere(1.0f);
        zone.isTrigger = true;
        world.Add(zone);
        BodyDesc visitor;
        visitor.shape = c.capsuleVisitor ? ShapeDesc::Capsule(r, 1.4f) : ShapeDesc::Sphere(r);
        visitor.kind = BodyKind::Kinematic;
        visitor.position = c.offset;
        world.Add(visitor);
        world.Step(kDt);
        EXPECT_EQ(!world.TriggerEvents().empty(), c.overlaps)
            << c.capsuleZone << c.capsuleVisitor << " at " << c.offset.x << "," << c.offset.y << ","
            << c.offset.z;
    }
}

}  // namespace
}  // namespace hh
