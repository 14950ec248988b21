/*
 * Keeps a vertex buffer and an index buffer under one vertex array object and owns all three by
 * their GL names. The first Upload creates them and records the layout; later ones only replace
 * the contents, and Draw then needs just the array object bound. vao_ stands for the whole set:
 * when it is zero, Draw and Release do nothing, which is also the state a moved-from mesh is left
 * in.
 */
#include "engine/render/GlMesh.h"

#include "engine/render/GlApi.h"

#include <cstddef>
#include <utility>

namespace hh {

GlMesh::~GlMesh() {
    Release();
}

GlMesh::GlMesh(GlMesh&& o) noexcept
    : vao_(std::exchange(o.vao_, 0)),
      vbo_(std::exchange(o.vbo_, 0)),
      ebo_(std::exchange(o.ebo_, 0)),
      indexCount_(std::exchange(o.indexCount_, 0)) {}

GlMesh& GlMesh::operator=(GlMesh&& o) noexcept {
    if (this != &o) {
        // Frees this mesh's own buffers first, since their names are about to be overwritten.
        Release();
        vao_ = std::exchange(o.vao_, 0);
        vbo_ = std::exchange(o.vbo_, 0);
        ebo_ = std::exchange(o.ebo_, 0);
        indexCount_ = std::exchange(o.indexCount_, 0);
    }
    return *this;
}

// perVertexSurface counts only on the first call, or the first after Release, because the layout
// is set up only then.
void GlMesh::Upload(const MeshData& mesh, bool perVertexSurface) {
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ebo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // The array object records this binding, so it must be bound first.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        if (perVertexSurface) {
            glEnableVertexAttribArray(3);
            // Normalised bytes: 255 reaches the shader as 1.0.
            glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<void*>(offsetof(Vertex, color)));
            glEnableVertexAttribArray(4);
            glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<void*>(offsetof(Vertex, emission)));
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<void*>(offsetof(Vertex, surface)));
        }
    } else {
        glBindVertexArray(vao_);
        // The array buffer binding is not part of the array object, unlike the index buffer's, so
        // it is bound again here.
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    indexCount_ = static_cast<uint32_t>(mesh.indices.size());
    // Unbound so that a later index buffer binding elsewhere cannot change this mesh.
    glBindVertexArray(0);
}

void GlMesh::Draw(uint32_t first, int64_t count) const {
    if (!vao_) return;
    // All means the rest from first: with 36 indices and first 6, count becomes 30 and the byte
    // offset below 24.
    if (count < 0) count = static_cast<int64_t>(indexCount_) - first;
    if (count <= 0) return;
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
}

void GlMesh::Release() {
    if (!vao_) return;
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
    vao_ = vbo_ = ebo_ = 0;
    indexCount_ = 0;
}

}  // namespace hh
