#pragma once
// Triangle soup for baking a navigation mesh: static level pieces (boxes and meshes) turned into
// world-space triangles in the winding NavMesh::Bake expects.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace hh {

class NavGeometry {
public:
    /// An axis-aligned box between two corners (metres, world space). Corners in any order; a box
    /// with no volume along some axis still adds its faces (a zero-height box is a floor plate).
    void AddBox(Vec3 cornerA, Vec3 cornerB);

    /// A box of the given half size (metres), rotated about its centre.
    void AddOrientedBox(Vec3 center, Vec3 halfExtents, Quat rotation);

    /// A mesh in its own space placed by `transform`. Triangles must be counter-clockwise seen from
    /// their front (the GL convention); indices out of range are skipped. Returns the number of
    /// triangles added.
    std::size_t AddMesh(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices,
                        const Mat4& transform);

    const std::vector<Vec3>& Vertices() const { return vertices; }
    const std::vector<uint32_t>& Indices() const { return indices; }
    std::size_t TriangleCount() const { return indices.size() / 3; }
    void Clear();

private:
    void AddBoxCorners(const Vec3 (&corners)[8]);

    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
};

}  // namespace hh
