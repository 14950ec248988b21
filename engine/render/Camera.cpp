/*
 * Turns a scene object's pose and the camera's fields into view and projection matrices, and maps
 * world points to pixels with them. WorldToScreenPoint chains both matrices, so a change of
 * convention in either shifts its results. Enabling and disabling add the camera to the engine's
 * RenderSystem and remove it, while Main searches the tagged objects instead.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"

namespace hh {

Mat4 Camera::ViewMatrix() const {
    // The engine's objects look along +z with +x on their right; GL's view
    // space looks along −z. Mapping right → +x, up → +y and forward → −z is a
    // mirror, so pictures keep the object's right on the right.
    const SceneObject& o = Object();
    Quat q = o.Rotation();
    Vec3 r = q * kRight, u = q * kUp, f = q * kForward, p = o.Position();
    Mat4 v(1.0f);
    v[0][0] = r.x, v[1][0] = r.y, v[2][0] = r.z;
    v[0][1] = u.x, v[1][1] = u.y, v[2][1] = u.z;
    v[0][2] = -f.x, v[1][2] = -f.y, v[2][2] = -f.z;
    // Moves the camera's own position to the origin. The z row already holds negated forward, so
    // its offset is positive.
    v[3][0] = -glm::dot(r, p);
    v[3][1] = -glm::dot(u, p);
    v[3][2] = glm::dot(f, p);
    return v;
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    float n = std::max(1e-4f, nearClip);
    // Equal clip planes would divide by zero, so far is kept at least 0.1% beyond near.
    float f = std::max(n * 1.001f, farClip);
    aspect = std::max(1e-4f, aspect);
    if (orthographic) {
        float h = std::max(1e-4f, orthoSize);
        return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect, n, f);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, int width, int height) const {
    float aspect = static_cast<float>(std::max(1, width)) / static_cast<float>(std::max(1, height));
    Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
    Vec4 clip = ProjectionMatrix(aspect) * view;
    float w = std::abs(clip.w) > 1e-9f ? clip.w : 1e-9f;
    Vec3 ndc = Vec3(clip) / w;
    // Pixel y grows downward: ndc.y of 1 maps to 0 and -1 to `height`. The third component is the
    // distance along forward, negative behind the camera.
    return Vec3((ndc.x * 0.5f + 0.5f) * static_cast<float>(width),
                (0.5f - ndc.y * 0.5f) * static_cast<float>(height), -view.z);
}

Camera* Camera::Main(const Engine& engine) {
    Camera* best = nullptr;
    // The lowest depth wins, and on a tie the first one found stays. Cameras with a target texture
    // are passed over; null means none qualified.
    for (SceneObject* o : engine.FindAllWithTag("MainCamera"))
        for (Camera* c : o->GetComponents<Camera>())
            if (c->IsActiveAndEnabled() && c->targetTexture.empty() && (!best || c->depth < best->depth))
                best = c;
    return best;
}

void Camera::OnEnable() {
    if (auto* s = RenderSystem::Of(GetEngine())) s->Add(*this);
}

void Camera::OnDisable() {
    if (auto* s = RenderSystem::Of(GetEngine())) s->Remove(*this);
}

void Camera::Register(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("depth", &Camera::depth)
        .Field("clearColor", &Camera::clearColor)
        .Field("targetTexture", &Camera::targetTexture)
        .Field("targetWidth", &Camera::targetWidth)
        .Field("targetHeight", &Camera::targetHeight)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthoSize", &Camera::orthoSize)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("unlit", &Camera::unlit);
}

}  // namespace hh
