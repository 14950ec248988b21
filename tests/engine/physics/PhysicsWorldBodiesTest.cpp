/*
 * Exercises a real PhysicsWorld through its handles: a test adds bodies, changes them by BodyId,
 * then reads state back either at once or after a run of fixed steps. No world is shared between
 * tests, so handles and layer settings never leak from one to the next. Expected motion is worked
 * out from the integration rule (velocity is updated first, then position), which makes several
 * limits depend on the step length. Bodies that must fall asleep first are stepped up to a cap and
 * then asserted asleep, since the wake-up checks would mean nothing otherwise.
 */
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/physics/PhysicsTestScene.h"

namespace hh {
namespace {

using test::AddBox;
using test::AddFloor;

// Expected values below are tied to this step: one second is exactly 50 steps in the free-fall
// sum, and a pusher moved 0.02 m per step has a speed of 1 m/s.
constexpr float kDt = 0.02f;

// Rounds the step count rather than truncating it, because a quotient that lands just under a
// whole number would lose a step. For example, 0.3 s at 0.02 s gives 15 steps.
void RunFor(PhysicsWorld& world, float seconds, float dt = kDt) {
    const int steps = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < steps; ++i) world.Step(dt);
}

// A 1 m cube with angular drag switched off, so spin readings follow from the impulse and the
// inertia alone. Pass gravity = false where a test needs the velocity to stay constant between
// steps.
BodyId AddDynamicBox(PhysicsWorld& world, Vec3 at, float mass = 1.0f, bool gravity = true) {
    BodyDesc d;
    d.shape = ShapeDesc::Box({0.5f, 0.5f, 0.5f});
    d.kind = BodyKind::Dynamic;
    d.position = at;
    d.mass = mass;
    d.useGravity = gravity;
    d.angularDrag = 0.0f;
    return world.Add(d);
}

struct ImpulseCase {
    float mass;
    Vec3 impulse;
};

class PhysicsImpulse : public ::testing::TestWithParam<ImpulseCase> {};

TEST_P(PhysicsImpulse, ChangesVelocityByImpulseOverMass) {
    const ImpulseCase c = GetParam();
    PhysicsWorld world;
    const BodyId box = AddDynamicBox(world, {0.0f, 5.0f, 0.0f}, c.mass, false);
    // The new velocity must be readable straight away, before any Step. With mass 0.25 and impulse
    // (0.5, 0, 0.5) it is (2, 0, 2), and the half second that follows carries the box 1 m along
    // both x and z.
    world.AddImpulse(box, c.impulse);
    const Vec3 expected = c.impulse / c.mass;
    EXPECT_NEAR(glm::length(*world.GetVelocity(box) - expected), 0.0f, 1e-4f);
    EXPECT_NEAR(*world.GetSpeed(box), glm::length(expected), 1e-4f);
    RunFor(world, 0.5f);  // nothing else acts on it
    EXPECT_NEAR(glm::length(*world.GetVelocity(box) - expected), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(*world.GetPosition(box) - (Vec3{0.0f, 5.0f, 0.0f} + expected * 0.5f)), 0.0f,
                1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Masses, PhysicsImpulse,
                         ::testing::Values(ImpulseCase{1.0f, {3.0f, 0.0f, 0.0f}},
                                           ImpulseCase{2.0f, {0.0f, 4.0f, -2.0f}},
                                           ImpulseCase{0.25f, {0.5f, 0.0f, 0.5f}}));

TEST(PhysicsBodies, ImpulsesWakeSleepingBodies) {
    PhysicsWorld world;
    AddFloor(world);
    const BodyId central = AddDynamicBox(world, {0.0f, 0.5f, 0.0f});
    const BodyId offCentre = AddDynamicBox(world, {3.0f, 0.5f, 0.0f});
    // Waits at most 10 s of simulated time for both boxes to be asleep together. The asserts after
    // the loop tell a real rest from running into the cap.
    for (int i = 0; i < 500 && !(world.IsSleeping(central) && world.IsSleeping(offCentre)); ++i)
        world.Step(kDt);
    ASSERT_TRUE(world.IsSleeping(central));
    ASSERT_TRUE(world.IsSleeping(offCentre));
    world.AddImpulse(central, {0.0f, 3.0f, 0.0f});
    // The point given is where this box was placed, so the lever arm is practically zero and the
    // whole impulse becomes linear velocity, as for the other box. What differs is the call, which
    // has to wake the body too.
    world.AddImpulseAtPoint(offCentre, {0.0f, 3.0f, 0.0f}, {3.0f, 0.5f, 0.0f});
    for (const BodyId box : {central, offCentre}) {
        EXPECT_FALSE(world.IsSleeping(box));
        EXPECT_NEAR(world.GetVelocity(box)->y, 3.0f, 1e-4f);
    }
    // Gravity takes about 0.2 m/s off in this step, so a woken box rises (3 - 0.196) * 0.02 =
    // 0.056 m, above the 0.04 limit. A body that got the velocity but was left asleep would not
    // move.
    world.Step(kDt);
    EXPECT_GT(world.GetPosition(central)->y, 0.5f + 0.04f);
    EXPECT_GT(world.GetPosition(offCentre)->y, 0.5f + 0.04f);
}

TEST(PhysicsBodies, AnOffCentreImpulseAlsoSpins) {
    PhysicsWorld world;
    const BodyId box = AddDynamicBox(world, {0.0f, 5.0f, 0.0f}, 2.0f, false);
    world.AddImpulseAtPoint(box, {0.0f, 0.0f, 2.0f}, {0.5f, 5.0f, 0.0f});
    // The linear part does not depend on where the impulse lands: J / m = 2 / 2 = 1 m/s along z.
    EXPECT_NEAR(glm::length(*world.GetVelocity(box) - Vec3{0.0f, 0.0f, 1.0f}), 0.0f, 1e-4f);
    // Torque r x J = (0.5,0,0) x (0,0,2) = (0,-1,0); a 1 m cube of 2 kg has I = m/6 = 1/3.
    EXPECT_NEAR(glm::length(*world.GetAngularVelocity(box) - Vec3{0.0f, -3.0f, 0.0f}), 0.0f, 1e-3f);
}

TEST(PhysicsBodies, FallsUnderGravityAndHoldsHeightWithoutIt) {
    PhysicsWorld world;
    const BodyId falling = AddDynamicBox(world, {0.0f, 10.0f, 0.0f});
    const BodyId floating = AddDynamicBox(world, {5.0f, 10.0f, 0.0f}, 1.0f, false);
    RunFor(world, 1.0f);
    // Semi-implicit Euler over 50 steps: 9.81 * dt^2 * (1 + ... + 50).
    EXPECT_NEAR(world.GetPosition(falling)->y, 10.0f - 9.81f * kDt * kDt * 50 * 51 / 2, 1e-3f);
    EXPECT_FLOAT_EQ(world.GetPosition(floating)->y, 10.0f);

    // Gravity must take hold on a body that has been floating still. Ten steps drop it 9.81 *
    // 0.0004 * 55 = 0.22 m, twice the limit checked.
    world.SetUseGravity(floating, true);
    EXPECT_EQ(world.GetUseGravity(floating), true);
    RunFor(world, 0.2f);
    EXPECT_LT(world.GetPosition(floating)->y, 10.0f - 0.1f);
}

TEST(PhysicsBodies, GravityOffSurvivesDisableAndEnable) {
    // Re-adding a body to Bullet's world resets its gravity unless told otherwise.
    PhysicsWorld world;
    const BodyId box = AddDynamicBox(world, {0.0f, 10.0f, 0.0f}, 1.0f, false);
    world.SetEnabled(box, false);
    world.SetEnabled(box, true);
    // The layer change and the round trip through kinematic must keep the flag as well. If any of
    // these calls lost it, the box would be about 5 m lower after one second, so the exact
    // comparison leaves no doubt.
    world.SetLayer(box, 3);
    world.SetKinematic(box, true);
    world.SetKinematic(box, false);
    RunFor(world, 1.0f);
    EXPECT_FLOAT_EQ(world.GetPosition(box)->y, 10.0f);
}

TEST(PhysicsBodies, KinematicHoldsAndFallsOnceSwitchedToDynamic) {
    PhysicsWorld world;
    AddFloor(world);
    const BodyId box = AddBox(world, {0.0f, 3.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, BodyKind::Kinematic);
    RunFor(world, 1.0f);
    EXPECT_FLOAT_EQ(world.GetPosition(box)->y, 3.0f);
    EXPECT_TRUE(world.IsKinematic(box));
    world.AddImpulse(box, {0.0f, 10.0f, 0.0f});  // ignored: nothing pushes a kinematic body
    RunFor(world, 0.2f);
    EXPECT_FLOAT_EQ(world.GetPosition(box)->y, 3.0f);

    // Had the earlier impulse been stored rather than dropped, the box would now shoot upwards at
    // the switch. Instead it has to fall: 15 steps give 0.47 m, against a limit of 0.3.
    world.SetKinematic(box, false);
    EXPECT_EQ(world.GetKind(box), BodyKind::Dynamic);
    RunFor(world, 0.3f);
    EXPECT_LT(world.GetPosition(box)->y, 3.0f - 0.3f);
    RunFor(world, 2.0f);
    EXPECT_NEAR(world.GetPosition(box)->y, 0.5f, 0.02f);  // landed on the floor

    // Going back to kinematic must stop gravity again, even for a body that has just been dynamic.
    // Placed in mid-air, it has to stay at exactly the height it was given.
    world.SetKinematic(box, true);
    world.SetPose(box, {0.0f, 4.0f, 0.0f}, Quat(1.0f, 0.0f, 0.0f, 0.0f));
    RunFor(world, 0.5f);
    EXPECT_FLOAT_EQ(world.GetPosition(box)->y, 4.0f);
}

TEST(PhysicsBodies, AKinematicBodyMovedBySetPosePushesADynamicOne) {
    PhysicsWorld world;
    AddFloor(world);
    // The facing sides start 1 m apart. The pusher travels from x = -2 to x = 0, so it meets the
    // box about halfway and should leave it near x = 1.
    const BodyId pusher = AddBox(world, {-2.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f}, BodyKind::Kinematic);
    const BodyId box = AddDynamicBox(world, {0.0f, 0.5f, 0.0f});
    RunFor(world, 0.5f);
    for (int i = 0; i < 100; ++i) {
        // The pose is set before every Step, so the distance moved over that step gives the
        // kinematic body its velocity: 0.02 m / 0.02 s = 1 m/s. This is the speed read back after
        // the loop.
        world.SetPose(pusher, {-2.0f + 0.02f * static_cast<float>(i + 1), 0.5f, 0.0f},
                      Quat(1.0f, 0.0f, 0.0f, 0.0f));
        world.Step(kDt);
    }
    EXPECT_NEAR(world.GetVelocity(pusher)->x, 1.0f, 1e-3f);
    // Two half-metre extents put touching centres 1 m apart; 0.95 allows 5 cm of overlap while the
    // box is being pushed.
    EXPECT_GT(world.GetPosition(box)->x, world.GetPosition(pusher)->x + 0.95f);
    EXPECT_GT(world.GetPosition(box)->x, 0.9f);
}

TEST(PhysicsBodies, AMassOfZeroStaysDynamic) {
    PhysicsWorld world;
    const BodyId box = AddDynamicBox(world, {0.0f, 10.0f, 0.0f});
    // Bullet treats a mass of zero as static, so zero and negative values are raised to
    // kMinDynamicMass to keep the body moving.
    world.SetMass(box, 0.0f);
    EXPECT_EQ(world.GetMass(box), kMinDynamicMass);
    EXPECT_EQ(world.GetKind(box), BodyKind::Dynamic);
    world.SetMass(box, -3.0f);
    EXPECT_EQ(world.GetMass(box), kMinDynamicMass);
    // 25 steps of free fall cover 1.28 m, which takes the box from 10 to below 9 only if it really
    // is simulated as dynamic.
    RunFor(world, 0.5f);
    EXPECT_LT(world.GetPosition(box)->y, 9.0f);

    // The same lower bound must apply when the mass arrives through the description instead of
    // SetMass.
    BodyDesc d;
    d.kind = BodyKind::Dynamic;
    d.mass = 0.0f;
    d.position = {3.0f, 10.0f, 0.0f};
    const BodyId weightless = world.Add(d);
    EXPECT_EQ(world.GetMass(weightless), kMinDynamicMass);
    RunFor(world, 0.5f);
    EXPECT_LT(world.GetPosition(weightless)->y, 9.0f);

    // A later valid mass has to replace the minimum in the impulse response too, not just in the
    // getter: 8 / 4 = 2 m/s.
    world.SetMass(box, 4.0f);
    EXPECT_EQ(world.GetMass(box), 4.0f);
    world.SetVelocity(box, Vec3{0.0f});
    world.SetUseGravity(box, false);
    world.AddImpulse(box, {8.0f, 0.0f, 0.0f});
    EXPECT_NEAR(world.GetVelocity(box)->x, 2.0f, 1e-4f);
}

TEST(PhysicsBodies, DragSlowsByOneOverOnePlusDragTimesDt) {
    PhysicsWorld world;
    const BodyId box = AddDynamicBox(world, {0.0f, 10.0f, 0.0f}, 1.0f, false);
    world.SetDrag(box, 2.0f);
    world.SetAngularDrag(box, 5.0f);
    world.SetVelocity(box, {4.0f, 0.0f, 0.0f});
    world.SetAngularVelocity(box, {0.0f, 3.0f, 0.0f});
    // Two step lengths are used so that a damping factor fixed for one of them fails on the other.
    // At 0.02 s the first step gives 4 / 1.04 = 3.85 m/s and 3 / 1.1 = 2.73 rad/s.
    for (const float dt : {0.02f, 1.0f / 60.0f}) {
        const float v = world.GetVelocity(box)->x;
        const float w = world.GetAngularVelocity(box)->y;
        world.Step(dt);
        EXPECT_NEAR(world.GetVelocity(box)->x, v / (1.0f + 2.0f * dt), 1e-4f);
        EXPECT_NEAR(world.GetAngularVelocity(box)->y, w / (1.0f + 5.0f * dt), 1e-4f);
    }
    // Negative drag would speed the body up, so it is clamped to zero.
    world.SetDrag(box, -1.0f);
    EXPECT_EQ(world.GetDrag(box), 0.0f);
}

TEST(PhysicsBodies, SetPoseTeleportsAndWakesADynamicBody) {
    PhysicsWorld world;
    AddFloor(world);
    const BodyId box = AddDynamicBox(world, {0.0f, 0.5f, 0.0f});
    for (int i = 0; i < 500 && !world.IsSleeping(box); ++i) world.Step(kDt);
    ASSERT_TRUE(world.IsSleeping(box));
    const Quat turned = glm::angleAxis(0.5f, Vec3{0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(world.SetPose(box, {4.0f, 3.0f, 0.0f}, turned));
    // Checked before any step, because the teleport itself has to wake the body. If it stayed
    // asleep it would hang at y = 3 instead of falling.
    EXPECT_FALSE(world.IsSleeping(box));
    const Pose p = *world.GetPose(box);
    EXPECT_NEAR(glm::length(p.position - Vec3{4.0f, 3.0f, 0.0f}), 0.0f, 1e-5f);
    // q and -q are the same rotation, so only the size of the dot product counts.
    EXPECT_NEAR(std::abs(glm::dot(p.rotation, turned)), 1.0f, 1e-5f);
    RunFor(world, 0.2f);
    EXPECT_LT(world.GetPosition(box)->y, 3.0f - 0.1f);
}

TEST(PhysicsBodies, AShapeCentreOffsetsTheColliderNotThePose) {
    PhysicsWorld world;
    BodyDesc d;
    // The local offset (0, 1, 0) turned 90 degrees about z becomes (-1, 0, 0). The collider is
    // therefore centred on (1, 0, 0) and spans x from 0.5 to 1.5, while the pose stays at x = 2.
    d.shape = ShapeDesc::Box({0.5f, 0.5f, 0.5f}, {0.0f, 1.0f, 0.0f});
    d.position = {2.0f, 0.0f, 0.0f};
    d.rotation = glm::angleAxis(glm::radians(90.0f), Vec3{0.0f, 0.0f, 1.0f});  // centre now at -x
    const BodyId body = world.Add(d);
    EXPECT_NEAR(glm::length(*world.GetPosition(body) - d.position), 0.0f, 1e-5f);
    const auto hit = world.Raycast({1.0f, 5.0f, 0.0f}, -kUp, 10.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);
    // The pose's own position is outside the collider, so a ray straight down through it finds
    // nothing.
    EXPECT_FALSE(world.Raycast({2.0f, 5.0f, 0.0f}, -kUp, 10.0f));
}

TEST(PhysicsBodies, StaleHandlesAreIgnoredEvenAfterTheSlotIsReused) {
    PhysicsWorld world;
    const BodyId a = AddDynamicBox(world, {0.0f, 5.0f, 0.0f});
    world.Remove(a);
    // On a dead handle the getters come back empty, SetPose returns false, and impulses and a
    // second removal do nothing.
    EXPECT_FALSE(world.IsAlive(a));
    EXPECT_FALSE(world.GetPose(a));
    EXPECT_FALSE(world.GetVelocity(a));
    EXPECT_FALSE(world.SetPose(a, Vec3{0.0f}, Quat(1.0f, 0.0f, 0.0f, 0.0f)));
    world.AddImpulse(a, {1.0f, 0.0f, 0.0f});
    world.Remove(a);  // twice: harmless
    EXPECT_EQ(world.BodyCount(), 0u);

    const BodyId b = AddDynamicBox(world, {7.0f, 5.0f, 0.0f});
    // The slot is handed out again, so the index alone cannot tell the two bodies apart. The
    // changed generation is what keeps the old handle dead and stops it from moving b.
    EXPECT_EQ(b.index, a.index);
    EXPECT_NE(b.generation, a.generation);
    EXPECT_FALSE(world.IsAlive(a));
    EXPECT_FALSE(world.SetPose(a, Vec3{0.0f}, Quat(1.0f, 0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(world.GetPosition(b)->x, 7.0f);
    // A default handle and an index beyond the slots in use must both be rejected by the lookup.
    EXPECT_FALSE(world.IsAlive(BodyId{}));
    EXPECT_FALSE(world.IsAlive(BodyId{99, 1}));
}

struct BadDesc {
    const char* what;
    BodyDesc desc;
};

BodyDesc WithShape(ShapeDesc s, BodyKind kind = BodyKind::Static, int layer = 0) {
    BodyDesc d;
    d.shape = std::move(s);
    d.kind = kind;
    d.layer = layer;
    return d;
}

TEST(PhysicsBodies, RefusesUnusableDescriptionsWithAReason) {
    const std::vector<Vec3> tri{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Layers run from 0 to 31. With three vertices the highest valid index is 2, and the index
    // count must be a multiple of three. Triangle meshes are refused for dynamic bodies.
    const BadDesc cases[] = {
        {"negative box", WithShape(ShapeDesc::Box({-1.0f, 1.0f, 1.0f}))},
        {"flat box", WithShape(ShapeDesc::Box({1.0f, 0.0f, 1.0f}))},
        {"zero sphere", WithShape(ShapeDesc::Sphere(0.0f))},
        {"NaN capsule", WithShape(ShapeDesc::Capsule(0.5f, std::nanf("")))},
        {"layer 32", WithShape(ShapeDesc::Sphere(1.0f), BodyKind::Static, 32)},
        {"layer -1", WithShape(ShapeDesc::Sphere(1.0f), BodyKind::Static, -1)},
        {"mesh index", WithShape(ShapeDesc::Mesh(tri, {0, 1, 3}))},
        {"mesh count", WithShape(ShapeDesc::Mesh(tri, {0, 1}))},
        {"dynamic mesh", WithShape(ShapeDesc::Mesh(tri, {0, 1, 2}), BodyKind::Dynamic)},
    };
    for (const BadDesc& c : cases) {
        // A new world for every case, so an error text left by the previous one cannot make this
        // one pass.
        PhysicsWorld world;
        EXPECT_FALSE(world.Add(c.desc).IsValid()) << c.what;
        EXPECT_FALSE(world.LastError().empty()) << c.what;
        EXPECT_EQ(world.BodyCount(), 0u) << c.what;
    }
    // The accepted side of the limits: the same triangle is fine as a static body, so the refusal
    // above was about its kind.
    PhysicsWorld world;
    EXPECT_TRUE(world.Add(WithShape(ShapeDesc::Mesh(tri, {0, 1, 2}))).IsValid());
    EXPECT_TRUE(world.Add(WithShape(ShapeDesc::Capsule(0.5f, 0.2f))).IsValid());  // shorter than 2r: a sphere
}

TEST(PhysicsBodies, ADisabledBodyHasNoContacts) {
    PhysicsWorld world;
    const BodyId floor = AddFloor(world);
    const BodyId box = AddDynamicBox(world, {0.0f, 2.0f, 0.0f});
    world.SetEnabled(floor, false);
    EXPECT_FALSE(world.IsEnabled(floor));
    // One second of free fall is 5 m, so the box ends near y = -3; a floor that still made contact
    // would hold it at 0.5.
    RunFor(world, 1.0f);
    EXPECT_LT(world.GetPosition(box)->y, -1.0f);
}

TEST(PhysicsBodies, LayersThatDoNotCollideLetBodiesPass) {
    PhysicsWorld world;
    AddFloor(world, 2);
    const BodyId ghost = AddDynamicBox(world, {0.0f, 2.0f, 0.0f});
    const BodyId solid = AddDynamicBox(world, {3.0f, 2.0f, 0.0f});
    // The layer is changed after the body was added, so its collision filtering has to be
    // refreshed. The pair is then switched off as (4, 2) and read as (2, 4), because the order of
    // the layers does not matter.
    world.SetLayer(ghost, 4);
    world.SetLayersCollide(4, 2, false);
    EXPECT_FALSE(world.LayersCollide(2, 4));
    EXPECT_TRUE(world.LayersCollide(2, 0));
    RunFor(world, 1.5f);
    EXPECT_LT(world.GetPosition(ghost)->y, -1.0f);
    EXPECT_NEAR(world.GetPosition(solid)->y, 0.5f, 0.02f);

    // Turned back on, a body resting in the floor's layer lands again.
    world.SetLayersCollide(4, 2, true);
    // The ghost has been falling for 1.5 s at up to about 15 m/s. Both position and velocity are
    // reset so that it drops from 2 m like a new body.
    world.SetPose(ghost, {0.0f, 2.0f, 0.0f}, Quat(1.0f, 0.0f, 0.0f, 0.0f));
    world.SetVelocity(ghost, Vec3{0.0f});
    RunFor(world, 1.5f);
    EXPECT_NEAR(world.GetPosition(ghost)->y, 0.5f, 0.02f);
}

// A tumbling pile: any dependence on addresses, hashing or uninitialised state shows up here.
std::vector<Pose> SimulatePile() {
    PhysicsWorld world;
    AddFloor(world);
    std::vector<BodyId> boxes;
    for (int i = 0; i < 10; ++i) {
        const float f = static_cast<float>(i);
        // Boxes 1 m tall are stacked 1.1 m apart with small sideways offsets, so they land on each
        // other off balance and produce many contacts.
        boxes.push_back(AddDynamicBox(world, {0.3f * std::sin(f), 0.6f + 1.1f * f, 0.3f * std::cos(f)}));
    }
    world.AddImpulseAtPoint(boxes[3], {2.0f, 0.0f, 1.0f}, {0.0f, 4.0f, 0.0f});
    RunFor(world, 3.0f, 1.0f / 60.0f);
    std::vector<Pose> poses;
    for (BodyId b : boxes) poses.push_back(*world.GetPose(b));
    return poses;
}

TEST(PhysicsBodies, StepsAreDeterministic) {
    const std::vector<Pose> a = SimulatePile();
    const std::vector<Pose> b = SimulatePile();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Compared bit by bit, because a tolerance would hide small drift. Position and rotation
        // are compared separately so that padding inside Pose cannot matter.
        EXPECT_EQ(std::memcmp(&a[i].position, &b[i].position, sizeof(Vec3)), 0) << i;
        EXPECT_EQ(std::memcmp(&a[i].rotation, &b[i].rotation, sizeof(Quat)), 0) << i;
    }
}

TEST(PhysicsBodies, DebugLinesOutlineEnabledShapes) {
    PhysicsWorld world;
    const BodyId box = AddBox(world, {1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 0.5f});
    std::vector<DebugLine> lines;
    world.DebugLines(lines);
    ASSERT_EQ(lines.size(), 12u);
    for (const DebugLine& l : lines) {
        EXPECT_NEAR(glm::length(l.to - l.from), 1.0f, 1e-5f);
        // Edges that run across x start at one side and the others lie in a side, so every start
        // point is 0.5 from the box's centre in x. This shows the lines are in world space.
        EXPECT_NEAR(std::abs(l.from.x - 1.0f), 0.5f, 1e-5f);
    }
    test::AddSphere(world, Vec3{0.0f}, 1.0f, BodyKind::Dynamic);
    // Disabling the box must remove its 12 lines, leaving just the sphere's 48. With the sphere at
    // the origin and a radius of 1, every line start has length 1.
    world.SetEnabled(box, false);
    lines.clear();
    world.DebugLines(lines);
    EXPECT_EQ(lines.size(), 48u);  // three 16-segment circles
    for (const DebugLine& l : lines) EXPECT_NEAR(glm::length(l.from), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace hh
