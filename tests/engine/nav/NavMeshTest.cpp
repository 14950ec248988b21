/*
 * Bakes navigation meshes from small box levels and from deliberately broken input, then checks
 * the size of the walkable surface, the refusal messages, nearest-point queries and paths. A level
 * is built as NavGeometry, and its vertices and indices go to NavMesh::Bake, either through
 * BakeOrFail or directly where a refusal's message is wanted. Tests in NavHouseTest share one
 * baked house, so a test that changes it has to restore it before ending. Expected numbers follow
 * from the level dimensions and a 0.4 m agent radius.
 */
#include "engine/nav/NavMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/support/NavTestLevels.h"

namespace hh {
namespace {

// EXPECT is used because ASSERT needs a function returning void. A failed bake is recorded with
// its message and an empty optional comes back, so callers must check the result before
// dereferencing it.
std::optional<NavMesh> BakeOrFail(const NavGeometry& g, const NavBakeSettings& s = {}) {
    std::string error;
    auto mesh = NavMesh::Bake(g.Vertices(), g.Indices(), s, &error);
    EXPECT_TRUE(mesh.has_value()) << error;
    return mesh;
}

float HorizontalDistance(Vec3 a, Vec3 b) {
    return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z));
}

TEST(NavMeshTest, FloorBakesIntoWalkableSurfaceShrunkByRadius) {
    auto mesh = BakeOrFail(navtest::Floor());
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->PolygonCount(), 0);
    // The 20 × 16 m slab loses the agent radius (0.4 m) at its edges, give or take a cell.
    EXPECT_NEAR(mesh->BoundsMin().x, 0.4f, 0.21f);
    EXPECT_NEAR(mesh->BoundsMax().x, 19.6f, 0.21f);
    EXPECT_NEAR(mesh->BoundsMin().z, 0.4f, 0.21f);
    EXPECT_NEAR(mesh->BoundsMax().z, 15.6f, 0.21f);
    EXPECT_NEAR(mesh->BoundsMax().y, 0.0f, 0.11f);

    const auto p = mesh->NearestPoint({10.0f, 0.5f, 8.0f}, {1.0f, 1.0f, 1.0f});
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 10.0f, 1e-3f);
    EXPECT_NEAR(p->y, 0.0f, 0.11f);
    EXPECT_NEAR(p->z, 8.0f, 1e-3f);
}

TEST(NavMeshTest, DebugTrianglesCoverTheWalkableArea) {
    auto mesh = BakeOrFail(navtest::Floor());
    ASSERT_TRUE(mesh);
    // One stray point is put in first: if DebugTriangles appended instead of replacing, the size
    // would be 3k + 1 and fail the check for whole triangles.
    std::vector<Vec3> tris{Vec3(99.0f)};
    mesh->DebugTriangles(tris);
    ASSERT_FALSE(tris.empty());
    ASSERT_EQ(tris.size() % 3, 0u);
    float area = 0.0f;
    for (std::size_t i = 0; i < tris.size(); i += 3) {
        // The y part of the cross product is twice the triangle's area seen from above. For
        // (0,0,0), (1,0,0), (0,0,1) it is -1, giving 0.5 m²; abs makes the winding irrelevant.
        const Vec3 n = glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]);
        area += 0.5f * std::abs(n.y);
        EXPECT_LT(tris[i].y, 0.2f);  // the leftover 99 from before must be gone
    }
    EXPECT_NEAR(area, 19.2f * 15.2f, 19.2f * 15.2f * 0.05f);
}

struct BakeFailure {
    const char* name;
    NavGeometry geometry;
    NavBakeSettings settings;
    const char* expected;  // part of the message
};

// Wall tops are 0.2 m wide, less than twice the 0.4 m radius, so shrinking by the radius leaves
// nothing of them.
NavGeometry OnlyWalls() {
    NavGeometry g;
    navtest::AddOuterWalls(g, 3.0f);
    // Tall thin posts: their tops face up but are far too small to stand on.
    g.AddBox({5.0f, 0.0f, 5.0f}, {5.1f, 3.0f, 5.1f});
    return g;
}

// Winding decides which side is up: for the first triangle, (10,0,0) × (10,0,10) has y = -100, so
// the normal points down.
NavGeometry UpsideDownFloor() {
    NavGeometry g;
    g.AddMesh({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, {0, 1, 2, 0, 2, 3}, Mat4(1.0f));
    return g;
}

NavGeometry FloorUnderLowCeiling() {
    // A ceiling 1.2 m up, facing down, so it is no floor itself.
    NavGeometry g = navtest::Floor();
    g.AddMesh({{-1, 1.2f, -1}, {21, 1.2f, -1}, {21, 1.2f, 17}, {-1, 1.2f, 17}}, {0, 1, 2, 0, 2, 3},
              Mat4(1.0f));
    return g;
}

NavBakeSettings WithCellSize(float cs) {
    NavBakeSettings s;
    s.cellSize = cs;
    return s;
}

NavBakeSettings WithSlope(float degrees) {
    NavBakeSettings s;
    s.agentMaxSlope = degrees;
    return s;
}

TEST(NavMeshTest, BakeRefusesWithAReason) {
    NavGeometry hugeFloor;
    hugeFloor.AddBox({0.0f, -0.1f, 0.0f}, {1000.0f, 0.0f, 1000.0f});
    // NaN has a row of its own because it compares false with everything, so a plain test for
    // cellSize <= 0 would let it through. The last row asks for 1000 / 0.1 = 10000 cells along
    // each side, 100 million in plan.
    const BakeFailure cases[] = {
        {"empty", NavGeometry{}, {}, "no walkable surface"},
        {"only walls", OnlyWalls(), {}, "no walkable surface"},
        {"floor facing down", UpsideDownFloor(), {}, "no walkable surface"},
        {"no headroom", FloorUnderLowCeiling(), {}, "no walkable surface"},
        {"cell size zero", navtest::Floor(), WithCellSize(0.0f), "cellSize"},
        {"cell size NaN", navtest::Floor(), WithCellSize(std::numeric_limits<float>::quiet_NaN()),
         "cellSize"},
        {"slope 90", navtest::Floor(), WithSlope(90.0f), "agentMaxSlope"},
        {"too large", hugeFloor, WithCellSize(0.1f), "too large"},
    };
    for (const BakeFailure& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(
            NavMesh::Bake(c.geometry.Vertices(), c.geometry.Indices(), c.settings, &error).has_value());
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(NavMeshTest, BakeRefusesBrokenIndices) {
    const NavGeometry g = navtest::Floor();
    std::vector<uint32_t> indices = g.Indices();
    indices.push_back(0);
    std::string error;
    EXPECT_FALSE(NavMesh::Bake(g.Vertices(), indices, {}, &error));
    EXPECT_NE(error.find("multiple of 3"), std::string::npos) << error;

    // Starting again from the good list keeps the faults apart. The error string is reused, but
    // each search looks for different words, so an old message cannot pass for a new one.
    indices = g.Indices();
    indices[4] = 1000;
    EXPECT_FALSE(NavMesh::Bake(g.Vertices(), indices, {}, &error));
    EXPECT_NE(error.find("vertex 1000"), std::string::npos) << error;

    std::vector<Vec3> vertices = g.Vertices();
    vertices[2].y = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(NavMesh::Bake(vertices, g.Indices(), {}, &error));
    EXPECT_NE(error.find("finite"), std::string::npos) << error;

    // A null error pointer is allowed.
    EXPECT_FALSE(NavMesh::Bake({}, {}, {}, nullptr));
}

TEST(NavMeshTest, SmallIslandsAreDropped) {
    NavGeometry g = navtest::Floor();
    g.AddBox({5.0f, 0.0f, 5.0f}, {6.5f, 0.75f, 6.0f});  // a table: its top is no place to walk
    auto mesh = BakeOrFail(g);
    ASSERT_TRUE(mesh);
    // The radius cuts the 1.5 × 1 m table top to about 0.7 × 0.2 m, cut off from the floor by its
    // height. The extents reach that top at 0.75 m but not the floor at 0, so finding nothing
    // means the island is gone.
    const auto p = mesh->NearestPoint({5.75f, 0.8f, 5.5f}, {0.2f, 0.2f, 0.2f});
    EXPECT_FALSE(p) << p->x << " " << p->y << " " << p->z;
}

// Baking the house once per suite saves repeating it for each test. The optional stays empty if
// the bake failed, hence the ASSERT_TRUE(*house) each test opens with before it calls Mesh().
class NavHouseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { house = new std::optional<NavMesh>(BakeOrFail(navtest::TwoFloorHouse())); }
    static void TearDownTestSuite() {
        delete house;
        house = nullptr;
    }
    NavMesh& Mesh() { return **house; }
    static std::optional<NavMesh>* house;

    static constexpr Vec3 kGround{2.0f, 0.0f, 12.0f};
    static constexpr Vec3 kUpstairs{16.0f, 3.2f, 12.0f};
};
std::optional<NavMesh>* NavHouseTest::house = nullptr;

TEST_F(NavHouseTest, PathClimbsTheStairsToTheUpperFloor) {
    ASSERT_TRUE(*house);
    const NavPath path = Mesh().FindPath(kGround, kUpstairs);
    ASSERT_TRUE(path.complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_LT(glm::distance(path.corners.front(), kGround), 0.15f);
    EXPECT_LT(glm::distance(path.corners.back(), kUpstairs), 0.15f);
    // The way up runs through the stairwell.
    bool usesStairs = false;
    for (Vec3 c : path.corners) {
        usesStairs = usesStairs || (c.x > navtest::kStairX0 - 0.5f && c.x < navtest::kStairX1 + 0.5f &&
                                    c.z > navtest::kStairZ0 - 0.1f && c.z < navtest::kStairZ1 + 0.1f);
    }
    EXPECT_TRUE(usesStairs);
    EXPECT_TRUE(Mesh().IsReachable(kGround, kUpstairs));
    EXPECT_TRUE(Mesh().IsReachable(kUpstairs, kGround));

    // Up to the stairs' foot, up them (a bit more than their 4.48 m run), on to the target.
    const float length = Mesh().PathLength(kGround, kUpstairs);
    // The straight line is 14 m. By the stairs it is roughly 10.4 m to the foot, 5.5 m up the
    // slope and 12.7 m on, near 28.7 m in all, so 40 leaves room for corners but not for a long
    // detour.
    EXPECT_GT(length, HorizontalDistance(kGround, kUpstairs));
    EXPECT_LT(length, 40.0f);
}

TEST_F(NavHouseTest, PathThroughTheDoorBetweenGroundFloorRooms) {
    ASSERT_TRUE(*house);
    const Vec3 from{8.0f, 0.0f, 14.0f}, to{16.0f, 0.0f, 14.0f};
    const NavPath path = Mesh().FindPath(from, to);
    ASSERT_TRUE(path.complete);
    bool throughDoor = false;
    for (Vec3 c : path.corners) throughDoor = throughDoor || (c.z > 6.9f && c.z < 8.3f);
    EXPECT_TRUE(throughDoor);
    // The points are 8 m apart in a straight line, but going to the door's edge at z 8.2 and back
    // takes two legs of about 7 m.
    EXPECT_GT(Mesh().PathLength(from, to), 8.0f + 2.0f);
}

TEST_F(NavHouseTest, UnreachableGoalGivesNoPathUnlessPartialAllowed) {
    ASSERT_TRUE(*house);
    NavGeometry g = navtest::TwoFloorHouse();
    // A walled-off room on the ground floor: x 14 .. 19, z 1 .. 5.
    g.AddBox({13.8f, 0.0f, 0.0f}, {14.0f, 3.0f, 5.2f});
    // Together with the outer walls at z = 0 and x = 20 these two boxes close the room, and at 3 m
    // they meet the underside of the upper slab.
    g.AddBox({14.0f, 0.0f, 5.0f}, {20.0f, 3.0f, 5.2f});
    auto mesh = BakeOrFail(g);
    ASSERT_TRUE(mesh);
    const Vec3 from{16.0f, 0.0f, 12.0f}, inside{17.0f, 0.0f, 2.5f};

    const NavPath none = mesh->FindPath(from, inside);
    EXPECT_FALSE(none.complete);
    EXPECT_TRUE(none.corners.empty());
    EXPECT_FALSE(mesh->IsReachable(from, inside));
    EXPECT_EQ(mesh->PathLength(from, inside), std::numeric_limits<float>::infinity());

    const NavPath partial = mesh->FindPath(from, inside, true);
    EXPECT_FALSE(partial.complete);
    ASSERT_FALSE(partial.corners.empty());
    // It ends near the room but not in it: Detour's best guess lands on the upper floor over it,
    // which is nearer than anything beside the room's walls.
    const Vec3 end = partial.corners.back();
    const bool inRoom = end.y < 1.0f && end.x > 14.0f && end.z < 5.0f;
    EXPECT_FALSE(inRoom) << end.x << " " << end.y << " " << end.z;
    // The floor overhead is 3.2 m from the goal. The start is about 9.55 m away, so an end within
    // 4 m shows that the partial path made real progress.
    EXPECT_LT(glm::distance(end, inside), 4.0f);
    EXPECT_GT(glm::distance(from, inside), 9.0f);
}

TEST_F(NavHouseTest, NearestPointFromOffTheMesh) {
    ASSERT_TRUE(*house);
    struct Case {
        const char* name;
        Vec3 query;
        Vec3 expected;  // roughly
        float tolerance;
    };
    // Expected x values come from the radius: the wall face at 12.0 gives 11.6 and the floor edge
    // at 0 gives 0.4. In the second row, y = 1.5 is 1.5 m from the ground and 1.7 m from the upper
    // floor, so the ground wins.
    const Case cases[] = {
        {"inside the partition wall", {12.1f, 1.0f, 3.0f}, {11.6f, 0.0f, 3.0f}, 0.25f},
        {"in the air over the ground floor", {16.0f, 1.5f, 12.0f}, {16.0f, 0.0f, 12.0f}, 0.11f},
        {"just above the upper floor", {16.0f, 3.9f, 12.0f}, {16.0f, 3.2f, 12.0f}, 0.11f},
        {"outside the house", {-1.0f, 0.0f, 8.0f}, {0.4f, 0.0f, 8.0f}, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = Mesh().NearestPoint(c.query);
        ASSERT_TRUE(p);
        EXPECT_LT(glm::distance(*p, c.expected), c.tolerance) << p->x << " " << p->y << " " << p->z;
    }
    EXPECT_FALSE(Mesh().NearestPoint({10.0f, 20.0f, 8.0f}));
    EXPECT_FALSE(Mesh().NearestPoint({30.0f, 0.0f, 8.0f}, {1.0f, 1.0f, 1.0f}));
}

// Takes the shared mesh out of the fixture, so it must be moved back at the end or house tests
// that run later would find an empty one.
TEST_F(NavHouseTest, MoveKeepsTheMeshUsable) {
    ASSERT_TRUE(*house);
    NavMesh moved = std::move(**house);
    EXPECT_TRUE(moved.IsReachable(kGround, kUpstairs));
    EXPECT_EQ((**house).PolygonCount(), 0);  // the moved-from mesh answers as empty, not crashes
    EXPECT_FALSE((**house).NearestPoint(kGround));
    EXPECT_TRUE((**house).FindPath(kGround, kUpstairs).corners.empty());
    **house = std::move(moved);
    EXPECT_TRUE(Mesh().IsReachable(kGround, kUpstairs));
}

TEST(NavMeshTest, EveryPartitionBakesTheHouse) {
    for (NavPartition partition : {NavPartition::Monotone, NavPartition::Watershed, NavPartition::Layers}) {
        SCOPED_TRACE(static_cast<int>(partition));
        NavBakeSettings s;
        s.partition = partition;
        auto mesh = BakeOrFail(navtest::TwoFloorHouse(), s);
        ASSERT_TRUE(mesh);
        EXPECT_TRUE(mesh->IsReachable({2.0f, 0.0f, 12.0f}, {16.0f, 3.2f, 12.0f}));
    }
}

TEST(NavMeshTest, BakesWithoutHeightDetail) {
    // Recast's own "no detail" value crashed; 0 here must still bake, with corner heights only.
    NavBakeSettings s;
    s.detailSampleDistance = 0.0f;
    auto mesh = BakeOrFail(navtest::TwoFloorHouse(), s);
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->IsReachable({2.0f, 0.0f, 12.0f}, {16.0f, 3.2f, 12.0f}));
    // Tall but narrow extents: the query height may be well off the surface, while x stays close
    // to 6, where the expected height of about 1.43 m is computed.
    const auto onStairs = mesh->NearestPoint({6.0f, 2.0f, 1.75f}, {0.3f, 2.0f, 0.3f});
    ASSERT_TRUE(onStairs);
    // Halfway up the flight (x 4 .. 8.48 rises 0 .. 3.2), within a step.
    EXPECT_NEAR(onStairs->y, (6.0f - 4.0f) / 4.48f * 3.2f, 0.3f);
}

TEST(NavMeshTest, StairsNeedRisesBelowTheClimb) {
    struct Case {
        const char* name;
        float cellSize;
        float climb;
        bool filterLedges;
        bool reachable;
    };
    // A step rises 0.2 m, which is under the 0.3 m climb and over 0.15 m. In the last row both
    // floors still bake, so what is lost is the link between them and not the mesh.
    const Case cases[] = {
        {"defaults", 0.2f, 0.3f, false, true},
        {"fine cells with ledge filter", 0.1f, 0.3f, true, true},
        {"rise above the climb", 0.2f, 0.15f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavBakeSettings s;
        s.cellSize = c.cellSize;
        s.agentClimb = c.climb;
        s.filterLedges = c.filterLedges;
        auto mesh = BakeOrFail(navtest::TwoFloorHouse(), s);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->IsReachable({2.0f, 0.0f, 12.0f}, {16.0f, 3.2f, 12.0f}), c.reachable);
    }
}

}  // namespace
}  // namespace hh
