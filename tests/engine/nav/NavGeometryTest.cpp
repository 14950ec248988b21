/*
 * Checks that NavGeometry emits triangles whose winding makes them face outward, for boxes,
 * rotated boxes and transformed meshes, and that NavMesh::Bake then treats tilted surfaces by
 * their slope. The helpers rebuild normals and centroids from the raw index triples, so the tests
 * depend on vertex order and not on stored normals.
 */
#include "engine/nav/NavGeometry.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/nav/NavMesh.h"

namespace hh {
namespace {

// Left unnormalised: the direction comes from the winding and the length is twice the area, so a
// length near zero marks a degenerate triangle.
Vec3 Normal(const NavGeometry& g, std::size_t triangle) {
    const Vec3 a = g.Vertices()[g.Indices()[triangle * 3]];
    const Vec3 b = g.Vertices()[g.Indices()[triangle * 3 + 1]];
    const Vec3 c = g.Vertices()[g.Indices()[triangle * 3 + 2]];
    return glm::cross(b - a, c - a);
}

Vec3 Centroid(const NavGeometry& g, std::size_t triangle) {
    Vec3 sum(0.0f);
    for (int k = 0; k < 3; ++k) sum += g.Vertices()[g.Indices()[triangle * 3 + k]];
    return sum / 3.0f;
}

// Every face of a convex solid must face away from its centre.
void ExpectOutward(const NavGeometry& g, Vec3 center) {
    for (std::size_t t = 0; t < g.TriangleCount(); ++t) {
        const Vec3 n = Normal(g, t);
        EXPECT_GT(glm::length(n), 1e-6f) << "triangle " << t << " is degenerate";
        EXPECT_GT(glm::dot(n, Centroid(g, t) - center), 0.0f) << "triangle " << t << " faces inward";
    }
}

TEST(NavGeometryTest, BoxHasTwelveOutwardTriangles) {
    NavGeometry g;
    g.AddBox({3.0f, 2.0f, 1.0f}, {1.0f, 0.0f, 5.0f});  // corners in any order
    EXPECT_EQ(g.TriangleCount(), 12u);
    EXPECT_EQ(g.Vertices().size(), 8u);
    ExpectOutward(g, {2.0f, 1.0f, 3.0f});
    int up = 0;
    // Only the two triangles of the top face point upward; the sides have a zero y and the bottom
    // a negative one.
    for (std::size_t t = 0; t < g.TriangleCount(); ++t) up += Normal(g, t).y > 0.0f ? 1 : 0;
    EXPECT_EQ(up, 2);
}

TEST(NavGeometryTest, OrientedBoxTurnsAboutItsCentre) {
    NavGeometry g;
    const Vec3 center{5.0f, 1.0f, 5.0f};
    g.AddOrientedBox(center, {2.0f, 1.0f, 0.5f}, glm::angleAxis(glm::radians(90.0f), kUp));
    ExpectOutward(g, center);
    Vec3 lo(1e9f), hi(-1e9f);
    for (Vec3 v : g.Vertices()) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // Turned a quarter about y, the long side now runs along z.
    EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hi.z - lo.z, 4.0f, 1e-4f);
    EXPECT_NEAR(hi.y - lo.y, 2.0f, 1e-4f);
}

TEST(NavGeometryTest, MeshKeepsFrontsFacingOutEvenWhenMirrored) {
    const std::vector<Vec3> quad{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};  // faces +y
    const std::vector<uint32_t> indices{0, 1, 2, 0, 2, 3, 0, 1, 9};            // the last one is broken
    NavGeometry g;
    EXPECT_EQ(g.AddMesh(quad, indices, glm::translate(Mat4(1.0f), Vec3(0.0f, 2.0f, 0.0f))), 2u);
    // Mirroring x reverses the winding, so the indices must be reordered for the fronts to keep
    // facing up. Index 9 has no vertex, which leaves 2 triangles added.
    EXPECT_EQ(g.AddMesh(quad, indices, glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f))), 2u);
    ASSERT_EQ(g.TriangleCount(), 4u);
    for (std::size_t t = 0; t < 4; ++t) EXPECT_GT(Normal(g, t).y, 0.0f) << t;
    EXPECT_FLOAT_EQ(g.Vertices()[0].y, 2.0f);
    // Vertex 6 is the third corner of the second quad, (1, 0, 1), mirrored to x = -1.
    EXPECT_FLOAT_EQ(g.Vertices()[6].x, -1.0f);
    g.Clear();
    EXPECT_EQ(g.TriangleCount(), 0u);
    EXPECT_TRUE(g.Vertices().empty());
}

TEST(NavGeometryTest, TiltedFloorIsWalkableUpToTheMaxSlope) {
    for (float degrees : {20.0f, 40.0f, 50.0f}) {
        SCOPED_TRACE(degrees);
        NavGeometry g;
        g.AddOrientedBox({0.0f, 0.0f, 0.0f}, {5.0f, 0.1f, 5.0f},
                         glm::angleAxis(glm::radians(degrees), kRight));
        std::string error;
        // With no walkable surface the bake yields no mesh, so its success tells whether the slope
        // was accepted.
        const bool baked = NavMesh::Bake(g.Vertices(), g.Indices(), {}, &error).has_value();
        EXPECT_EQ(baked, degrees < 45.0f) << error;
    }
}

}  // namespace
}  // namespace hh
