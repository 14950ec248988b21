/*
 * Connects a scene object to its agent in the navigation crowd. Enabling joins the NavSystem,
 * while disabling and destruction leave it. Calls in between are forwarded to the crowd under id_,
 * provided that the system, the crowd and the id are all there; otherwise setters change just the
 * fields and queries give neutral results. A destination requested too early waits in wanted_.
 */
#include "engine/nav/NavAgent.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavSystem.h"

namespace hh {

NavSystem* NavAgent::System() const { return NavSystem::Of(GetEngine()); }

void NavAgent::OnEnable() {
    if (auto* s = System()) s->Join(*this);
}

void NavAgent::OnDisable() {
    if (auto* s = System()) s->Leave(*this);
}

void NavAgent::OnDestroy() {
    if (auto* s = System()) s->Leave(*this);
}

bool NavAgent::SetDestination(Vec3 target) {
    NavSystem* s = System();
    if (!s || !s->Crowd() || id_ < 0) {
        wanted_ = target;  // kept until the agent is on a mesh
        return false;
    }
    // Once the agent is in the crowd, the pending point is dropped even if the crowd then refuses
    // the new target.
    wanted_.reset();
    return s->Crowd()->SetDestination(id_, target);
}

void NavAgent::ResetPath() {
    // Without this, a destination still waiting would survive the reset and Destination() would go
    // on returning it.
    wanted_.reset();
    if (NavSystem* s = System(); s && s->Crowd() && id_ >= 0) s->Crowd()->ResetPath(id_);
}

bool NavAgent::Warp(Vec3 position) {
    NavSystem* s = System();
    if (!s || !s->Crowd() || id_ < 0) return false;
    // On success the crowd also clears the path and the velocity, so a new destination is needed
    // to walk on. On failure the object is not moved.
    if (!s->Crowd()->Warp(id_, position)) return false;
    // Reads the position back because the crowd snaps it to the mesh: over a surface at y 2, a
    // baseOffset of 0.5 puts the object at 2.5.
    Object().SetPosition(s->Crowd()->Position(id_) + Vec3(0, baseOffset, 0));
    // Taken after SetPosition, so that the stored version covers this move.
    syncedPose_ = Object().PoseVersion();
    return true;
}

Vec3 NavAgent::Velocity() const {
    NavSystem* s = System();
    // The crowd reports horizontal velocity with y 0, so CurrentSpeed() leaves out climbing.
    return s && s->Crowd() && id_ >= 0 ? s->Crowd()->Velocity(id_) : Vec3(0.0f);
}

float NavAgent::RemainingDistance() const {
    NavSystem* s = System();
    // Off the crowd or without a path this is also 0, so check HasPath() before reading 0 as
    // arrival.
    return s && s->Crowd() && id_ >= 0 ? s->Crowd()->RemainingDistance(id_) : 0.0f;
}

bool NavAgent::HasPath() const {
    NavSystem* s = System();
    return s && s->Crowd() && id_ >= 0 && s->Crowd()->HasPath(id_);
}

std::optional<Vec3> NavAgent::Destination() const {
    NavSystem* s = System();
    if (s && s->Crowd() && id_ >= 0) return s->Crowd()->Destination(id_);
    return wanted_;
}

void NavAgent::SetSpeed(float v) {
    speed = v;
    if (NavSystem* s = System(); s && s->Crowd() && id_ >= 0) s->Crowd()->SetSpeed(id_, v);
}

void NavAgent::SetAcceleration(float v) {
    acceleration = v;
    if (NavSystem* s = System(); s && s->Crowd() && id_ >= 0) s->Crowd()->SetAcceleration(id_, v);
}

void NavAgent::SetAngularSpeed(float v) {
    angularSpeed = v;
    if (NavSystem* s = System(); s && s->Crowd() && id_ >= 0) s->Crowd()->SetAngularSpeed(id_, v);
}

void NavAgent::SetStoppingDistance(float v) {
    stoppingDistance = v;
    // Takes effect at the next crowd step: an agent halted with 2 m left sets off again if the
    // distance drops from 2 to 1, as 2 exceeds 1 plus the 0.1 restart margin.
    if (NavSystem* s = System(); s && s->Crowd() && id_ >= 0) s->Crowd()->SetStoppingDistance(id_, v);
}

void NavAgent::Register(TypeBuilder<NavAgent>& t) {
    // These four go through their setters so that a write reaches the live crowd agent. A write to
    // radius or height changes just the field, and writes to velocity and remainingDistance are
    // ignored.
    t.Property<float>("speed", [](const NavAgent& a) { return a.speed; }, [](NavAgent& a, float v) { a.SetSpeed(v); })
        .Property<float>(
            "acceleration", [](const NavAgent& a) { return a.acceleration; },
            [](NavAgent& a, float v) { a.SetAcceleration(v); })
        .Property<float>(
            "angularSpeed", [](const NavAgent& a) { return a.angularSpeed; },
            [](NavAgent& a, float v) { a.SetAngularSpeed(v); })
        .Property<float>(
            "stoppingDistance", [](const NavAgent& a) { return a.stoppingDistance; },
            [](NavAgent& a, float v) { a.SetStoppingDistance(v); })
        .Field("radius", &NavAgent::radius)
        .Field("height", &NavAgent::height)
        .Field("baseOffset", &NavAgent::baseOffset)
        .Field("updateRotation", &NavAgent::updateRotation)
        .Property<Vec3>("velocity", [](const NavAgent& a) { return a.Velocity(); }, [](NavAgent&, Vec3) {})
        .Property<float>(
            "remainingDistance", [](const NavAgent& a) { return a.RemainingDistance(); }, [](NavAgent&, float) {})
        .Method("SetDestination", &NavAgent::SetDestination)
        .Method("Warp", &NavAgent::Warp)
        .Method("ResetPath", &NavAgent::ResetPath);
}

}  // namespace hh
