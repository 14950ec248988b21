#pragma once
// The character mover: an upright capsule moved by game code with
// collide-and-slide (walls slide, steps up to stepOffset climb, slopes past
// slopeLimit hold it back). It is a collider: rays hit it, trigger volumes
// report it entering and leaving, and it never falls or gets pushed by
// itself — its owner moves it, gravity included.
#include <functional>
#include <memory>

#include "engine/physics/CapsuleMover.h"
#include "engine/physics/Collider.h"

namespace hh {

class CharacterMover : public Collider {
public:
    float radius = 0.4f;      // metres
    float height = 1.8f;      // metres, total
    float stepOffset = 0.3f;  // metres
    float slopeLimit = 45.0f; // degrees from horizontal
    float skinWidth = 0.01f;  // metres
    LayerMask collideWith{0xFFFFFFFFu};  // layers it stops at (trigger volumes never)

    CharacterMover();
    ~CharacterMover() override;

    /// Moves by `motion` metres (this physics tick), sliding; the object follows.
    CollisionFlags Move(Vec3 motion);
    bool IsGrounded() const;
    CollisionFlags Flags() const { return flags_; }
    /// Actual velocity of the last move, m/s.
    Vec3 Velocity() const;
    /// Called for every collider touched during a Move.
    struct Hit {
        Collider* collider = nullptr;  // null for a body without a collider component
        Vec3 point{0.0f};
        Vec3 normal{0.0f};
        Vec3 moveDirection{0.0f};
        float moveLength = 0.0f;
    };
    void SetHitCallback(std::function<void(const Hit&)> fn) { onHit_ = std::move(fn); }

    ShapeDesc Shape() const override;
    static void Register(TypeBuilder<CharacterMover>& t);

private:
    friend class PhysicsSystem;
    std::unique_ptr<CapsuleMover> mover_;
    std::function<void(const Hit&)> onHit_;
    CollisionFlags flags_ = CollisionFlags::None;
};

}  // namespace hh
