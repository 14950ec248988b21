#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/support/NavTestLevels.h"

namespace hh {
namespace {

// The 20 x 16 m floor cut by a wall at x = 10 .. 10.2 with two doorways 1.2 m wide: a near one at
// z 2 .. 3.2 and a far one at z 12 .. 13.2.
NavGeometry TwoDoorways() {
    NavGeometry g = navtest::Floor();
    navtest::AddOuterWalls(g, 2.5f);
    g.AddBox({10.0f, 0.0f, 0.0f}, {10.2f, 2.5f, 2.0f});
    g.AddBox({10.0f, 0.0f, 3.2f}, {10.2f, 2.5f, 12.0f});
    g.AddBox({10.0f, 0.0f, 13.2f}, {10.2f, 2.5f, 16.0f});
    return g;
}

// Each doorway's opening in the wall, as a door leaf would fill it.
const NavBlock kNearDoor = NavBlock::Around({10.1f, 1.0f, 2.6f}, {0.1f, 1.0f, 0.6f});
const NavBlock kFarDoor = NavBlock::Around({10.1f, 1.0f, 12.6f}, {0.1f, 1.0f, 0.6f});
constexpr Vec3 kWest{5.0f, 0.0f, 2.6f};
constexpr Vec3 kEast{15.0f, 0.0f, 7.0f};

class NavMeshAvoidTest : public ::testing::Test {
protected:
    void SetUp() override {
        NavBakeSettings s;
        s.agentRadius = 0.3f;
        s.cellSize = 0.1f;
        std::string error;
        mesh = NavMesh::Bake(TwoDoorways().Vertices(), TwoDoorways().Indices(), s, &error);
        ASSERT_TRUE(mesh) << error;
    }

    // z where the path crosses the wall line x = 10.1; NaN if it never does.
    static float CrossingZ(const NavPath& path) {
        for (std::size_t i = 1; i < path.corners.size(); ++i) {
            const Vec3 a = path.corners[i - 1], b = path.corners[i];
            if ((a.x - 10.1f) * (b.x - 10.1f) <= 0.0f && a.x != b.x) {
                const float t = (10.1f - a.x) / (b.x - a.x);
                return a.z + t * (b.z - a.z);
            }
        }
        return NAN;
    }

    std::optional<NavMesh> mesh;
};

TEST_F(NavMeshAvoidTest, NoBlocksIsThePlainQuery) {
    const NavPath plain = mesh->FindPath(kWest, kEast);
    const NavPath none = mesh->FindPath(kWest, kEast, {}, false);
    ASSERT_TRUE(plain.complete);
    ASSERT_TRUE(none.complete);
    ASSERT_EQ(plain.corners.size(), none.corners.size());
    for (std::size_t i = 0; i < plain.corners.size(); ++i) EXPECT_EQ(plain.corners[i], none.corners[i]);
    EXPECT_NEAR(CrossingZ(plain), 2.6f, 0.6f);
}

TEST_F(NavMeshAvoidTest, BlockedDoorwaySendsThePathThroughTheOther) {
    const NavPath path = mesh->FindPath(kWest, kEast, {kNearDoor}, false);
    ASSERT_TRUE(path.complete);
    EXPECT_NEAR(CrossingZ(path), 12.6f, 0.6f);
    EXPECT_GT(NavMesh::Length(path), 17.0f);  // by the far doorway: ~ 11.2 + 7.4 against ~ 10.8
    EXPECT_NEAR(mesh->PathLength(kWest, kEast, {kNearDoor}), NavMesh::Length(path), 1e-3f);
    EXPECT_LT(mesh->PathLength(kWest, kEast), 12.0f);
}

TEST_F(NavMeshAvoidTest, BothDoorwaysBlockedLeavesNoCompletePath) {
    const std::vector<NavBlock> both{kNearDoor, kFarDoor};
    EXPECT_TRUE(mesh->FindPath(kWest, kEast, both, false).corners.empty());
    EXPECT_TRUE(std::isinf(mesh->PathLength(kWest, kEast, both)));
    const NavPath partial = mesh->FindPath(kWest, kEast, both, true);
    ASSERT_FALSE(partial.corners.empty());
    EXPECT_FALSE(partial.complete);
    EXPECT_LT(partial.corners.back().x, 10.0f);  // it stops on the walker's own side of the wall
}

TEST_F(NavMeshAvoidTest, GoalsOnAStripThroughTheBlockedDoorwayAreReachedTheOtherWay) {
    // In line with the near doorway: on this mesh the polygons there are strips along x that run
    // into the doorway itself.
    const Vec3 west{5.0f, 0.0f, 2.6f}, east{15.0f, 0.0f, 2.6f};
    ASSERT_GT(mesh->BlockedPolygonCount({kNearDoor}), 0);
    for (const auto& [from, to] : {std::pair{west, east}, std::pair{east, west}}) {
        const NavPath path = mesh->FindPath(from, to, {kNearDoor}, false);
        ASSERT_TRUE(path.complete);
        EXPECT_NEAR(CrossingZ(path), 12.6f, 0.6f);
        EXPECT_NEAR(path.corners.back().x, to.x, 1e-3f);
    }
}

TEST_F(NavMeshAvoidTest, PathsAlongTheWallOutsideABlockAreKept) {
    // Both ends on the west side, the line between them passing close by the blocked doorway.
    const Vec3 a{9.5f, 0.0f, 0.8f}, b{9.5f, 0.0f, 5.0f};
    const NavPath path = mesh->FindPath(a, b, {kNearDoor}, false);
    ASSERT_TRUE(path.complete);
    EXPECT_LT(NavMesh::Length(path), 5.0f);
}

TEST_F(NavMeshAvoidTest, TheMeshIsTheSameAfterABlockedQuery) {
    const float before = mesh->PathLength(kWest, kEast);
    (void)mesh->FindPath(kWest, kEast, {kNearDoor, kFarDoor}, true);
    EXPECT_FLOAT_EQ(mesh->PathLength(kWest, kEast), before);
    EXPECT_EQ(mesh->BlockedPolygonCount({}), 0);
}

TEST_F(NavMeshAvoidTest, AWalkerInsideABlockCanStillLeaveIt) {
    const Vec3 inDoorway{10.1f, 0.0f, 2.6f};
    const NavPath out = mesh->FindPath(inDoorway, kWest, {kNearDoor}, false);
    EXPECT_TRUE(out.complete);
    // The goal side: a point inside the block is not reached from outside it.
    EXPECT_FALSE(mesh->FindPath(kWest, inDoorway, {kNearDoor}, false).complete);
}

struct IdleBlock {
    const char* name;
    NavBlock block;
};

class NavMeshIdleBlockTest : public NavMeshAvoidTest, public ::testing::WithParamInterface<IdleBlock> {};

TEST_P(NavMeshIdleBlockTest, BlocksThatCoverNoPathChangeNothing) {
    const float plain = mesh->PathLength(kWest, kEast);
    EXPECT_FLOAT_EQ(mesh->PathLength(kWest, kEast, {GetParam().block}), plain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavMeshIdleBlockTest,
    ::testing::Values(IdleBlock{"Inverted", NavBlock{{10.4f, 2.0f, 3.2f}, {9.8f, 0.0f, 2.0f}}},
                      IdleBlock{"Empty", NavBlock::Around({10.1f, 1.0f, 2.6f}, {0.0f, 1.0f, 0.6f})},
                      IdleBlock{"AboveTheFloor", NavBlock::Around({10.1f, 4.0f, 2.6f}, {0.3f, 0.5f, 0.6f})},
                      IdleBlock{"InsideTheWall", NavBlock::Around({10.1f, 1.0f, 7.0f}, {0.05f, 1.0f, 1.0f})},
                      IdleBlock{"FarCorner", NavBlock::Around({18.0f, 1.0f, 15.0f}, {0.5f, 1.0f, 0.5f})}),
    [](const ::testing::TestParamInfo<IdleBlock>& info) { return std::string(info.param.name); });

TEST(NavMeshAvoidStairsTest, BlockOnTheStairsCutsTheUpperFloorOff) {
    std::string error;
    const NavGeometry house = navtest::TwoFloorHouse();
    auto mesh = NavMesh::Bake(house.Vertices(), house.Indices(), {}, &error);
    ASSERT_TRUE(mesh) << error;
    const Vec3 ground{2.0f, 0.0f, 8.0f}, upper{16.0f, 3.2f, 12.0f};
    ASSERT_TRUE(mesh->IsReachable(ground, upper));
    const NavBlock stairs{{6.0f, 0.0f, navtest::kStairZ0 - 0.5f}, {6.6f, 3.5f, navtest::kStairZ1 + 0.5f}};
    EXPECT_GT(mesh->BlockedPolygonCount({stairs}), 0);
    EXPECT_TRUE(std::isinf(mesh->PathLength(ground, upper, {stairs})));
}

}  // namespace
}  // namespace hh
