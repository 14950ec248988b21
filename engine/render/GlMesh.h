#pragma once
// A mesh on the GPU: vertex and index buffers with their vertex layout (a
// vertex array object). Needs a current GL context for every call but the
// accessors; Release before the context goes.
#include <cstdint>

#include "engine/render/MeshData.h"

namespace hh {

class GlMesh {
public:
    GlMesh() = default;
    ~GlMesh();  // releases if the owner forgot; only valid while the context lives
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;
    GlMesh(GlMesh&& other) noexcept;
    GlMesh& operator=(GlMesh&& other) noexcept;

    /// Replaces the contents (creating the buffers on first use). Without
    /// perVertexSurface the colour, emission and surface attributes are not
    /// read from the buffer: the drawer sets them per draw (shared shapes).
    void Upload(const MeshData& mesh, bool perVertexSurface = true);
    /// Draws `count` indices from `first` (count < 0: all of them).
    void Draw(uint32_t first = 0, int64_t count = -1) const;
    void Release();

    bool Valid() const { return vao_ != 0; }
    uint32_t IndexCount() const { return indexCount_; }

private:
    unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
    uint32_t indexCount_ = 0;
};

}  // namespace hh
