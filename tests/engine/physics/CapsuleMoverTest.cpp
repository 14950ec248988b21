/*
 * Drives a capsule mover through small physics scenes and checks where it ends up, whether it is
 * grounded, and which collision flags and hits it reports. Most tests place boxes, ramps or stairs
 * on a shared floor, spawn the mover and tick it with a horizontal velocity while the fixture
 * supplies the fall speed. Each tick moves the capsule first and steps the world afterwards, so
 * impulses given during a move act in the same tick. Parameterised suites repeat the step, stair
 * and thin wall scenes over several speeds and time steps. Expected positions come from box faces,
 * the capsule radius and distance as speed times time.
 */
#include "engine/physics/CapsuleMover.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/PhysicsTestScene.h"

namespace hh {
namespace {

using test::AddBox;
using test::AddFloor;

constexpr float kRadius = 0.4f;
constexpr float kHeight = 1.8f;
// The mover's position is the capsule's centre, so feet and head lie this far below and above it.
constexpr float kHalf = 0.5f * kHeight;
constexpr float kStepDt = 0.02f;

// A player standing on the floor (top at y = 0) at x, z, driven the way a first-person controller
// drives it: horizontal speed from input, gravity accumulated while airborne.
class CharacterMoverScene : public ::testing::Test {
protected:
    // Declared before the mover so that it is destroyed after it: the mover's destructor removes
    // its capsule from this world.
    PhysicsWorld world;
    std::unique_ptr<CapsuleMover> mover;
    // Vertical speed in m/s, negative downwards. It carries over from tick to tick, and a test
    // that calls Move directly must set it before going back to Tick.
    float fallSpeed = 0.0f;

    void SetUp() override { AddFloor(world); }

    // Overwrites the radius, height and position in `desc`, so a caller can only choose the other
    // settings, such as the collide mask. Geometry the mover should stand on has to be added
    // before this call, because the closing tick already looks for the ground.
    void Spawn(float x = 0.0f, float z = 0.0f, float bottom = 0.0f, CapsuleMoverDesc desc = {}) {
        desc.radius = kRadius;
        desc.height = kHeight;
        // `bottom` is the height of the feet. The extra centimetre starts the capsule clear of the
        // surface instead of touching it.
        desc.position = {x, bottom + kHalf + 0.01f, z};
        mover = std::make_unique<CapsuleMover>(world, desc);
        Tick({0.0f, 0.0f, 0.0f});  // find the ground
    }

    float Bottom() const { return mover->Position().y - kHalf; }

    CollisionFlags Tick(Vec3 velocity, float dt = kStepDt) {
        // On the ground a constant -0.5 m/s replaces the accumulated speed: at 0.02 s that presses
        // the capsule down by 1 cm a tick, which keeps the floor contact reported. It also means a
        // walk off a ledge starts falling from -0.5 m/s and not from an old landing speed.
        fallSpeed = mover->IsGrounded() ? -0.5f : fallSpeed - 9.81f * dt;
        const CollisionFlags flags = mover->Move({velocity.x * dt, fallSpeed * dt, velocity.z * dt}, dt);
        world.Step(dt);
        return flags;
    }

    void Walk(Vec3 velocity, float seconds, float dt = kStepDt) {
        // Rounds instead of truncating, since 0.5f / 0.02f may come out just under 25 and would
        // then lose a tick.
        const int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i) Tick(velocity, dt);
    }
};

TEST_F(CharacterMoverScene, StandsOnFlatGroundAndReportsExactlyBelowWhileWalking) {
    Spawn();
    EXPECT_TRUE(mover->IsGrounded());
    EXPECT_NEAR(Bottom(), 0.0f, 0.02f);
    for (int i = 0; i < 50; ++i) {
        // Compares the whole flag set, so a stray Sides contact with the flat floor fails as
        // surely as a missing Below.
        ASSERT_EQ(Tick({3.0f, 0.0f, 1.0f}), CollisionFlags::Below) << "frame " << i;
        ASSERT_TRUE(mover->IsGrounded());
    }
    // 50 ticks of 0.02 s make 1 s, so the distances equal the speeds: 3 m and 1 m. Friction with
    // the floor must not eat into them.
    EXPECT_NEAR(mover->Position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(mover->Position().z, 1.0f, 1e-3f);
    EXPECT_NEAR(Bottom(), 0.0f, 0.02f);
}

TEST_F(CharacterMoverScene, VelocityIsTheActualDisplacementOverDt) {
    Spawn();
    Tick({2.0f, 0.0f, 0.0f});
    EXPECT_NEAR(mover->Velocity().x, 2.0f, 1e-3f);
    // The tick asked for a downward speed, but the floor took it up, so the measured vertical
    // speed is zero.
    EXPECT_NEAR(mover->Velocity().y, 0.0f, 1e-3f);
    // Against a wall the requested speed is not the actual one.
    AddBox(world, {0.0f + kRadius + 0.1f + 0.5f, 1.0f, 0.0f}, {0.5f, 1.0f, 2.0f});
    // The box's near face is at x = 1.0 - 0.5 = 0.5, so the capsule is stopped at about x = 0.1.
    // It already stands at 0.04, and the 1 m requested here is far more than the remaining gap.
    Walk({2.0f, 0.0f, 0.0f}, 0.5f);
    EXPECT_NEAR(mover->Velocity().x, 0.0f, 1e-3f);
}

struct StepCase {
    float stepHeight;
    float speed;
    bool climbs;
};

// The scene class already brings in ::testing::Test, so only the parameter interface is added;
// inheriting TestWithParam would bring in a second Test base.
class CharacterMoverSteps : public CharacterMoverScene, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CharacterMoverSteps, ClimbsStepsUpToTheStepOffsetOnly) {
    const StepCase c = GetParam();
    Spawn();
    const float stepFace = 1.0f;
    // Centre and half extent are both half the step height, which puts the bottom on the floor and
    // the top at exactly `stepHeight`. In x the step runs from 1 to 5.
    AddBox(world, {stepFace + 2.0f, 0.5f * c.stepHeight, 0.0f}, {2.0f, 0.5f * c.stepHeight, 2.0f});
    // Dividing by the speed requests 2.5 m of travel at each pace, which ends on top of the step
    // and well before its far edge.
    Walk({c.speed, 0.0f, 0.0f}, 2.5f / c.speed);
    if (c.climbs) {
        // Beyond 1.4 the whole capsule is past the edge, so it rests on the top and not on the
        // rim.
        EXPECT_GT(mover->Position().x, stepFace + kRadius);
        EXPECT_NEAR(Bottom(), c.stepHeight, 0.02f);
        EXPECT_TRUE(mover->IsGrounded());
    } else {
        // A refused step acts as a wall: the centre stops near 1.0 - 0.4 = 0.6, with at most 5 cm
        // of gap and no climb.
        EXPECT_LT(mover->Position().x, stepFace - kRadius + 0.001f);
        EXPECT_GT(mover->Position().x, stepFace - kRadius - 0.05f);
        EXPECT_NEAR(Bottom(), 0.0f, 0.02f);
    }
}

// The heights bracket the limit: 0.3 m is climbed and 0.35 m is not. The speeds vary the travel
// per tick from 1 cm (0.5 m/s) to 14 cm (7 m/s), so climbing must not depend on momentum.
INSTANTIATE_TEST_SUITE_P(Heights, CharacterMoverSteps,
                         ::testing::Values(StepCase{0.25f, 3.0f, true}, StepCase{0.3f, 3.0f, true},
                                           StepCase{0.25f, 0.5f, true}, StepCase{0.29f, 7.0f, true},
                                           StepCase{0.5f, 3.0f, false}, StepCase{0.35f, 1.0f, false},
                                           StepCase{1.0f, 7.0f, false}));

struct StairCase {
    float dt;
    float speed;
};

class CharacterMoverStairs : public CharacterMoverScene, public ::testing::WithParamInterface<StairCase> {};

TEST_P(CharacterMoverStairs, WalksUpAStaircaseToTheTopAndBackDownWithoutLeavingTheGround) {
    const StairCase c = GetParam();
    Spawn();
    constexpr int kSteps = 16;
    constexpr float kRise = 0.2f, kRun = 0.28f;
    test::AddStairs(world, 1.0f, kSteps, kRise, kRun);
    const float top = kRise * kSteps;
    // 16 runs of 0.28 m put the landing at x = 5.48, and 16 rises of 0.2 m put it 3.2 m up. The
    // walk aims 1 m beyond that.
    const float landingX = 1.0f + kRun * kSteps;
    Walk({c.speed, 0.0f, 0.0f}, (landingX + 1.0f) / c.speed, c.dt);
    EXPECT_GT(mover->Position().x, landingX + 0.5f);
    EXPECT_NEAR(Bottom(), top, 0.02f);
    EXPECT_TRUE(mover->IsGrounded());

    // Down again: the mover follows each step down instead of falling off it.
    int airborne = 0;
    // The cap only ends the loop if the mover gets stuck; the slowest case covers the 6 m back in
    // about 300 ticks.
    for (int i = 0; i < 2000 && mover->Position().x > 0.5f; ++i) {
        Tick({-c.speed, 0.0f, 0.0f}, c.dt);
        if (!mover->IsGrounded()) ++airborne;
    }
    EXPECT_EQ(airborne, 0);
    EXPECT_LE(mover->Position().x, 0.5f);
    EXPECT_NEAR(Bottom(), 0.0f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Paces, CharacterMoverStairs,
                         ::testing::Values(StairCase{0.02f, 3.0f}, StairCase{1.0f / 60.0f, 3.0f},
                                           StairCase{0.02f, 1.0f}, StairCase{1.0f / 60.0f, 6.0f}));

TEST_F(CharacterMoverScene, SnapsDownASmallLedgeButFallsOffATallOne) {
    // Standing on a platform 0.2 m high with a 1 m high one behind.
    AddBox(world, {0.0f, 0.1f, 0.0f}, {1.0f, 0.1f, 1.0f});
    AddBox(world, {0.0f, 0.5f, 5.0f}, {1.0f, 0.5f, 1.0f});
    Spawn(0.0f, 0.0f, 0.2f);
    ASSERT_NEAR(Bottom(), 0.2f, 0.02f);
    // 2.4 m of travel clears the platform edge at x = 1, leaving only a 0.2 m drop to the floor.
    Walk({2.0f, 0.0f, 0.0f}, 1.2f);
    EXPECT_TRUE(mover->IsGrounded());
    EXPECT_NEAR(Bottom(), 0.0f, 0.02f);

    mover->SetPosition({0.0f, 1.0f + kHalf + 0.01f, 5.0f});
    // A teleport needs a move before the ground under the new place is known.
    Tick({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(mover->IsGrounded());
    bool leftTheGround = false;
    for (int i = 0; i < 80; ++i) {
        Tick({2.0f, 0.0f, 0.0f});
        // Latched, because the 1.6 s of walking also covers the landing and the mover is grounded
        // again at the end.
        leftTheGround = leftTheGround || !mover->IsGrounded();
    }
    EXPECT_TRUE(leftTheGround);
    EXPECT_NEAR(Bottom(), 0.0f, 0.02f);
}

TEST_F(CharacterMoverScene, StandsStillOnAWalkableSlopeAndWalksUpIt) {
    test::AddRamp(world, 1.0f, 30.0f);
    Spawn(3.0f, 0.0f, 1.5f);  // above the ramp; falls onto it
    Walk({0.0f, 0.0f, 0.0f}, 0.5f);
    ASSERT_TRUE(mover->IsGrounded());
    // The unit normal of a slope has the cosine of its angle as y, here about 0.866.
    EXPECT_NEAR(mover->GroundNormal().y, std::cos(glm::radians(30.0f)), 0.01f);
    const Vec3 rest = mover->Position();
    Walk({0.0f, 0.0f, 0.0f}, 2.0f);
    // Two seconds of being pressed down must not add up to a creep downhill.
    EXPECT_NEAR(glm::length(mover->Position() - rest), 0.0f, 0.01f);

    Walk({2.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(mover->Position().x, rest.x + 2.0f, 0.05f);
    // The horizontal speed is kept in full on the slope, so 2 m forward also gains 2 * tan(30°),
    // about 1.15 m of height.
    EXPECT_GT(mover->Position().y, rest.y + 2.0f * std::tan(glm::radians(30.0f)) - 0.05f);
    EXPECT_TRUE(mover->IsGrounded());
}

TEST_F(CharacterMoverScene, CannotWalkUpASteepSlopeAndSlidesBackDownIt) {
    test::AddRamp(world, 1.0f, 60.0f, 6.0f);
    Spawn();
    Walk({3.0f, 0.0f, 0.0f}, 2.0f);
    EXPECT_LT(Bottom(), 0.1f);
    EXPECT_LT(mover->Position().x, 1.0f);

    // Put it on the slope: it does not stay there.
    mover->SetPosition({1.8f, 2.4f, 0.0f});  // just clear of the slope
    const float startY = mover->Position().y;
    // There is no horizontal input, so the loss of both height and x comes from sliding alone.
    Walk({0.0f, 0.0f, 0.0f}, 3.0f);
    EXPECT_LT(mover->Position().y, startY - 1.0f);
    EXPECT_LT(mover->Position().x, 1.8f);
    EXPECT_TRUE(mover->IsGrounded());  // back on the floor
    EXPECT_NEAR(Bottom(), 0.0f, 0.02f);
}

TEST_F(CharacterMoverScene, SlidesAlongAWallKeepingTheTangentialPart) {
    Spawn();
    const float wallFace = 1.0f;  // wall along x, facing -z
    AddBox(world, {0.0f, 1.0f, wallFace + 0.5f}, {20.0f, 1.0f, 0.5f});
    Walk({3.0f, 0.0f, 3.0f}, 0.5f);  // reaches the wall
    const float x0 = mover->Position().x;
    int pressing = 0;
    for (int i = 0; i < 50; ++i) {
        const CollisionFlags f = Tick({3.0f, 0.0f, 3.0f});
        // Equality demands both contacts in each tick; flags that flicker between wall and floor
        // would lower the count.
        if (f == (CollisionFlags::Sides | CollisionFlags::Below)) ++pressing;
    }
    EXPECT_EQ(pressing, 50);
    EXPECT_NEAR(mover->Position().x - x0, 3.0f, 0.01f);  // 1 s of the 3 m/s along the wall
    EXPECT_LT(mover->Position().z, wallFace - kRadius);
    EXPECT_GT(mover->Position().z, wallFace - kRadius - 0.03f);
}

TEST_F(CharacterMoverScene, ReportsExactlySidesAndBelowWalkingStraightIntoAWall) {
    Spawn();
    AddBox(world, {1.5f, 1.0f, 0.0f}, {0.5f, 1.0f, 2.0f});
    Walk({3.0f, 0.0f, 0.0f}, 0.5f);
    // The wall face is at x = 1 and the walk before this asked for 1.5 m, so this tick starts
    // already pressed against it.
    EXPECT_EQ(Tick({3.0f, 0.0f, 0.0f}), CollisionFlags::Sides | CollisionFlags::Below);
    EXPECT_EQ(mover->Flags(), CollisionFlags::Sides | CollisionFlags::Below);
}

TEST_F(CharacterMoverScene, CornersStopItWithoutJitter) {
    Spawn();
    AddBox(world, {1.5f, 1.0f, 0.0f}, {0.5f, 1.0f, 3.0f});
    AddBox(world, {0.0f, 1.0f, 1.5f}, {3.0f, 1.0f, 0.5f});
    // Asks for 3 m on each axis while the two walls leave 0.6 m, so the mover has long been in the
    // corner when `p` is taken.
    Walk({3.0f, 0.0f, 3.0f}, 1.0f);
    const Vec3 p = mover->Position();
    Walk({3.0f, 0.0f, 3.0f}, 0.2f);
    EXPECT_NEAR(glm::length(mover->Position() - p), 0.0f, 1e-3f);
    EXPECT_LT(p.x, 1.0f - kRadius);
    EXPECT_LT(p.z, 1.0f - kRadius);
}

struct TunnelCase {
    float dt;
    float speed;
};

class CharacterMoverTunnelling : public CharacterMoverScene,
                                 public ::testing::WithParamInterface<TunnelCase> {};

// At 50 m/s a 0.02 s tick covers 1 m, and 30 m/s at 0.1 s covers 3 m. Both exceed the 0.9 m of
// capsule width plus wall, so a check of the end position alone would find no overlap and let it
// through.
TEST_P(CharacterMoverTunnelling, NeverPassesAThinWall) {
    const TunnelCase c = GetParam();
    Spawn();
    AddBox(world, {2.0f, 1.0f, 0.0f}, {0.05f, 1.0f, 2.0f});  // 0.1 m thick
    Walk({c.speed, 0.0f, 0.0f}, 1.0f, c.dt);
    EXPECT_LT(mover->Position().x, 1.95f - kRadius + 1e-3f);
    EXPECT_GT(mover->Position().x, 1.95f - kRadius - 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, CharacterMoverTunnelling,
                         ::testing::Values(TunnelCase{0.02f, 7.0f}, TunnelCase{1.0f / 60.0f, 7.0f},
                                           TunnelCase{0.02f, 50.0f}, TunnelCase{0.1f, 30.0f}));

TEST_F(CharacterMoverScene, ACeilingStopsAJumpWithAbove) {
    Spawn();
    const float ceiling = kHeight + 0.2f;
    AddBox(world, {0.0f, ceiling + 0.5f, 0.0f}, {3.0f, 0.5f, 3.0f});
    // Calls Move directly, because Tick would replace the upward motion with its own fall speed.
    const CollisionFlags f = mover->Move({0.0f, 0.5f, 0.0f}, kStepDt);
    EXPECT_EQ(f, CollisionFlags::Above);
    EXPECT_FALSE(mover->IsGrounded());
    EXPECT_NEAR(mover->Position().y + kHalf, ceiling, 0.02f);
    EXPECT_LT(mover->Position().y + kHalf, ceiling);
}

TEST_F(CharacterMoverScene, WalksUnderALowCeilingWithoutBumpingIt) {
    Spawn();
    // Head room of 0.1 m: less than the step offset, so the step probe touches it.
    AddBox(world, {3.0f, kHeight + 0.1f + 0.5f, 0.0f}, {2.0f, 0.5f, 2.0f});
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Tick({3.0f, 0.0f, 0.0f}), CollisionFlags::Below) << i;
    EXPECT_NEAR(mover->Position().x, 6.0f, 1e-3f);
}

TEST_F(CharacterMoverScene, ReportsADynamicBoxItBumpsAndGameCodeCanPushIt) {
    Spawn();
    const BodyId box = AddBox(world, {2.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f}, BodyKind::Dynamic);
    world.SetUserData(box, 77);
    std::vector<MoverHit> hits;
    mover->SetHitCallback([&](const MoverHit& h) {
        hits.push_back(h);
        // Skips hits made while moving mostly downwards, so standing on the box would not push it.
        if (h.body == box && h.moveDirection.y > -0.5f)
            world.AddImpulseAtPoint(box, h.moveDirection * 0.2f, h.point);
    });
    for (int i = 0; i < 50; ++i) world.Step(kStepDt);  // let the box settle
    Walk({2.0f, 0.0f, 0.0f}, 1.0f);
    // Takes the first hit, made while the box still had its face at x = 1.5; later ones meet a box
    // that has been pushed.
    const auto boxHit =
        std::find_if(hits.begin(), hits.end(), [&](const MoverHit& h) { return h.body == box; });
    ASSERT_NE(boxHit, hits.end());
    EXPECT_EQ(boxHit->userData, 77u);
    EXPECT_NEAR(boxHit->normal.x, -1.0f, 0.05f);
    EXPECT_NEAR(boxHit->moveDirection.x, 1.0f, 1e-3f);
    EXPECT_NEAR(boxHit->point.x, 1.5f, 0.02f);
    EXPECT_GT(world.GetPosition(box)->x, 2.2f);  // pushed by the callback's impulses
}

TEST_F(CharacterMoverScene, FallsUnderGravityAndLands) {
    Spawn(0.0f, 0.0f, 5.0f);
    const float y0 = mover->Position().y;
    float v = 0.0f, expected = y0;
    // Integrates speed before position, as Tick does. After 25 ticks the drop is about 1.28 m of
    // the 5 m, so the mover must still be airborne.
    for (int i = 0; i < 25; ++i) {
        v -= 9.81f * kStepDt;
        expected += v * kStepDt;
        mover->Move({0.0f, v * kStepDt, 0.0f}, kStepDt);
        ASSERT_FALSE(mover->IsGrounded());
    }
    EXPECT_NEAR(mover->Position().y, expected, 1e-3f);
    EXPECT_NEAR(mover->Velocity().y, v, 1e-2f);
    // Hands the speed reached, about -4.9 m/s, to the fixture so that the fall continues without a
    // jump.
    fallSpeed = v;
    Walk({0.0f, 0.0f, 0.0f}, 1.5f);
    EXPECT_TRUE(mover->IsGrounded());
    EXPECT_NEAR(Bottom(), 0.0f, 0.02f);
}

TEST_F(CharacterMoverScene, IsNotPushedByDynamicBodies) {
    Spawn();
    const Vec3 p = mover->Position();
    const BodyId ball = test::AddSphere(world, {-3.0f, 1.0f, 0.0f}, 0.3f, BodyKind::Dynamic);
    // Without gravity the ball keeps its height of 1 m and meets the capsule after about 0.3 s.
    world.SetUseGravity(ball, false);
    world.SetMass(ball, 50.0f);
    world.SetVelocity(ball, {8.0f, 0.0f, 0.0f});
    Walk({0.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(glm::length(mover->Position() - p), 0.0f, 1e-4f);
    EXPECT_LT(world.GetPosition(ball)->x, p.x);  // it bounced off the capsule
}

TEST_F(CharacterMoverScene, IsPushedOutOfStaticGeometryPlacedIntoIt) {
    Spawn();
    AddBox(world, {0.8f, 1.0f, 0.0f}, {0.5f, 1.0f, 2.0f});  // face at x = 0.3, inside the capsule
    Tick({0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(mover->Position().x, 0.3f - kRadius, 0.01f);
    std::vector<ShapeContact> contacts;
    // The mover's own body goes into the filter, since its capsule is itself a body in the world
    // at this very place.
    world.CapsuleContacts(mover->Position(), kRadius, kHeight, {kAllLayers, mover->Body(), true}, contacts);
    EXPECT_TRUE(contacts.empty());
}

TEST_F(CharacterMoverScene, AKinematicDoorSwingingIntoItPushesItAside) {
    Spawn();
    // A 1 m door hinged at (0.6, 0, -0.5), swinging shut across the capsule's place.
    const BodyId door = AddBox(world, {0.6f, 1.0f, 0.0f}, {0.05f, 1.0f, 0.5f}, BodyKind::Kinematic);
    const Vec3 hinge{0.6f, 1.0f, -0.5f};
    for (int i = 0; i <= 50; ++i) {
        const Quat q = glm::angleAxis(glm::radians(-1.8f * static_cast<float>(i)), kUp);
        // Turns the door about its hinge by moving its centre along a 0.5 m arc, 1.8° a frame up
        // to 90°. The pose is set before the tick, so the mover has to clear the door within the
        // same frame.
        world.SetPose(door, hinge + q * Vec3{0.0f, 0.0f, 0.5f}, q);
        Tick({0.0f, 0.0f, 0.0f});
        std::vector<ShapeContact> contacts;
        world.CapsuleContacts(mover->Position(), kRadius, kHeight, {kAllLayers, mover->Body(), true},
                              contacts);
        ASSERT_TRUE(contacts.empty()) << "frame " << i;
    }
    EXPECT_GT(glm::length(Vec3{mover->Position().x, 0.0f, mover->Position().z}), 0.5f);  // swept aside
    EXPECT_NEAR(Bottom(), 0.0f, 0.02f);
    EXPECT_TRUE(mover->IsGrounded());
}

TEST_F(CharacterMoverScene, WalksThroughTriggersAndLayersOutsideItsMask) {
    CapsuleMoverDesc desc;
    desc.collideMask = kAllLayers & ~LayerBit(5);
    Spawn(0.0f, 0.0f, 0.0f, desc);
    test::AddTriggerBox(world, {2.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 2.0f});
    AddBox(world, {4.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 2.0f}, BodyKind::Static, 5);
    Walk({3.0f, 0.0f, 0.0f}, 2.0f);
    // The full 6 m were covered, so neither the trigger at 2 m nor the layer 5 box at 4 m slowed
    // it.
    EXPECT_NEAR(mover->Position().x, 6.0f, 1e-3f);
}

TEST_F(CharacterMoverScene, WalksOnATriangleMeshFloor) {
    // A 4 x 4 m single-sided mesh platform 0.2 m above the floor.
    std::vector<Vec3> v{{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
    BodyDesc d;
    // The index order makes both triangles face up, which matters because the mesh is
    // single-sided. The mover spawns right above their shared diagonal.
    d.shape = ShapeDesc::Mesh(v, {0, 2, 1, 0, 3, 2});
    d.position = {10.0f, 0.2f, 0.0f};
    ASSERT_TRUE(world.Add(d).IsValid()) << world.LastError();
    Spawn(10.0f, 0.0f, 0.2f);
    EXPECT_TRUE(mover->IsGrounded());
    EXPECT_NEAR(Bottom(), 0.2f, 0.02f);
    Walk({1.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_TRUE(mover->IsGrounded());
    EXPECT_NEAR(Bottom(), 0.2f, 0.02f);
}

TEST_F(CharacterMoverScene, TeleportsAndADisabledMoverStaysPut) {
    Spawn();
    mover->SetPosition({5.0f, kHalf + 0.01f, 5.0f});
    EXPECT_EQ(mover->Position(), (Vec3{5.0f, kHalf + 0.01f, 5.0f}));
    EXPECT_EQ(mover->Velocity(), Vec3{0.0f});
    // The body follows at once, with no world step in between.
    EXPECT_EQ(world.GetPosition(mover->Body()), mover->Position());
    mover->SetEnabled(false);
    EXPECT_EQ(mover->Move({1.0f, 0.0f, 0.0f}, kStepDt), CollisionFlags::None);
    EXPECT_EQ(mover->Position().x, 5.0f);
    // The ray still finds something, the floor, because value() would throw on a miss; only the
    // disabled capsule is passed over.
    EXPECT_NE(world.Raycast({5.0f, 5.0f, 5.0f}, -kUp, 10.0f).value().body, mover->Body());
    mover->SetEnabled(true);
    EXPECT_EQ(world.Raycast({5.0f, 5.0f, 5.0f}, -kUp, 10.0f).value().body, mover->Body());
}

TEST(CharacterMoverLifetime, RemovesItsCapsuleWhenDestroyed) {
    PhysicsWorld world;
    BodyId body;
    {
        CapsuleMover mover(world, {});
        body = mover.Body();
        EXPECT_TRUE(world.IsAlive(body));
        EXPECT_EQ(world.GetKind(body), BodyKind::Kinematic);
    }
    EXPECT_FALSE(world.IsAlive(body));
    // This test uses no fixture and adds no floor, so zero shows that the mover left nothing
    // behind.
    EXPECT_EQ(world.BodyCount(), 0u);
}

TEST(CharacterMoverFlags, CombineBitwise) {
    constexpr CollisionFlags f = CollisionFlags::Sides | CollisionFlags::Below;
    // Pins the numeric value at compile time, which also requires the operator to be constexpr.
    static_assert(static_cast<uint8_t>(f) == 5);
    EXPECT_TRUE(Any(f & CollisionFlags::Below));
    EXPECT_FALSE(Any(f & CollisionFlags::Above));
    CollisionFlags g = CollisionFlags::None;
    g |= CollisionFlags::Above;
    EXPECT_EQ(g, CollisionFlags::Above);
}

}  // namespace
}  // namespace hh
