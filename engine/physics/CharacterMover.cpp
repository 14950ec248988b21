/*
 * Brings the capsule to its scene object, lets it collide and slide, then writes the result back
 * to the object; until the physics system has made the capsule, queries answer not grounded and
 * zero velocity.
 */
#include "engine/physics/CharacterMover.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsSystem.h"

namespace hh {

CharacterMover::CharacterMover() = default;
CharacterMover::~CharacterMover() = default;

ShapeDesc CharacterMover::Shape() const { return ShapeDesc::Capsule(radius, height, center); }

CollisionFlags CharacterMover::Move(Vec3 motion) {
    PhysicsSystem* sys = System();
    if (!sys) return flags_ = CollisionFlags::None;
    if (!mover_) sys->Sync();
    if (!mover_ || !IsActiveAndEnabled()) return flags_ = CollisionFlags::None;
    sys->Sync();  // a teleport by game code since the last tick moves the capsule first
    flags_ = mover_->Move(motion, static_cast<float>(Time::kFixedStep));
    SceneObject& o = Object();
    // Takes the centre offset off again: with center (0, 0.9, 0), no rotation and the capsule at
    // (2, 0.9, 3), the object lands at (2, 0, 3).
    o.SetPosition(mover_->Position() - o.Rotation() * center);
    // Marks the new pose as known, or the next Sync would compare it again as a possible teleport.
    syncedPose_ = o.PoseVersion();
    return flags_;
}

bool CharacterMover::IsGrounded() const { return mover_ && mover_->IsGrounded(); }

Vec3 CharacterMover::Velocity() const { return mover_ ? mover_->Velocity() : Vec3(0.0f); }

void CharacterMover::Register(TypeBuilder<CharacterMover>& t) {
    t.Field("radius", &CharacterMover::radius)
        .Field("height", &CharacterMover::height)
        .Field("stepOffset", &CharacterMover::stepOffset)
        .Field("slopeLimit", &CharacterMover::slopeLimit)
        .Field("skinWidth", &CharacterMover::skinWidth)
        .Field("collideWith", &CharacterMover::collideWith);
}

}  // namespace hh
