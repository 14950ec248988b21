#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

namespace hh {

namespace {

constexpr float kPi = 3.14159265358979f;

uint32_t AddVertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back(Vertex{p, n, uv, 0xffffffffu});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

void AddTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Quads and rings are emitted in whichever order is convenient; this makes
// every triangle face the way its vertex normals point, which is outward for
// all of these convex-ish shapes. Degenerate triangles (at poles) are kept.
void OrientOutward(MeshData& m) {
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vertex& a = m.vertices[m.indices[t]];
        const Vertex& b = m.vertices[m.indices[t + 1]];
        const Vertex& c = m.vertices[m.indices[t + 2]];
        Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f)
            std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

void Box(MeshData& m, Vec3 size) {
    Vec3 h = glm::abs(size) * 0.5f;
    // Each face: normal, then the surface's u and v directions (v up on the sides).
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const auto& f : faces) {
        Vec3 n = f[0], u = f[1], v = f[2];
        float hu = glm::dot(glm::abs(u), h), hv = glm::dot(glm::abs(v), h), hn = glm::dot(glm::abs(n), h);
        Vec3 c = n * hn;
        uint32_t i0 = AddVertex(m, c - u * hu - v * hv, n, {0.0f, 0.0f});
        uint32_t i1 = AddVertex(m, c + u * hu - v * hv, n, {2.0f * hu, 0.0f});
        uint32_t i2 = AddVertex(m, c + u * hu + v * hv, n, {2.0f * hu, 2.0f * hv});
        uint32_t i3 = AddVertex(m, c - u * hu + v * hv, n, {0.0f, 2.0f * hv});
        AddTriangle(m, i0, i1, i2);
        AddTriangle(m, i0, i2, i3);
    }
}

void Plane(MeshData& m, Vec3 size) {
    float hx = std::abs(size.x) * 0.5f, hz = std::abs(size.z) * 0.5f;
    Vec3 n{0, 1, 0};
    uint32_t i0 = AddVertex(m, {-hx, 0, hz}, n, {0, 0});
    uint32_t i1 = AddVertex(m, {hx, 0, hz}, n, {2 * hx, 0});
    uint32_t i2 = AddVertex(m, {hx, 0, -hz}, n, {2 * hx, 2 * hz});
    uint32_t i3 = AddVertex(m, {-hx, 0, -hz}, n, {0, 2 * hz});
    AddTriangle(m, i0, i1, i2);
    AddTriangle(m, i0, i2, i3);
}

// A flat disc at height y facing `up` (+1 or -1).
void Cap(MeshData& m, float radius, float y, float up, int segments) {
    Vec3 n{0, up, 0};
    uint32_t center = AddVertex(m, {0, y, 0}, n, {0, 0});
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        Vec3 p{radius * std::cos(a), y, radius * std::sin(a)};
        AddVertex(m, p, n, {p.x, p.z});
    }
    for (int i = 0; i < segments; ++i) AddTriangle(m, center, first + i, first + i + 1);
}

// Rows of rings joined into a band; each ring has segments + 1 vertices (the seam is doubled).
void JoinRings(MeshData& m, uint32_t firstRing, int rings, int segments) {
    auto stride = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r + 1 < rings; ++r)
        for (int i = 0; i < segments; ++i) {
            uint32_t a = firstRing + r * stride + i, b = a + 1, c = a + stride, d = c + 1;
            AddTriangle(m, a, b, d);
            AddTriangle(m, a, d, c);
        }
}

void Ring(MeshData& m, float radius, float y, Vec3 normalScale, float normalY, float v, int segments) {
    for (int i = 0; i <= segments; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        Vec3 n{std::cos(a) * normalScale.x, normalY, std::sin(a) * normalScale.z};
        float len = glm::length(n);
        n = len > 1e-9f ? n / len : Vec3(0.0f, 1.0f, 0.0f);
        AddVertex(m, {radius * std::cos(a), y, radius * std::sin(a)}, n, {a * std::max(radius, 1e-3f), v});
    }
}

void Cylinder(MeshData& m, float r, float h, int segments) {
    auto first = static_cast<uint32_t>(m.vertices.size());
    Ring(m, r, -h * 0.5f, Vec3(1.0f), 0.0f, 0.0f, segments);
    Ring(m, r, h * 0.5f, Vec3(1.0f), 0.0f, h, segments);
    JoinRings(m, first, 2, segments);
    Cap(m, r, h * 0.5f, 1.0f, segments);
    Cap(m, r, -h * 0.5f, -1.0f, segments);
}

// A sphere whose two halves are pulled apart by `gap` (0: a sphere; > 0: a capsule).
void RoundBody(MeshData& m, float r, float gap, int segments) {
    int half = std::max(2, segments / 4);  // latitude rows per hemisphere
    auto first = static_cast<uint32_t>(m.vertices.size());
    int rings = 0;
    for (int hemi = 0; hemi < 2; ++hemi)
        for (int j = 0; j <= half; ++j) {
            // Lower hemisphere from the pole up to the equator, then upper from the equator.
            float t = static_cast<float>(hemi == 0 ? j : half + j) / static_cast<float>(2 * half);
            float phi = -kPi * 0.5f + kPi * t;
            float y = r * std::sin(phi) + (hemi == 0 ? -gap * 0.5f : gap * 0.5f);
            float ringR = r * std::cos(phi);
            float v = r * (phi + kPi * 0.5f) + (hemi == 0 ? 0.0f : gap);
            Ring(m, ringR, y, Vec3(std::cos(phi)), std::sin(phi), v, segments);
            ++rings;
        }
    JoinRings(m, first, rings, segments);
}

void Cone(MeshData& m, float r, float h, int segments) {
    auto first = static_cast<uint32_t>(m.vertices.size());
    // Side normals lean up by the slope; the apex ring has zero radius.
    float slant = std::sqrt(r * r + h * h);
    Ring(m, r, -h * 0.5f, Vec3(h), r, 0.0f, segments);
    Ring(m, 0.0f, h * 0.5f, Vec3(h), r, slant, segments);
    JoinRings(m, first, 2, segments);
    Cap(m, r, -h * 0.5f, -1.0f, segments);
}

}  // namespace

MeshData BuildPrimitiveMesh(const PrimitiveShape& shape) {
    MeshData m;
    int seg = std::clamp(shape.segments, PrimitiveShape::kMinSegments, PrimitiveShape::kMaxSegments);
    float r = std::abs(shape.radius);
    float h = std::abs(shape.height);
    switch (shape.kind) {
        case Primitive::Box:
            Box(m, shape.size);
            break;
        case Primitive::Plane:
            Plane(m, shape.size);
            break;
        case Primitive::Cylinder:
            Cylinder(m, r, h, seg);
            break;
        case Primitive::Sphere:
            RoundBody(m, r, 0.0f, seg);
            break;
        case Primitive::Capsule:
            RoundBody(m, r, std::max(0.0f, h - 2.0f * r), seg);
            break;
        case Primitive::Cone:
            Cone(m, r, h, seg);
            break;
    }
    OrientOutward(m);
    return m;
}

}  // namespace hh
