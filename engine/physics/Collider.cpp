/*
 * Passes a collider's lifecycle events on to the physics system, when there is one, and turns
 * component fields into shapes for the world. Each shape is computed afresh from the fields and
 * the object's world scale at the time of the call. Sizes of boxes, spheres and capsules use the
 * absolute scale, while offsets and mesh vertices keep its sign.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace hh {

PhysicsSystem* Collider::System() const { return PhysicsSystem::Of(GetEngine()); }

Rigidbody* Collider::AttachedRigidbody() const { return Object().GetComponent<Rigidbody>(); }

void Collider::OnEnable() {
    if (auto* s = System()) s->Enable(*this);
}

void Collider::OnDisable() {
    if (auto* s = System()) s->Disable(*this);
}

void Collider::OnDestroy() {
    if (auto* s = System()) s->Forget(*this);
}

void Collider::Register(TypeBuilder<Collider>& t) { t.Field("center", &Collider::center).Field("isTrigger", &Collider::isTrigger); }

namespace {
Vec3 AbsScale(const SceneObject& o) { return glm::abs(o.LossyScale()); }
}  // namespace

ShapeDesc BoxCollider::Shape() const {
    Vec3 s = AbsScale(Object());
    // Half extents: size 2 at scale 3 gives 3. The floor keeps a flattened box from having zero
    // thickness. The signed scale mirrors the offset, so center.x 1 at scale -2 lands at -2.
    return ShapeDesc::Box(glm::max(glm::abs(size) * s * 0.5f, Vec3(1e-4f)), center * Object().LossyScale());
}

void BoxCollider::Register(TypeBuilder<BoxCollider>& t) { t.Field("size", &BoxCollider::size); }

ShapeDesc SphereCollider::Shape() const {
    Vec3 s = AbsScale(Object());
    float k = std::max({s.x, s.y, s.z});
    return ShapeDesc::Sphere(std::max(std::abs(radius) * k, 1e-4f), center * Object().LossyScale());
}

void SphereCollider::Register(TypeBuilder<SphereCollider>& t) { t.Field("radius", &SphereCollider::radius); }

ShapeDesc CapsuleCollider::Shape() const {
    Vec3 s = AbsScale(Object());
    float r = std::max(std::abs(radius) * std::max(s.x, s.z), 1e-4f);
    // The height never drops below two radii: radius 0.5 and height 2 at scale (3, 1, 1) give
    // radius 1.5 and height 3, a capsule with no straight part.
    return ShapeDesc::Capsule(r, std::max(std::abs(height) * s.y, 2.0f * r), center * Object().LossyScale());
}

void CapsuleCollider::Register(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::radius).Field("height", &CapsuleCollider::height);
}

ShapeDesc MeshCollider::Shape() const {
    Vec3 s = Object().LossyScale();
    std::vector<Vec3> v;
    v.reserve(vertices.size());
    for (Vec3 p : vertices) v.push_back(p * s);
    std::vector<uint32_t> idx;
    idx.reserve(triangles.size());
    // Any negative index becomes the largest uint32_t rather than wrapping to some other large
    // value.
    for (int i : triangles) idx.push_back(i < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(i));
    return ShapeDesc::Mesh(std::move(v), std::move(idx), center * s);
}

void MeshCollider::Register(TypeBuilder<MeshCollider>& t) {
    t.Field("vertices", &MeshCollider::vertices).Field("triangles", &MeshCollider::triangles);
}

}  // namespace hh
