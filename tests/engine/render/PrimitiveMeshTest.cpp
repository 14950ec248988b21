/*
 * Builds meshes from primitive descriptions and checks their geometry by arithmetic alone, with no
 * window or GL. A table of shapes goes through one test of indices, normals, bounds and winding;
 * the other tests cover box texture coordinates, appending under a transform, and colour packing.
 * The winding checks rely on the shapes being convex and centred on the origin, so that "outward"
 * is simply "away from the middle".
 */
#include "engine/render/PrimitiveMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hh {
namespace {

struct ShapeCase {
    const char* name;
    PrimitiveShape shape;
    Vec3 halfExtents;  // of the bounding box
};

PrimitiveShape Make(Primitive kind, Vec3 size, float radius, float height, int segments = 16) {
    PrimitiveShape s;
    s.kind = kind;
    s.size = size;
    s.radius = radius;
    s.height = height;
    s.segments = segments;
    return s;
}

// Some rows probe edge cases. The plane is given a y size of 9 but must stay flat. The short
// capsule's height of 0.2 is less than its two 0.5 caps together, so its bounds are those of the
// sphere. The last row asks for 1 segment and must still give a solid with three sides.
const ShapeCase kShapes[] = {
    {"box", Make(Primitive::Box, {2, 1, 3}, 0, 0), {1, 0.5f, 1.5f}},
    {"plane", Make(Primitive::Plane, {4, 9, 2}, 0, 0), {2, 0, 1}},
    {"cylinder", Make(Primitive::Cylinder, {}, 0.5f, 2.0f), {0.5f, 1.0f, 0.5f}},
    {"sphere", Make(Primitive::Sphere, {}, 0.75f, 0), {0.75f, 0.75f, 0.75f}},
    {"capsule", Make(Primitive::Capsule, {}, 0.4f, 1.8f), {0.4f, 0.9f, 0.4f}},
    {"short capsule is a sphere", Make(Primitive::Capsule, {}, 0.5f, 0.2f), {0.5f, 0.5f, 0.5f}},
    {"cone", Make(Primitive::Cone, {}, 0.5f, 1.0f), {0.5f, 0.5f, 0.5f}},
    {"three segments", Make(Primitive::Cylinder, {}, 1.0f, 1.0f, 1), {1.0f, 0.5f, 1.0f}},
};

TEST(PrimitiveMeshTest, ShapesAreClosedOutwardFacingAndTheirSize) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        MeshData m = BuildPrimitiveMesh(c.shape);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
        for (const Vertex& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        Aabb b = m.Bounds();
        // Ring-built shapes touch their radius only at vertices: allow the chord's shortfall.
        // (a three-sided cylinder reaches only half its radius on one side).
        for (int a = 0; a < 3; ++a) {
            // For the three-sided cylinder of radius 1, one side reaches only 0.5, which passes
            // the lower limit of 0.45. For the plane's y, h is 0 and both limits close to within
            // 1e-4 of zero.
            float h = c.halfExtents[a];
            EXPECT_LE(b.max[a], h + 1e-4f);
            EXPECT_GE(b.max[a], h * 0.45f - 1e-4f);
            EXPECT_GE(b.min[a], -h - 1e-4f);
            EXPECT_LE(b.min[a], -h * 0.45f + 1e-4f);
        }
        // The three-sided cylinder is left out: it reaches 1 on one side and 0.5 on the opposite
        // one, so its bounds cannot be symmetric.
        if (c.shape.segments >= 16) {
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(b.min[a], -b.max[a], 1e-4f);
        }
        // Every real triangle faces away from the middle: these shapes are convex.
        int faces = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            Vec3 p0 = m.vertices[m.indices[t]].position, p1 = m.vertices[m.indices[t + 1]].position,
                 p2 = m.vertices[m.indices[t + 2]].position;
            // The vertex order decides this vector's direction: counter-clockwise seen from
            // outside makes it point outward.
            Vec3 n = glm::cross(p1 - p0, p2 - p0);
            // Triangles whose corners coincide have no area and so no direction to test.
            if (glm::length(n) < 1e-7f) continue;
            ++faces;
            Vec3 centroid = (p0 + p1 + p2) / 3.0f;
            // The plane runs through the origin, so its normal is at right angles to every
            // centroid and the product would be 0.
            if (c.shape.kind != Primitive::Plane) {
                EXPECT_GT(glm::dot(n, centroid), 0.0f) << "triangle " << t / 3;
            }
        }
        EXPECT_GT(faces, 1);
    }
}

TEST(PrimitiveMeshTest, BoxTextureCoordinatesRunInMetresAlongEachFace) {
    MeshData m = BuildPrimitiveMesh(Make(Primitive::Box, {4, 2.5f, 0.2f}, 0, 0));
    // Six faces with four corners each: corners are not shared between faces, since each face
    // needs its own normals and texture coordinates. Two triangles per face make 12.
    ASSERT_EQ(m.vertices.size(), 24u);
    ASSERT_EQ(m.TriangleCount(), 12u);
    // The face toward +z is 4 m wide and 2.5 m high; its v runs up.
    float maxU = 0, maxV = 0;
    for (const Vertex& v : m.vertices)
        if (v.normal.z > 0.5f) {
            maxU = std::max(maxU, v.uv.x);
            maxV = std::max(maxV, v.uv.y);
            if (v.uv.y > 0.0f) {
                EXPECT_GT(v.position.y, 0.0f);
            }
        }
    EXPECT_FLOAT_EQ(maxU, 4.0f);
    EXPECT_FLOAT_EQ(maxV, 2.5f);
}

TEST(PrimitiveMeshTest, AppendCarriesPointsNormalsAndTintAndKeepsFacesOutwardInAMirror) {
    MeshData box = BuildPrimitiveMesh(Make(Primitive::Box, {1, 1, 1}, 0, 0));
    // The first matrix turns and moves the box; the second mirrors it in x. A mirror reverses the
    // winding, so Append has to reverse the index order to keep the faces outward.
    for (const Mat4& m :
         {glm::translate(Mat4(1.0f), Vec3(10, 0, 0)) * glm::rotate(Mat4(1.0f), 0.7f, Vec3(0, 1, 0)),
          glm::scale(glm::translate(Mat4(1.0f), Vec3(10, 0, 0)), Vec3(-1, 1, 1))}) {
        MeshData out;
        out.Append(box, m, Color(0.5f, 1.0f, 1.0f, 1.0f));
        ASSERT_EQ(out.vertices.size(), box.vertices.size());
        Vec3 centre{10, 0, 0};
        for (size_t t = 0; t < out.indices.size(); t += 3) {
            Vec3 p0 = out.vertices[out.indices[t]].position, p1 = out.vertices[out.indices[t + 1]].position,
                 p2 = out.vertices[out.indices[t + 2]].position;
            Vec3 n = glm::cross(p1 - p0, p2 - p0);
            EXPECT_GT(glm::dot(n, (p0 + p1 + p2) / 3.0f - centre), 0.0f);
            // Winding and stored normals are transformed separately and could disagree, so both
            // are checked: the winding against the moved centre above, the normal against the
            // winding here.
            EXPECT_GT(glm::dot(n, out.vertices[out.indices[t]].normal), 0.0f);
        }
        EXPECT_EQ(out.vertices[0].color, PackColor(Color(0.5f, 1.0f, 1.0f, 1.0f)));
    }
}

TEST(PrimitiveMeshTest, PackColorPutsRedInTheLowByteAndClamps) {
    EXPECT_EQ(PackColor(Color(1, 0, 0, 1)), 0xff0000ffu);
    // Blue 2 is clamped to 0xff and alpha -1 to 0. With the line above this fixes red as the
    // lowest byte, blue as the third and alpha as the highest.
    EXPECT_EQ(PackColor(Color(0, 0, 2, -1)), 0x00ff0000u);
}

}  // namespace
}  // namespace hh
