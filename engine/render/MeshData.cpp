/*
 * Merges meshes and bakes materials into their vertices. Append adds a transformed, tinted copy of
 * a mesh; Stamp writes a material into all vertices from a given index on, so noting the vertex
 * count before an Append lets just the new ones be stamped. Both unpack the colour's bytes to
 * floats, multiply and pack again.
 */
#include "engine/render/MeshData.h"

#include <algorithm>

namespace hh {

uint32_t PackColor(Color c) {
    // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

Aabb MeshData::Bounds() const {
    Aabb b;
    for (const Vertex& v : vertices) b.Extend(v.position);
    return b;
}

// Colour and uv are multiplied, so stamping the same vertices twice would tint and tile them
// twice.
void MeshData::Stamp(size_t first, const SurfaceStamp& s) {
    uint32_t emission = PackColor(Color(s.emission / 4.0f, 0.0f));
    // Dividing by 255 lets PackColor give the layer number back as the byte: layer 7 is stored as
    // 7.
    uint32_t surface =
        PackColor(Color(static_cast<float>(s.layer) / 255.0f, s.specular, s.shininess / 256.0f, 0.0f));
    for (size_t i = first; i < vertices.size(); ++i) {
        Vertex& v = vertices[i];
        Color c{static_cast<float>(v.color & 0xff), static_cast<float>((v.color >> 8) & 0xff),
                static_cast<float>((v.color >> 16) & 0xff), static_cast<float>(v.color >> 24)};
        v.color = PackColor(c / 255.0f * s.color);
        v.emission = emission;
        v.surface = surface;
        v.uv *= s.tiling;
    }
}

void MeshData::Append(const MeshData& other, const Mat4& transform, Color tint) {
    // Taken before any vertex is added: it shifts the other mesh's indices to where its vertices
    // land.
    const auto base = static_cast<uint32_t>(vertices.size());
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    bool white = tint == Color(1.0f);
    vertices.reserve(vertices.size() + other.vertices.size());
    for (const Vertex& v : other.vertices) {
        Vertex w = v;
        w.position = Vec3(transform * Vec4(v.position, 1.0f));
        Vec3 n = normalMatrix * v.normal;
        float len = glm::length(n);
        // A normal that comes out with zero length can't be normalised, so the source normal is
        // kept.
        w.normal = len > 0.0f ? n / len : v.normal;
        if (!white) {
            Color c{static_cast<float>(v.color & 0xff), static_cast<float>((v.color >> 8) & 0xff),
                    static_cast<float>((v.color >> 16) & 0xff), static_cast<float>(v.color >> 24)};
            w.color = PackColor(c / 255.0f * tint);
        }
        vertices.push_back(w);
    }
    indices.reserve(indices.size() + other.indices.size());
    // A mirroring transform turns the triangles inside out; swap their winding back.
    bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (size_t t = 0; t + 2 < other.indices.size(); t += 3) {
        indices.push_back(base + other.indices[t]);
        indices.push_back(base + other.indices[mirrored ? t + 2 : t + 1]);
        indices.push_back(base + other.indices[mirrored ? t + 1 : t + 2]);
    }
}

}  // namespace hh
