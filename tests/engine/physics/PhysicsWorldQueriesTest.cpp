/*
 * Checks which body the rays, sphere casts, capsule sweeps and capsule contacts of a PhysicsWorld
 * report, and the distance, point and normal that come with it. No test here calls Step, so a
 * query has to see additions, moves, disabling and removal at once. A fixture with two walls
 * covers filtering, ordering and range limits on simple numbers. The later part fires seeded
 * random casts at a box and at the same box as triangles, and compares both with a numerical
 * search that uses none of the engine's own casts.
 */
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/physics/CapsuleMover.h"
#include "engine/physics/PhysicsTestScene.h"

namespace hh {
namespace {

using test::AddBox;

const Vec3 kOrigin{0.0f, 1.0f, 0.0f};
const Vec3 kAlongX{1.0f, 0.0f, 0.0f};

// Two walls across the x axis: near (face at x = 2) and far (face at x = 5).
class PhysicsQueryScene : public ::testing::Test {
protected:
    PhysicsWorld world;
    BodyId nearWall, farWall;

    // Both walls span y from -1 to 3 and z from -2 to 2, so casts from kOrigin along x meet them
    // well away from any edge. The user data values differ so that a hit can be shown to carry its
    // own body's number.
    void SetUp() override {
        nearWall = AddBox(world, {2.5f, 1.0f, 0.0f}, {0.5f, 2.0f, 2.0f});
        farWall = AddBox(world, {5.5f, 1.0f, 0.0f}, {0.5f, 2.0f, 2.0f});
        world.SetUserData(nearWall, 11);
        world.SetUserData(farWall, 22);
    }
};

TEST_F(PhysicsQueryScene, RaycastReturnsTheNearestHit) {
    const auto hit = world.Raycast(kOrigin, kAlongX, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, nearWall);
    EXPECT_EQ(hit->userData, 11u);
    EXPECT_NEAR(hit->distance, 2.0f, 1e-4f);
    EXPECT_NEAR(glm::length(hit->point - Vec3{2.0f, 1.0f, 0.0f}), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(hit->normal - Vec3{-1.0f, 0.0f, 0.0f}), 0.0f, 1e-4f);
    // From the far side the far wall is the nearer one; direction need not be unit.
    const auto back = world.Raycast({10.0f, 1.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}, 100.0f);
    // The far wall's other face is at x = 6, which is 4 m from the start. Distances are in metres
    // whatever the length of the direction; counting in multiples of the given vector would yield
    // 4 / 3 here.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->body, farWall);
    EXPECT_NEAR(back->distance, 4.0f, 1e-4f);
}

TEST_F(PhysicsQueryScene, RaycastStopsAtMaxDistanceAndRefusesAZeroDirection) {
    // The two lengths bracket the near face at 2 m.
    EXPECT_FALSE(world.Raycast(kOrigin, kAlongX, 1.9f));
    EXPECT_TRUE(world.Raycast(kOrigin, kAlongX, 2.1f));
    // A zero direction, a zero length and a NaN direction have no usable path, so the answer is an
    // empty result rather than a hit with meaningless numbers.
    EXPECT_FALSE(world.Raycast(kOrigin, Vec3{0.0f}, 100.0f));
    EXPECT_FALSE(world.Raycast(kOrigin, kAlongX, 0.0f));
    EXPECT_FALSE(world.Raycast(kOrigin, {std::nanf(""), 0.0f, 0.0f}, 100.0f));
    EXPECT_FALSE(world.SphereCast(kOrigin, 0.2f, Vec3{0.0f}, 100.0f));
}

TEST_F(PhysicsQueryScene, TheLayerMaskExcludesLayers) {
    // Moving one wall to layer 7 lets the masks be tried three ways: everything but that layer,
    // that layer alone, and a layer with no bodies in it.
    world.SetLayer(nearWall, 7);
    EXPECT_EQ(world.Raycast(kOrigin, kAlongX, 100.0f, ~LayerBit(7))->body, farWall);
    EXPECT_EQ(world.Raycast(kOrigin, kAlongX, 100.0f, LayerBit(7))->body, nearWall);
    EXPECT_FALSE(world.Raycast(kOrigin, kAlongX, 100.0f, LayerBit(3)));
    EXPECT_EQ(world.SphereCast(kOrigin, 0.3f, kAlongX, 100.0f, ~LayerBit(7))->body, farWall);
}

TEST_F(PhysicsQueryScene, TheIgnoredBodyIsSeenThrough) {
    // The ignored body must not end the search: the cast goes on to whatever lies behind it.
    EXPECT_EQ(world.Raycast(kOrigin, kAlongX, 100.0f, kAllLayers, nearWall)->body, farWall);
    EXPECT_EQ(world.SphereCast(kOrigin, 0.3f, kAlongX, 100.0f, kAllLayers, nearWall)->body, farWall);
}

TEST_F(PhysicsQueryScene, TriggersDisabledAndRemovedBodiesAreNeverHit) {
    // The trigger spans x from 0.8 to 1.2, in front of both walls, so it would be the nearest hit
    // if triggers counted.
    test::AddTriggerBox(world, {1.0f, 1.0f, 0.0f}, {0.2f, 2.0f, 2.0f});
    EXPECT_EQ(world.Raycast(kOrigin, kAlongX, 100.0f)->body, nearWall);
    EXPECT_EQ(world.SphereCast(kOrigin, 0.3f, kAlongX, 100.0f)->body, nearWall);
    // Disabling, enabling and removing the same wall must each show in the very next query.
    world.SetEnabled(nearWall, false);
    EXPECT_EQ(world.Raycast(kOrigin, kAlongX, 100.0f)->body, farWall);
    world.SetEnabled(nearWall, true);
    EXPECT_EQ(world.Raycast(kOrigin, kAlongX, 100.0f)->body, nearWall);
    world.Remove(nearWall);
    EXPECT_EQ(world.Raycast(kOrigin, kAlongX, 100.0f)->body, farWall);
}

TEST_F(PhysicsQueryScene, RaycastAllListsEveryBodyNearestFirst) {
    const auto hits = world.RaycastAll(kOrigin, kAlongX, 100.0f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].body, nearWall);
    EXPECT_EQ(hits[1].body, farWall);
    // The distance is measured from the ray's start, not from the previous hit. The shorter cast
    // that follows ends at 4 m, between the two walls, and so lists one.
    EXPECT_NEAR(hits[1].distance, 5.0f, 1e-4f);
    EXPECT_EQ(world.RaycastAll(kOrigin, kAlongX, 4.0f).size(), 1u);
    EXPECT_TRUE(world.RaycastAll(kOrigin, Vec3{0.0f}, 4.0f).empty());
}

TEST(PhysicsQueries, RaycastAllGivesAClosedMeshOneHit) {
    // A cube of 12 triangles: a ray crosses its front and back faces.
    const std::vector<Vec3> v{{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const std::vector<uint32_t> idx{0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                    3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    PhysicsWorld world;
    BodyDesc d;
    d.shape = ShapeDesc::Mesh(v, idx);
    d.position = {5.0f, 0.0f, 0.0f};
    const BodyId cube = world.Add(d);
    // The ray is at y = 0.1 and z = 0.2, off the diagonals that split the front and back faces, so
    // it crosses one triangle on each. Those crossings are at 4 m and 6 m; they belong to one
    // body, and the nearer one is kept.
    const auto hits = world.RaycastAll({0.0f, 0.1f, 0.2f}, kAlongX, 20.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].body, cube);
    EXPECT_NEAR(hits[0].distance, 4.0f, 1e-4f);
}

TEST_F(PhysicsQueryScene, SphereCastFindsWhatARayWouldMiss) {
    // A pole beside the path: the ray passes it, a 0.3 m sphere clips it.
    const BodyId pole = AddBox(world, {1.0f, 1.0f, 0.3f}, {0.05f, 2.0f, 0.05f});
    EXPECT_EQ(world.Raycast(kOrigin, kAlongX, 100.0f)->body, nearWall);
    // The pole begins at z = 0.25, so the sphere overlaps it by 5 cm sideways. It touches the
    // pole's front edge after 0.95 - sqrt(0.3^2 - 0.25^2) = 0.78 m, hence a distance below 1.
    const auto hit = world.SphereCast(kOrigin, 0.3f, kAlongX, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, pole);
    EXPECT_LT(hit->distance, 1.0f);
    const auto wall = world.SphereCast(kOrigin, 0.3f, kAlongX, 100.0f, kAllLayers, pole);
    ASSERT_TRUE(wall);
    EXPECT_NEAR(wall->distance, 1.7f, 1e-3f);  // centre stops one radius before the face
    EXPECT_NEAR(wall->normal.x, -1.0f, 1e-3f);
}

TEST_F(PhysicsQueryScene, SphereCastSkipsBodiesItStartsIn) {
    // The centre starts 0.1 m inside the near wall. That wall is left out altogether instead of
    // giving a hit at distance 0.
    const auto hit = world.SphereCast({2.1f, 1.0f, 0.0f}, 0.3f, kAlongX, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, farWall);
}

TEST_F(PhysicsQueryScene, CapsuleSweepReportsTouchingBodiesItMovesInto) {
    const QueryFilter all;
    // Resting against the near wall's face.
    const Vec3 touching{2.0f - 0.4f, 1.0f, 0.0f};
    // Unlike a body that a sphere cast starts inside, a touching body counts here when the motion
    // goes into it. Otherwise a mover resting against a wall could walk through it.
    const auto into = world.CapsuleSweep(touching, 0.4f, 1.8f, kAlongX, 1.0f, all);
    ASSERT_TRUE(into);
    EXPECT_EQ(into->body, nearWall);
    EXPECT_NEAR(into->distance, 0.0f, 2e-3f);
    // Moving away from the wall, or sliding along it, must be free, or a mover would stick to
    // whatever it touches.
    EXPECT_FALSE(world.CapsuleSweep(touching, 0.4f, 1.8f, -kAlongX, 1.0f, all));
    EXPECT_FALSE(world.CapsuleSweep(touching, 0.4f, 1.8f, {0.0f, 0.0f, 1.0f}, 1.0f, all));

    const auto far = world.CapsuleSweep({0.0f, 1.0f, 0.0f}, 0.4f, 1.8f, kAlongX, 10.0f, all);
    ASSERT_TRUE(far);
    // The capsule's side reaches the face at x = 2 when its centre has gone 2 - 0.4 = 1.6 m.
    EXPECT_NEAR(far->distance, 1.6f, 1e-3f);
    EXPECT_NEAR(far->point.x, 2.0f, 1e-3f);
}

TEST_F(PhysicsQueryScene, CapsuleContactsGiveTheWayOut) {
    std::vector<ShapeContact> contacts;
    world.CapsuleContacts({1.7f, 1.0f, 0.0f}, 0.4f, 1.8f, QueryFilter{}, contacts);  // 0.1 m into the wall
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].body, nearWall);
    // The capsule's side is at 1.7 + 0.4 = 2.1, which is 0.1 past the face. The normal points from
    // the wall towards the capsule, so moving it by normal * depth brings it clear.
    EXPECT_NEAR(contacts[0].depth, 0.1f, 1e-3f);
    EXPECT_NEAR(glm::length(contacts[0].normal - Vec3{-1.0f, 0.0f, 0.0f}), 0.0f, 1e-3f);
    contacts.clear();
    world.CapsuleContacts({1.5f, 1.0f, 0.0f}, 0.4f, 1.8f, QueryFilter{kAllLayers, nearWall, true}, contacts);
    EXPECT_TRUE(contacts.empty());
}

TEST(PhysicsQueries, RaysHitTheCharacterMoversCapsule) {
    PhysicsWorld world;
    test::AddFloor(world);
    CapsuleMoverDesc desc;
    desc.layer = 9;
    desc.position = {4.0f, 0.91f, 0.0f};
    CapsuleMover player(world, desc);
    // The mover has a body of its own in the world, placed in desc.layer, and rays see it like any
    // other. The mask names both layers, while the later ray without layer 9 passes through it.
    const auto sight = world.Raycast({0.0f, 1.0f, 0.0f}, kAlongX, 20.0f, LayerBit(0) | LayerBit(9));
    ASSERT_TRUE(sight);
    EXPECT_EQ(sight->body, player.Body());
    EXPECT_NEAR(sight->distance, 4.0f - desc.radius, 1e-3f);
    EXPECT_FALSE(world.Raycast({0.0f, 1.0f, 0.0f}, kAlongX, 20.0f, LayerBit(0)));

    // It follows the mover at once, without a physics step.
    player.Move({0.0f, 0.0f, 3.0f}, 0.02f);
    // The first argument of Move is a displacement: the capsule is now at z = 3. Had it been taken
    // as a speed over 0.02 s, the shift would be just 6 cm and this ray would still hit.
    EXPECT_FALSE(world.Raycast({0.0f, 1.0f, 0.0f}, kAlongX, 20.0f, LayerBit(9)));
    EXPECT_EQ(world.Raycast({0.0f, 1.0f, 3.0f}, kAlongX, 20.0f, LayerBit(9))->body, player.Body());
}

TEST(PhysicsQueries, RaysHitStaticAndKinematicBodiesWhereSetPosePutThem) {
    PhysicsWorld world;
    const BodyId door = AddBox(world, {0.0f, 1.0f, 5.0f}, {1.0f, 1.0f, 0.1f}, BodyKind::Kinematic);
    const BodyId crate = AddBox(world, {0.0f, 1.0f, 8.0f}, {0.5f, 0.5f, 0.5f});
    const Vec3 forward{0.0f, 0.0f, 1.0f};
    EXPECT_EQ(world.Raycast(kOrigin, forward, 20.0f)->body, door);
    // The door is 2 m wide, so at x = 3 it covers x from 2 to 4 and clears the ray. The crate
    // behind it becomes the first hit.
    world.SetPose(door, {3.0f, 1.0f, 5.0f}, Quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(world.Raycast(kOrigin, forward, 20.0f)->body, crate);
    world.SetPose(crate, {0.0f, 1.0f, 2.0f}, Quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The static crate has to move in the query structure too. Its front face is now at z = 2 -
    // 0.5 = 1.5.
    EXPECT_NEAR(world.Raycast(kOrigin, forward, 20.0f)->distance, 1.5f, 1e-4f);
}

TEST(PhysicsQueries, RaysHitATriangleMesh) {
    PhysicsWorld world;
    BodyDesc d;
    // The mesh has a centre offset of 0.5, which adds to the body's height of 1 and puts the
    // surface at y = 1.5. Its winding makes the triangle normals point up.
    d.shape =
        ShapeDesc::Mesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 2, 1, 0, 3, 2}, {0, 0.5f, 0});
    d.position = {0.0f, 1.0f, 0.0f};
    const BodyId mesh = world.Add(d);
    // At x = z the ray lands on the diagonal shared by the two triangles, so it must not slip
    // between them.
    const auto hit = world.Raycast({0.5f, 5.0f, 0.5f}, -kUp, 10.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, mesh);
    EXPECT_NEAR(hit->point.y, 1.5f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(world.Raycast({1.5f, 5.0f, 0.5f}, -kUp, 10.0f));
}

// Boxes, spheres and capsules have exact casts of their own; a box's triangle mesh goes through
// Bullet's general casts. Both are checked against a brute-force reference on the same box.
enum class CastKind { Ray, Sphere, Capsule };

struct CastAgreement {
    CastKind kind;
    bool yawOnly;  // capsules have an exact cast only against boxes standing upright
};

class PhysicsCastAgreement : public ::testing::TestWithParam<CastAgreement> {};

// Bits 0, 1 and 2 of the index choose the sign of x, y and z, so corner 5 is (+x, -y, +z).
// kBoxTriangles relies on this numbering, and the two have to change together.
std::vector<Vec3> BoxCorners(Vec3 h) {
    std::vector<Vec3> v;
    for (int i = 0; i < 8; ++i)
        v.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    return v;
}

const std::vector<uint32_t> kBoxTriangles{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                          2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};

// Minimum of a convex function on [lo, hi], by golden-section search.
template <typename F>
float ConvexMin(F f, float lo, float hi, float* at = nullptr) {
    // With this ratio one of the two inner points can be reused after each cut, so a round costs
    // one new evaluation. Forty rounds shrink the interval by about 4e-9, past what a float can
    // resolve over these ranges.
    constexpr float kGolden = 0.618034f;
    float a = hi - kGolden * (hi - lo), b = lo + kGolden * (hi - lo);
    float fa = f(a), fb = f(b);
    for (int i = 0; i < 40; ++i) {
        // For a convex function the lower inner point shows which end cannot hold the minimum. If
        // f(a) < f(b), it lies left of b, so b becomes the new end and a moves into b's place.
        if (fa < fb) {
            hi = b;
            b = a;
            fb = fa;
            a = hi - kGolden * (hi - lo);
            fa = f(a);
        } else {
            lo = a;
            a = b;
            fa = fb;
            b = lo + kGolden * (hi - lo);
            fb = f(b);
        }
    }
    if (at) *at = 0.5f * (lo + hi);
    return std::min(fa, fb);
}

struct Reference {
    float minGap;    // closest approach minus the radius over the whole cast
    float distance;  // where the gap first reaches 0, if it does
};

// Distance between a box (half h at `at`, turned by q) and a segment moving along a line is convex in
// both the segment's parameter and the time, so nested searches find the first contact exactly.
Reference BruteForceCast(Vec3 h, Vec3 at, Quat q, Vec3 origin, Vec3 dir, float length, float radius,
                         float halfSeg) {
    // Works in the box's own frame, where the distance to it needs just the absolute coordinates.
    const Quat inv = glm::inverse(q);
    auto gap = [&](float t) {
        // Gap at the point s along the capsule's axis. The offset is added in world space before
        // turning, so the capsule stays upright whatever the box's rotation.
        auto pointGap = [&](float s) {
            const Vec3 p = inv * (origin + dir * t + Vec3{0.0f, s, 0.0f} - at);
            const Vec3 outside = glm::abs(p) - h;  // signed: negative inside
            // Outside the box the first term is the distance and the second is 0; inside, the
            // first is 0 and the second is minus the depth to the nearest face. With h = 1, p =
            // (1.5, 0.2, 0.1) gives 0.5 and p = (0.9, 0.2, 0.1) gives -0.1. The negative values
            // let the search tell a deep hit from a graze.
            return glm::length(glm::max(outside, Vec3{0.0f})) +
                   std::min(std::max({outside.x, outside.y, outside.z}), 0.0f);
        };
        return (halfSeg > 0.0f ? ConvexMin(pointGap, -halfSeg, halfSeg) : pointGap(0.0f)) - radius;
    };
    float tMin;
    Reference r;
    // Finds the closest approach first. Up to tMin the convex gap can only fall, so it has one
    // crossing there for the bisection to find, provided the cast starts clear of the box.
    r.minGap = ConvexMin(gap, 0.0f, length, &tMin);
    float lo = 0.0f, hi = tMin;
    for (int i = 0; i < 30; ++i) {
        const float mid = 0.5f * (lo + hi);
        (gap(mid) > 0.0f ? lo : hi) = mid;
    }
    // If the gap never reaches zero, hi is still tMin. The distance therefore means something only
    // when minGap is not positive.
    r.distance = hi;
    return r;
}

TEST_P(PhysicsCastAgreement, ExactCastsMatchABruteForceReferenceAndBulletsOwn) {
    const CastAgreement c = GetParam();
    // The seed is fixed for each kind of cast, so a failing case number can be run again with the
    // same standard library.
    std::mt19937 rng(1234u + static_cast<unsigned>(c.kind));
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const float height = 1.2f;
    const float radius = c.kind == CastKind::Ray ? 0.0f : 0.3f;
    // The height includes both round ends: 1.2 - 2 * 0.3 leaves a 0.6 m axis, or 0.3 either side
    // of the centre. Rays and spheres are the same shape with no axis.
    const float halfSeg = c.kind == CastKind::Capsule ? 0.5f * height - radius : 0.0f;
    const float length = 8.0f;
    int hits = 0;
    // The same box is put in both worlds, once as a box shape and once as triangles, so that the
    // two kinds of cast answer the same question.
    PhysicsWorld solid, mesh;
    for (int i = 0; i < 400; ++i) {
        const Vec3 h{0.2f + 1.5f * std::abs(unit(rng)), 0.2f + 1.5f * std::abs(unit(rng)),
                     0.2f + 1.5f * std::abs(unit(rng))};
        // The small y offset keeps the vector from being zero before it is normalised, which would
        // give NaN. The x offset in dir serves the same purpose.
        const Vec3 axis =
            c.yawOnly ? kUp : glm::normalize(Vec3{unit(rng), unit(rng), unit(rng)} + Vec3{0.0f, 0.01f, 0.0f});
        const Quat q = glm::angleAxis(3.2f * unit(rng), axis);
        const Vec3 at{unit(rng), unit(rng), unit(rng)};
        const Vec3 origin = Vec3{4.0f * unit(rng), 4.0f * unit(rng), 4.0f * unit(rng)};
        // Half the casts aim at the box's edges and corners, where its rounded outline is.
        const Vec3 aim = i % 2 == 0
                             ? Vec3{unit(rng), unit(rng), unit(rng)}
                             : glm::sign(Vec3{unit(rng), unit(rng), unit(rng)}) * (1.0f + 0.3f * unit(rng));
        const Vec3 dir = glm::normalize(at + q * (h * aim) - origin + Vec3{1e-3f, 0.0f, 0.0f});

        const Reference ref = BruteForceCast(h, at, q, origin, dir, length, radius, halfSeg);
        // Starting in or on the box, or grazing it, the answers may differ by design.
        if (BruteForceCast(h, at, q, origin, dir, 0.0f, radius, halfSeg).minGap < 0.02f) continue;
        // So close to a tangent, rounding alone could decide between hit and miss. The reference
        // would then be no firmer than the casts it judges.
        if (std::abs(ref.minGap) < 2e-3f) continue;

        BodyDesc d;
        d.position = at;
        d.rotation = q;
        d.shape = ShapeDesc::Box(h);
        const BodyId solidBox = solid.Add(d);
        d.shape = ShapeDesc::Mesh(BoxCorners(h), kBoxTriangles);
        const BodyId meshBox = mesh.Add(d);
        auto cast = [&](const PhysicsWorld& w) -> std::optional<RayHit> {
            switch (c.kind) {
                case CastKind::Ray:
                    return w.Raycast(origin, dir, length);
                case CastKind::Sphere:
                    return w.SphereCast(origin, radius, dir, length);
                case CastKind::Capsule:
                    return w.CapsuleSweep(origin, radius, height, dir, length, QueryFilter{});
            }
            return std::nullopt;
        };
        const auto exact = cast(solid);
        const auto bullet = cast(mesh);
        // Removed before any check, so each world holds one box at a time and no cast can meet one
        // left from an earlier case.
        solid.Remove(solidBox);
        mesh.Remove(meshBox);
        const bool expectHit = ref.minGap < 0.0f;
        // This has to be an assert, since exact is dereferenced below. The mesh result is checked
        // softly and guarded by its own test before use.
        ASSERT_EQ(exact.has_value(), expectHit) << "case " << i << " min gap " << ref.minGap;
        EXPECT_EQ(bullet.has_value(), expectHit) << "case " << i << " min gap " << ref.minGap;
        if (!expectHit) continue;
        ++hits;
        EXPECT_NEAR(exact->distance, ref.distance, 1e-3f) << "case " << i;
        // The contact is where the surfaces meet: on the box, `radius` from the cast's centre line.
        const Vec3 centre = origin + dir * exact->distance;
        // In the box's frame, any coordinate beyond the half extents is distance from the box.
        // This must vanish for a point on its surface.
        const Vec3 local = glm::inverse(q) * (exact->point - at);
        EXPECT_LT(glm::length(glm::max(glm::abs(local) - h, Vec3{0.0f})), 1e-3f) << "case " << i;
        // Clamping y picks the nearest point on the capsule's axis, so offAxis is the distance
        // from the axis. It must equal the radius; for a ray both are 0, which puts the point on
        // the ray itself.
        const Vec3 fromAxis = exact->point - centre;
        const float offAxis =
            glm::length(fromAxis - Vec3{0.0f, glm::clamp(fromAxis.y, -halfSeg, halfSeg), 0.0f});
        EXPECT_NEAR(offAxis, radius, 2e-3f) << "case " << i;
        if (bullet) {
            // Bullet's iterative casts stop up to a centimetre early at edges.
            EXPECT_NEAR(bullet->distance, ref.distance, 1.5e-2f) << "case " << i;
            // The normals may differ by up to about 11 degrees, as the cosine limit is 0.98. At an
            // edge, a small difference in where the cast stops turns the normal noticeably.
            EXPECT_GT(glm::dot(exact->normal, bullet->normal), 0.98f) << "case " << i;
        }
    }
    // Guards the test itself: if the aiming or the skip rules changed so that few casts hit, the
    // comparisons above would prove little.
    EXPECT_GT(hits, 150);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PhysicsCastAgreement,
                         ::testing::Values(CastAgreement{CastKind::Ray, false},
                                           CastAgreement{CastKind::Sphere, false},
                                           CastAgreement{CastKind::Capsule, true}));

TEST(PhysicsQueries, CastsAgainstSpheresAndCapsules) {
    PhysicsWorld world;
    const BodyId ball = test::AddSphere(world, {5.0f, 1.0f, 0.0f}, 0.5f, BodyKind::Static);
    BodyDesc d;
    d.shape = ShapeDesc::Capsule(0.3f, 1.8f);
    d.position = {0.0f, 0.9f, 5.0f};
    // The capsule stands from y = 0 to 1.8. Its round ends are centred at y = 0.3 and 1.5, which
    // the expected values below use.
    const BodyId agent = world.Add(d);

    const auto ray = world.Raycast(kOrigin, kAlongX, 10.0f);
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->body, ball);
    EXPECT_NEAR(ray->distance, 4.5f, 1e-4f);
    // A ray that starts inside a shape does not report it.
    EXPECT_FALSE(world.Raycast({5.0f, 1.0f, 0.0f}, kAlongX, 10.0f));  // from inside

    const auto sphere = world.SphereCast({0.0f, 1.4f, 0.0f}, 0.2f, kAlongX, 10.0f);  // off-centre by 0.4
    ASSERT_TRUE(sphere);
    // Two spheres touch when their centres are 0.2 + 0.5 = 0.7 apart. With 0.4 of that sideways,
    // 0.574 is left along x, so the cast stops at 4.426.
    EXPECT_NEAR(sphere->distance, 5.0f - std::sqrt(0.7f * 0.7f - 0.4f * 0.4f), 1e-4f);
    EXPECT_NEAR(glm::length(sphere->point - Vec3{5.0f, 1.0f, 0.0f}), 0.5f, 1e-4f);

    const Vec3 forward{0.0f, 0.0f, 1.0f};
    const auto sight = world.Raycast({0.0f, 1.7f, 0.0f}, forward, 10.0f);  // into the top cap
    ASSERT_TRUE(sight);
    EXPECT_EQ(sight->body, agent);
    // The ray passes 0.2 above the top cap's centre, so it enters the cap sqrt(0.09 - 0.04) =
    // 0.224 before z = 5. Treating the capsule as a plain cylinder would give 4.7.
    EXPECT_NEAR(sight->distance, 5.0f - std::sqrt(0.3f * 0.3f - 0.2f * 0.2f), 1e-4f);
    EXPECT_NEAR(glm::length(sight->point - Vec3{0.0f, 1.5f, 5.0f}), 0.3f, 1e-4f);

    // Falling onto them: the length of both capsules counts.
    const auto onBall = world.CapsuleSweep({5.0f, 5.0f, 0.0f}, 0.4f, 1.8f, -kUp, 10.0f, QueryFilter{});
    ASSERT_TRUE(onBall);
    // From a centre at y = 5 down to the ball's top at 1.5, less the falling capsule's half height
    // of 0.9, leaves 2.6 m.
    EXPECT_NEAR(onBall->distance, 5.0f - 1.0f - 0.5f - 0.9f, 1e-4f);
    EXPECT_NEAR(glm::length(onBall->point - Vec3{5.0f, 1.5f, 0.0f}), 0.0f, 1e-4f);
    const auto onHead = world.CapsuleSweep({0.0f, 5.0f, 5.0f}, 0.4f, 1.8f, -kUp, 10.0f, QueryFilter{});
    ASSERT_TRUE(onHead);
    EXPECT_NEAR(onHead->distance, 5.0f - 1.8f - 0.9f, 1e-4f);

    std::vector<ShapeContact> contacts;
    // The radii add up to 0.9 and the centres are 0.8 apart, so the overlap is 0.1. The normal
    // points from the ball to the capsule.
    world.CapsuleContacts({5.0f, 1.0f, 0.8f}, 0.4f, 1.8f, QueryFilter{}, contacts);  // 0.1 into the ball
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].body, ball);
    EXPECT_NEAR(contacts[0].depth, 0.1f, 1e-4f);
    EXPECT_NEAR(contacts[0].normal.z, 1.0f, 1e-4f);

    // Both capsules stand at the same height, so their straight sides meet along a line, not at
    // one point. For that reason the contact is checked in z alone, at the agent's surface at 4.7.
    const auto bump = world.CapsuleSweep({0.0f, 0.9f, 0.0f}, 0.4f, 1.8f, forward, 10.0f, QueryFilter{});
    ASSERT_TRUE(bump);
    EXPECT_EQ(bump->body, agent);
    EXPECT_NEAR(bump->distance, 5.0f - 0.7f, 1e-4f);
    EXPECT_NEAR(bump->point.z, 5.0f - 0.3f, 1e-4f);
    EXPECT_NEAR(bump->normal.z, -1.0f, 1e-4f);
}

}  // namespace
}  // namespace hh
