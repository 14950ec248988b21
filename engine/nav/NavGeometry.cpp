#include "engine/nav/NavGeometry.h"

#include <algorithm>

namespace hh {

namespace {
// Corner i of a unit box has x from bit 0, y from bit 1, z from bit 2. Each face lists its four
// corners counter-clockwise seen from outside, so every triangle's normal points out of the box.
constexpr int kFaces[6][4] = {
    {1, 3, 7, 5},  // +x
    {0, 4, 6, 2},  // -x
    {2, 6, 7, 3},  // +y: the walkable top
    {0, 1, 5, 4},  // -y
    {4, 5, 7, 6},  // +z
    {0, 2, 3, 1},  // -z
};
}  // namespace

void NavGeometry::AddBox(Vec3 cornerA, Vec3 cornerB) {
    const Vec3 lo = glm::min(cornerA, cornerB);
    const Vec3 hi = glm::max(cornerA, cornerB);
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = Vec3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    }
    AddBoxCorners(corners);
}

void NavGeometry::AddOrientedBox(Vec3 center, Vec3 halfExtents, Quat rotation) {
    const Vec3 h = glm::abs(halfExtents);
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        const Vec3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        corners[i] = center + rotation * local;
    }
    AddBoxCorners(corners);
}

void NavGeometry::AddBoxCorners(const Vec3 (&corners)[8]) {
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), std::begin(corners), std::end(corners));
    for (const auto& face : kFaces) {
        const uint32_t q[4] = {base + uint32_t(face[0]), base + uint32_t(face[1]), base + uint32_t(face[2]),
                               base + uint32_t(face[3])};
        indices.insert(indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    }
}

std::size_t NavGeometry::AddMesh(const std::vector<Vec3>& meshVertices,
                                 const std::vector<uint32_t>& meshIndices, const Mat4& transform) {
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.reserve(vertices.size() + meshVertices.size());
    for (const Vec3& v : meshVertices) vertices.push_back(Vec3(transform * Vec4(v, 1.0f)));
    // A mirroring transform flips every triangle's winding; undo it so fronts stay fronts.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    std::size_t added = 0;
    for (std::size_t i = 0; i + 2 < meshIndices.size(); i += 3) {
        const uint32_t a = meshIndices[i], b = meshIndices[i + 1], c = meshIndices[i + 2];
        if (a >= meshVertices.size() || b >= meshVertices.size() || c >= meshVertices.size()) continue;
        if (mirrored) {
            indices.insert(indices.end(), {base + a, base + c, base + b});
        } else {
            indices.insert(indices.end(), {base + a, base + b, base + c});
        }
        ++added;
    }
    return added;
}

void NavGeometry::Clear() {
    vertices.clear();
    indices.clear();
}

}  // namespace hh
