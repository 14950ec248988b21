/*
 * Gives a component-level face to one simulated body. The fields hold the settings, while velocity
 * lives only in the physics world. Setters store the field first and then pass the value on, so a
 * setting made while there is no body still stays in the component. The body is looked up afresh
 * through the collider on the same object at each call, and without one the world is left alone.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"

namespace hh {

namespace {
// The body of this rigidbody's collider, placed in the world if it was pending.
BodyId LiveBody(const Rigidbody& rb, PhysicsSystem*& sys) {
    // Assigned before any return, so callers may pass an uninitialised pointer; a valid id coming
    // back implies that sys is not null.
    sys = PhysicsSystem::Of(rb.GetEngine());
    Collider* c = rb.AttachedCollider();
    if (!sys || !c) return {};
    if (!c->Body().IsValid()) sys->Sync();
    return c->Body();
}
}  // namespace

Collider* Rigidbody::AttachedCollider() const { return Object().GetComponent<Collider>(); }

void Rigidbody::SetMass(float kg) {
    // The field keeps the number as given while the world raises its own: 0 stays 0 here, but the
    // body gets 0.001 kg.
    mass = kg;
    PhysicsSystem* s;
    if (BodyId b = LiveBody(*this, s); b.IsValid()) s->World().SetMass(b, kg);
}

void Rigidbody::SetDrag(float perSecond) {
    drag = perSecond;
    PhysicsSystem* s;
    if (BodyId b = LiveBody(*this, s); b.IsValid()) s->World().SetDrag(b, perSecond);
}

void Rigidbody::SetAngularDrag(float perSecond) {
    angularDrag = perSecond;
    PhysicsSystem* s;
    if (BodyId b = LiveBody(*this, s); b.IsValid()) s->World().SetAngularDrag(b, perSecond);
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity = on;
    PhysicsSystem* s;
    if (BodyId b = LiveBody(*this, s); b.IsValid()) s->World().SetUseGravity(b, on);
}

void Rigidbody::SetKinematic(bool kinematic) {
    // Setting the current state again ends here, which spares the body a needless switch and
    // rebuild.
    if (isKinematic == kinematic) return;
    isKinematic = kinematic;
    PhysicsSystem* s;
    if (BodyId b = LiveBody(*this, s); b.IsValid()) {
        s->World().SetKinematic(b, kinematic);
        if (Collider* c = AttachedCollider()) s->Rebuild(*c);
    }
}

Vec3 Rigidbody::Velocity() const {
    PhysicsSystem* s;
    // The fallback covers an id that has gone stale, for which the world returns nullopt.
    if (BodyId b = LiveBody(*this, s); b.IsValid()) return s->World().GetVelocity(b).value_or(Vec3(0.0f));
    return Vec3(0.0f);
}

void Rigidbody::SetVelocity(Vec3 v) {
    PhysicsSystem* s;
    if (BodyId b = LiveBody(*this, s); b.IsValid()) s->World().SetVelocity(b, v);
}

void Rigidbody::AddImpulse(Vec3 impulse) {
    PhysicsSystem* s;
    if (BodyId b = LiveBody(*this, s); b.IsValid()) s->World().AddImpulse(b, impulse);
}

void Rigidbody::AddImpulseAtPosition(Vec3 impulse, Vec3 worldPoint) {
    PhysicsSystem* s;
    if (BodyId b = LiveBody(*this, s); b.IsValid()) s->World().AddImpulseAtPoint(b, impulse, worldPoint);
}

// Writes go through the setters rather than to the fields, so a registry write also reaches the
// live body.
void Rigidbody::Register(TypeBuilder<Rigidbody>& t) {
    t.Property<float>("mass", [](const Rigidbody& r) { return r.mass; }, [](Rigidbody& r, float v) { r.SetMass(v); })
        .Property<float>("drag", [](const Rigidbody& r) { return r.drag; }, [](Rigidbody& r, float v) { r.SetDrag(v); })
        .Property<float>(
            "angularDrag", [](const Rigidbody& r) { return r.angularDrag; },
            [](Rigidbody& r, float v) { r.SetAngularDrag(v); })
        .Property<bool>(
            "useGravity", [](const Rigidbody& r) { return r.useGravity; },
            [](Rigidbody& r, bool v) { r.SetUseGravity(v); })
        .Property<bool>(
            "isKinematic", [](const Rigidbody& r) { return r.isKinematic; },
            [](Rigidbody& r, bool v) { r.SetKinematic(v); })
        .Property<Vec3>(
            "velocity", [](const Rigidbody& r) { return r.Velocity(); }, [](Rigidbody& r, Vec3 v) { r.SetVelocity(v); })
        .Method("AddImpulse", &Rigidbody::AddImpulse);
}

}  // namespace hh
