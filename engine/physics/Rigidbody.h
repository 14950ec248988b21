#pragma once
// A simulated body for the collider on the same object. Its object follows
// the simulation; setting the object's pose from game code teleports it.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class Collider;

class Rigidbody : public Component {
public:
    float mass = 1.0f;          // kg; 0 is kept as the smallest positive mass, never made static
    float drag = 0.0f;          // 1/s: velocity loses drag*dt of itself each step
    float angularDrag = 0.05f;  // 1/s, the same for spin
    bool useGravity = true;
    bool isKinematic = false;   // moved only by its transform; pushes others

    // These act on the body at once (its collider must be in the world).
    void SetMass(float kg);
    void SetDrag(float perSecond);
    void SetAngularDrag(float perSecond);
    void SetUseGravity(bool on);
    void SetKinematic(bool kinematic);
    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    float Speed() const { return glm::length(Velocity()); }
    /// Impulses change the velocity at once (v += J/m).
    void AddImpulse(Vec3 impulse);
    void AddImpulseAtPosition(Vec3 impulse, Vec3 worldPoint);
    Collider* AttachedCollider() const;

    static void Register(TypeBuilder<Rigidbody>& t);
};

}  // namespace hh
