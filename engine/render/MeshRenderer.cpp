/*
 * Ties a primitive's settings to the engine's RenderSystem: enabling adds the renderer, disabling
 * or destroying removes it, each only if a system exists. Shape and ShapeMatrix describe what to
 * draw and where.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"

namespace hh {

// Copies the fields as they are; BuildPrimitiveMesh clamps the segments and drops signs.
PrimitiveShape MeshRenderer::Shape() const {
    PrimitiveShape s;
    s.kind = primitive;
    s.size = size;
    s.radius = radius;
    s.height = height;
    s.segments = segments;
    return s;
}

Mat4 MeshRenderer::ShapeMatrix() const {
    Mat4 m = Object().WorldMatrix();
    // Translating on the right keeps `center` in local space: at object scale 2, an offset of 1
    // moves the shape 2 metres.
    if (center != Vec3(0.0f)) m = glm::translate(m, center);
    return m;
}

void MeshRenderer::OnEnable() {
    if (auto* s = RenderSystem::Of(GetEngine())) s->Add(*this);
}

void MeshRenderer::OnDisable() {
    if (auto* s = RenderSystem::Of(GetEngine())) s->Remove(*this);
}

void MeshRenderer::OnDestroy() {
    if (auto* s = RenderSystem::Of(GetEngine())) s->Remove(*this);
}

void MeshRenderer::Register(TypeBuilder<MeshRenderer>& t) {
    t.Field("primitive", &MeshRenderer::primitive)
        .Field("size", &MeshRenderer::size)
        .Field("radius", &MeshRenderer::radius)
        .Field("height", &MeshRenderer::height)
        .Field("segments", &MeshRenderer::segments)
        .Field("center", &MeshRenderer::center)
        .Field("material", &MeshRenderer::material)
        .Field("color", &MeshRenderer::color)
        .Field("isStatic", &MeshRenderer::isStatic);
}

}  // namespace hh
