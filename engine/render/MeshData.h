#pragma once
// Triangle meshes on the CPU side: what primitives are built into and what
// static renderers are merged into before they are uploaded.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Aabb.h"

namespace hh {

/// 44 bytes. uv is in metres along the surface until a material's tiling is
/// stamped in. Merged meshes carry their materials per vertex, so one draw
/// call covers every material of a part of the house:
///   color     surface colour (material × tint), RGBA8, red in the lowest byte
///   emission  light given off, RGB8 of a quarter of the value (0..4)
///   surface   texture layer (R), specular strength 0..1 (G), shininess / 256 (B)
struct Vertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec2 uv{0.0f};
    uint32_t color = 0xffffffffu;
    uint32_t emission = 0;
    uint32_t surface = 0;
};

/// RGBA8 of a 0..1 colour (clamped), red in the lowest byte.
uint32_t PackColor(Color c);

/// How a merged mesh's vertices take a material.
struct SurfaceStamp {
    Color color{1.0f};
    Vec3 emission{0.0f};  // 0..4
    int layer = 0;        // texture layer 0..255
    float specular = 0.0f;
    float shininess = 16.0f;  // 1..256
    float tiling = 1.0f;      // texture repeats per metre; multiplies uv
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle, front faces counter-clockwise about their normal

    size_t TriangleCount() const { return indices.size() / 3; }
    Aabb Bounds() const;
    /// Appends `other` carried by `transform` (normals by its inverse transpose),
    /// every vertex colour multiplied by `tint`.
    void Append(const MeshData& other, const Mat4& transform, Color tint = Color(1.0f));
    /// Gives the vertices from `first` on a material: colour multiplied, the
    /// rest set, uv scaled by the tiling.
    void Stamp(size_t first, const SurfaceStamp& stamp);
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

}  // namespace hh
