#pragma once
// A capsule character controller: collide-and-slide over the world's capsule sweeps, with step
// climbing, ground snapping and a slope limit. Its capsule is a kinematic body in the world, so rays
// and trigger volumes see it; dynamic bodies never push it, and it only moves when Move is called.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace hh {

// Which sides of the capsule touched something during the last Move.
enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
    return a = a | b;
}
constexpr CollisionFlags& operator&=(CollisionFlags& a, CollisionFlags b) {
    return a = a & b;
}
constexpr bool Any(CollisionFlags f) {
    return f != CollisionFlags::None;
}

struct CapsuleMoverDesc {
    float radius = 0.4f;       // metres, > 0
    float height = 1.8f;       // metres, total including the caps; at least 2 * radius
    float stepOffset = 0.3f;   // metres: steps up to this high are climbed; also how far it snaps down
                               // to stay on the ground; 0..height/2
    float slopeLimit = 45.0f;  // degrees from horizontal: steeper ground is a wall; 0..89
    float skinWidth = 0.01f;   // metres kept between the capsule and what it touches; 0.001..radius/2
    int layer = 0;             // the capsule body's layer (what rays and triggers see)
    uint32_t collideMask = kAllLayers;  // layers the mover collides with (trigger volumes never)
    Vec3 position{0.0f};                // capsule centre
    uint64_t userData = 0;              // set on the capsule body
};

// Something the capsule ran into during a Move.
struct MoverHit {
    BodyId body;
    uint64_t userData = 0;
    Vec3 point{0.0f};          // world contact point
    Vec3 normal{0.0f};         // unit, out of the surface hit
    Vec3 moveDirection{0.0f};  // unit direction the capsule was moving in when it hit
    float moveLength = 0.0f;   // metres it moved in that direction before the hit
};

class CapsuleMover {
public:
    using HitCallback = std::function<void(const MoverHit&)>;

    // The world must outlive the mover. Out-of-range parameters are clamped to the limits above.
    CapsuleMover(PhysicsWorld& world, const CapsuleMoverDesc& desc);
    ~CapsuleMover();
    CapsuleMover(const CapsuleMover&) = delete;
    CapsuleMover& operator=(const CapsuleMover&) = delete;

    // Moves by `motion` (metres, this call), sliding along what it hits. dt (seconds, the time the
    // motion covers) only serves Velocity(). Horizontal motion climbs steps up to stepOffset and
    // slopes up to slopeLimit, keeping its horizontal speed; steeper ground is a wall, and standing on
    // it the capsule slides down with whatever downward motion it is given. When it stood on the
    // ground and is not moving up, it follows the ground down by up to stepOffset (stairs, ramps).
    // Continuous: no motion, however long, passes through a collider. Static and kinematic bodies
    // that have been moved into the capsule push it out first.
    CollisionFlags Move(Vec3 motion, float dt);

    // Standing on walkable ground (not steeper than the slope limit) after the last Move. Below is
    // set whenever something was under the capsule, walkable or not.
    bool IsGrounded() const { return grounded_; }
    CollisionFlags Flags() const { return flags_; }
    Vec3 GroundNormal() const { return groundNormal_; }  // up when not grounded
    Vec3 Velocity() const { return velocity_; }          // actual displacement of the last Move / its dt
    Vec3 Position() const { return position_; }          // capsule centre
    void SetPosition(Vec3 position);                     // teleports; not grounded until the next Move

    float Radius() const { return radius_; }
    float Height() const { return height_; }
    float StepOffset() const { return stepOffset_; }
    void SetStepOffset(float metres);
    float SlopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees);
    float SkinWidth() const { return skinWidth_; }
    uint32_t CollideMask() const { return collideMask_; }
    void SetCollideMask(uint32_t mask) { collideMask_ = mask; }

    // A disabled mover's capsule leaves the world and Move does nothing.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }

    // The capsule body, for ignoring it in queries and telling it apart in trigger events. Move it
    // through SetPosition only.
    BodyId Body() const { return body_; }
    // Called for each hit of a Move, after the move, in the order they happened (the ground under the
    // capsule is a hit too). It may add impulses, move bodies or call Move; it must not replace itself
    // or destroy the mover.
    void SetHitCallback(HitCallback callback) { onHit_ = std::move(callback); }

private:
    struct Attempt {
        Vec3 position{0.0f};
        CollisionFlags flags = CollisionFlags::None;
        bool grounded = false;
        bool blocked = false;   // a wall stopped the horizontal motion
        bool rejected = false;  // a step landed on ground too steep to stand on
        Vec3 groundNormal{0.0f, 1.0f, 0.0f};
        std::vector<MoverHit>* hits = nullptr;
    };

    void Run(Attempt& a, Vec3 motion, bool stepUp, bool wasGrounded);
    void SidePass(Attempt& a, Vec3 horizontal);
    void DownPass(Attempt& a, float stepUsed, float fall, float snap);
    void SlideDown(Attempt& a, Vec3 motion);
    void Depenetrate();
    std::optional<RayHit> Sweep(Vec3 from, Vec3 direction, float distance) const;
    Vec3 SurfaceNormal(const RayHit& hit, Vec3 centre) const;
    bool Walkable(Vec3 normal) const { return normal.y >= minGroundY_; }
    void Record(Attempt& a, const RayHit& hit, Vec3 direction, float length) const;
    QueryFilter Filter(bool includeDynamic) const;

    PhysicsWorld* world_;
    BodyId body_;
    float radius_;
    float height_;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float minGroundY_ = 0.7071f;  // cos(slopeLimit)
    float skinWidth_;
    uint32_t collideMask_;
    bool enabled_ = true;

    Vec3 position_;
    Vec3 velocity_{0.0f};
    Vec3 groundNormal_{0.0f, 1.0f, 0.0f};
    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    HitCallback onHit_;

    // Reused between moves so that moving allocates nothing.
    std::vector<MoverHit> hitsA_;
    std::vector<MoverHit> hitsB_;
    std::vector<ShapeContact> contacts_;
};

}  // namespace hh
