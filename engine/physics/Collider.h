#pragma once
// Colliders: the shapes of scene objects in the physics world. A collider on
// an object without a Rigidbody is static (walls, floors; moving it by its
// transform still moves it, as doors do); with a Rigidbody on the same object
// it is simulated or, if the body is kinematic, carried by its transform.
// A trigger collider reports objects entering and leaving it
// (Component::OnTriggerEnter / OnTriggerExit on both objects) and is never
// hit by queries. Hidden or destroyed, a collider leaves the world at once.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"

namespace hh {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
public:
    Vec3 center{0.0f};       // local offset of the shape from the object's origin, metres
    bool isTrigger = false;  // reports overlaps instead of colliding

    /// The shape in the object's frame, scaled by the object's world scale.
    virtual ShapeDesc Shape() const = 0;
    /// The Rigidbody on the same object, if any.
    Rigidbody* AttachedRigidbody() const;
    BodyId Body() const { return body_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Register(TypeBuilder<Collider>& t);

protected:
    friend class PhysicsSystem;
    PhysicsSystem* System() const;

    BodyId body_;
    uint64_t syncedPose_ = 0;  // the object's PoseVersion the body was last placed at
    uint32_t slot_ = 0;        // index in the system's table + 1 (0: none)
};

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};  // metres, before the object's scale
    ShapeDesc Shape() const override;
    static void Register(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // metres, scaled by the largest axis of the object's scale
    ShapeDesc Shape() const override;
    static void Register(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;  // metres
    float height = 2.0f;  // metres, total including the caps, upright along the object's y
    ShapeDesc Shape() const override;
    static void Register(TypeBuilder<CapsuleCollider>& t);
};

/// Static triangle geometry (a staircase ramp, an odd-shaped floor).
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;  // local metres
    std::vector<int> triangles;  // three vertex indices per triangle
    ShapeDesc Shape() const override;
    static void Register(TypeBuilder<MeshCollider>& t);
};

}  // namespace hh
