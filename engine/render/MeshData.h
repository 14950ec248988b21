#pragma once
// Triangle meshes on the CPU side: what primitives are built into and what
// static renderers are merged into before they are uploaded.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Aabb.h"

namespace hh {

/// 36 bytes. uv is in metres along the surface (a material's tiling turns it
/// into texture repeats); color is RGBA8, red in the lowest byte.
struct Vertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec2 uv{0.0f};
    uint32_t color = 0xffffffffu;
};

/// RGBA8 of a 0..1 colour (clamped), red in the lowest byte.
uint32_t PackColor(Color c);

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle, front faces counter-clockwise about their normal

    size_t TriangleCount() const { return indices.size() / 3; }
    Aabb Bounds() const;
    /// Appends `other` carried by `transform` (normals by its inverse transpose),
    /// every vertex colour multiplied by `tint`.
    void Append(const MeshData& other, const Mat4& transform, Color tint = Color(1.0f));
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

}  // namespace hh
