/*
 * Checks BotRoute from its static angle and geometry helpers up to whole routes planned on a
 * navigation mesh. The helpers are tried on fixed values. The route tests share a fixture that
 * bakes the two-floor house anew for each test, and they call Plan before asking for corners, legs
 * or the remaining length.
 */
#include "game/bot/BotRoute.h"

#include <gtest/gtest.h>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/support/NavTestLevels.h"

namespace hh {
namespace {

struct AngleCase {
    // In degrees; the expected value is the signed turn that leads from a to b.
    float a, b, expected;
};

class BotRouteAngles : public ::testing::TestWithParam<AngleCase> {};

TEST_P(BotRouteAngles, AngleBetweenWrapsTheShortWay) {
    EXPECT_NEAR(BotRoute::AngleBetween(GetParam().a, GetParam().b), GetParam().expected, 1e-4f);
}

// From 170 to -170 the plain difference is -340, and adding 360 gives the short turn of 20. An
// exact half turn comes out as +180, and 720 to 30 shows that angles beyond one full turn are
// reduced too.
INSTANTIATE_TEST_SUITE_P(Cases, BotRouteAngles,
                         ::testing::Values(AngleCase{0, 90, 90}, AngleCase{90, 0, -90},
                                           AngleCase{170, -170, 20}, AngleCase{-170, 170, -20},
                                           AngleCase{0, 180, 180}, AngleCase{720, 30, 30},
                                           AngleCase{10, 10, 0}));

TEST(BotRouteTest, YawAndPitchFollowTheLookConvention) {
    EXPECT_NEAR(BotRoute::YawOf({0, 0, 1}), 0.0f, 1e-4f);
    EXPECT_NEAR(BotRoute::YawOf({1, 0, 0}), 90.0f, 1e-4f);  // a positive turn swings +z towards +x
    // The height of 5 plays no part: yaw depends on x and z alone.
    EXPECT_NEAR(BotRoute::YawOf({0, 5, -1}), 180.0f, 1e-4f);
    EXPECT_NEAR(BotRoute::PitchTo({0, 1.6f, 0}, {0, 0.6f, 1}), 45.0f, 1e-3f);  // down is positive
    EXPECT_NEAR(BotRoute::PitchTo({0, 1.6f, 0}, {0, 1.6f, 3}), 0.0f, 1e-3f);
}

// The values fit a straight fall from 1 at 20 degrees to 0 at 70, so 45 gives (70 - 45) / 50 =
// 0.5. The error's sign does not matter.
TEST(BotRouteTest, PushEasesOffAsTheHeadingErrorGrows) {
    EXPECT_EQ(BotRoute::PushFor(0.0f), 1.0f);
    EXPECT_EQ(BotRoute::PushFor(-20.0f), 1.0f);
    EXPECT_NEAR(BotRoute::PushFor(45.0f), 0.5f, 1e-4f);
    EXPECT_EQ(BotRoute::PushFor(-70.0f), 0.0f);
    EXPECT_EQ(BotRoute::PushFor(180.0f), 0.0f);
}

struct CrossCase {
    const char* name;
    Vec3 a, b;
    bool crosses;
};

class BotRouteCrossing : public ::testing::TestWithParam<CrossCase> {};

TEST_P(BotRouteCrossing, SegmentsThroughADoorway) {
    const NavBlock doorway{{-0.5f, 0.0f, -0.15f}, {0.5f, 2.0f, 0.15f}};
    EXPECT_EQ(BotRoute::Crosses(GetParam().a, GetParam().b, doorway), GetParam().crosses);
}

// StopsShort ends at z = -0.5, 0.35 m before the doorway's near face at -0.15. Height counts with
// some slack: feet 0.2 m under the block still cross it, while a path 1 m over its top does not.
INSTANTIATE_TEST_SUITE_P(Cases, BotRouteCrossing,
                         ::testing::Values(CrossCase{"Through", {0, 0, -2}, {0, 0, 2}, true},
                                           CrossCase{"Slanting", {-2, 0, -2}, {1, 0, 1}, true},
                                           CrossCase{"Beside", {1, 0, -2}, {1, 0, 2}, false},
                                           CrossCase{"StopsShort", {0, 0, -2}, {0, 0, -0.5f}, false},
                                           CrossCase{"Along", {-2, 0, 0}, {2, 0, 0}, true},
                                           CrossCase{"FloorAbove", {0, 3, -2}, {0, 3, 2}, false},
                                           CrossCase{"FeetJustUnder", {0, -0.2f, -2}, {0, -0.2f, 2}, true}),
                         [](const ::testing::TestParamInfo<CrossCase>& info) {
                             return std::string(info.param.name);
                         });

class BotRouteWalk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        const NavGeometry g = navtest::TwoFloorHouse();
        mesh = NavMesh::Bake(g.Vertices(), g.Indices(), {}, &error);
        // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
        // the mesh unchecked.
        ASSERT_TRUE(mesh) << error;
    }
    std::optional<NavMesh> mesh;
};

TEST_F(BotRouteWalk, CornersAreDroppedAsTheyAreReached) {
    BotRoute route;
    const Vec3 from{2, 0, 8}, to{16, 0, 12};
    ASSERT_TRUE(route.Plan(*mesh, from, to, {}));
    ASSERT_GE(route.Corners().size(), 3u);  // round the partition's door at x = 12
    EXPECT_NEAR(BotRoute::Flat(route.Goal(), to), 0.0f, 0.05f);
    const float full = route.Remaining(from);
    EXPECT_NEAR(full, mesh->PathLength(from, to), 0.05f);

    // Walk the corners as a player would: each reached corner gives way to the next.
    Vec3 at = from;
    int steps = 0;
    // Next is given the walker's position, drops the corners already reached and returns nothing
    // once the goal is within reach, which ends the loop.
    while (auto next = route.Next(at)) {
        // Keeps a route that never gives up a corner from looping forever.
        ASSERT_LT(++steps, 1000);
        const Vec3 d = *next - at;
        const float len = glm::length(Vec2(d.x, d.z));
        // Moves at most 0.25 m a step. With 0.1 m left the factor 2.5 is cut to 1, so the walker
        // lands on the corner instead of passing it; the floor of 1e-4 avoids dividing by zero.
        at += d * std::min(1.0f, 0.25f / std::max(len, 1e-4f));
    }
    EXPECT_LT(BotRoute::Flat(at, to), BotRoute::kCornerReach);
    EXPECT_LT(route.Remaining(at), BotRoute::kCornerReach + 0.01f);
}

TEST_F(BotRouteWalk, LegsAheadStopAfterTheDistanceAsked) {
    BotRoute route;
    ASSERT_TRUE(route.Plan(*mesh, {2, 0, 8}, {16, 0, 12}, {}));
    float total = 0.0f;
    // The ends lie over 14 m apart, so the distance asked is what stops the list, and the last leg
    // must be cut to make the sum exactly 3.
    for (const auto& [a, b] : route.LegsAhead({2, 0, 8}, 3.0f)) total += glm::distance(a, b);
    EXPECT_NEAR(total, 3.0f, 1e-3f);
}

TEST_F(BotRouteWalk, NoRouteThroughABlockedDoorway) {
    BotRoute route;
    // Fills the partition's door at x = 12, so the two sides are no longer joined.
    const NavBlock door{{11.9f, 0.0f, 7.0f}, {12.3f, 2.0f, 8.2f}};
    EXPECT_FALSE(route.Plan(*mesh, {2, 0, 8}, {16, 0, 12}, {door}));
    EXPECT_FALSE(route.HasRoute());
    EXPECT_FALSE(route.Next({2, 0, 8}).has_value());
}

}  // namespace
}  // namespace hh
