#pragma once
// The physics world: colliders, rigid bodies, layers, queries and trigger volumes over Bullet.
// Game code sees handles and GLM types only; Bullet stays inside engine/physics/*.cpp.
// Units: metres, seconds, kilograms, radians; y is up.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace hh {

// A body in a PhysicsWorld. Index and generation together: a handle to a removed body is stale and
// every call taking it does nothing (or returns nullopt / false), even after the slot is reused.
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no body

    bool IsValid() const { return generation != 0; }
    friend bool operator==(const BodyId&, const BodyId&) = default;
};

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;  // bit i = layer i
inline constexpr uint32_t LayerBit(int layer) {
    return 1u << static_cast<uint32_t>(layer);
}

// Smallest mass a dynamic body can have: Bullet reads a mass of 0 as "static", so a mass of 0 (or
// less) set by game code is raised to this instead of turning the body into a wall.
inline constexpr float kMinDynamicMass = 1e-3f;  // kg

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh };

// One collider shape, in the body's local frame.
struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    Vec3 halfExtents{0.5f};      // Box, metres, each > 0
    float radius = 0.5f;         // Sphere, Capsule, metres, > 0
    float height = 2.0f;         // Capsule: total height including both caps, along local y; below 2*radius
                                 // it is a sphere
    std::vector<Vec3> vertices;  // Mesh (static bodies only): positions relative to center
    std::vector<uint32_t> indices;  // Mesh: three per triangle, each < vertices.size(); both sides collide
    Vec3 center{0.0f};  // where the shape sits in the body's frame; a dynamic body's centre of mass

    static ShapeDesc Box(Vec3 halfExtents, Vec3 center = Vec3{0.0f});
    static ShapeDesc Sphere(float radius, Vec3 center = Vec3{0.0f});
    static ShapeDesc Capsule(float radius, float height, Vec3 center = Vec3{0.0f});
    static ShapeDesc Mesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices,
                          Vec3 center = Vec3{0.0f});
};

enum class BodyKind : uint8_t {
    Static,     // never moves by itself; SetPose places it
    Dynamic,    // simulated: gravity, contacts, impulses
    Kinematic,  // moved by SetPose only; pushes dynamic bodies, is never pushed
};

struct BodyDesc {
    ShapeDesc shape;
    BodyKind kind = BodyKind::Static;
    bool isTrigger = false;  // no contact response; reports overlaps as TriggerEvents (any kind)
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    int layer = 0;  // 0..31
    bool enabled = true;
    uint64_t userData = 0;  // opaque to the physics layer (the glue's object); returned in query hits

    // Dynamic (also kept while kinematic, used when switched to dynamic).
    float mass = 1.0f;  // kg; raised to kMinDynamicMass
    // Drag is applied by the world before each Bullet step as v *= 1/(1 + drag*dt), whatever dt is;
    // Bullet's own damping (a fraction per second) is not used.
    float drag = 0.0f;          // 1/s, >= 0
    float angularDrag = 0.05f;  // 1/s, >= 0, the same law for the angular velocity
    bool useGravity = true;
    bool freezeRotation = false;  // contacts never turn it
    float friction = 0.5f;        // Bullet's combined-by-product friction coefficient
    float restitution = 0.0f;     // 0..1
};

struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct RayHit {
    BodyId body;
    uint64_t userData = 0;
    Vec3 point{0.0f};       // world
    Vec3 normal{0.0f};      // unit, out of the surface hit
    float distance = 0.0f;  // metres from the origin along the direction (for casts: of the shape's centre)
};

// A shape overlapping a body: moving the shape by normal * depth separates them.
struct ShapeContact {
    BodyId body;
    Vec3 point{0.0f};    // world, on the body's surface
    Vec3 normal{0.0f};   // unit, from the body towards the shape
    float depth = 0.0f;  // metres of penetration, > 0
};

// Which bodies a query considers. Queries never see trigger volumes or disabled bodies.
struct QueryFilter {
    uint32_t layerMask = kAllLayers;
    BodyId ignore{};
    bool includeDynamic = true;  // false: static and kinematic bodies only
};

// A trigger body and another body started (entered) or stopped (!entered) overlapping: real shape
// overlap, not bounding boxes. Any pair with a trigger in it counts, whatever its kinds, except two
// static bodies. One event per pair: when both are triggers, `trigger` is the one with the lower index
// (the glue tells both sides).
struct TriggerEvent {
    BodyId trigger;
    BodyId other;
    bool entered = true;
};

struct DebugLine {
    Vec3 from{0.0f};
    Vec3 to{0.0f};
    Color color{1.0f};
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- bodies ---
    // Returns an invalid id and sets LastError() when the description is unusable (non-positive or
    // non-finite sizes, a layer outside 0..31, a mesh with bad indices or on a non-static body).
    BodyId Add(const BodyDesc& desc);
    void Remove(BodyId id);  // ends its trigger overlaps without exit events
    bool IsAlive(BodyId id) const;
    const std::string& LastError() const;
    std::size_t BodyCount() const;

    // A disabled body is out of the world: no contacts, queries or trigger overlaps. Disabling ends its
    // overlaps without exit events; enabling inside a trigger gives a fresh enter on the next Step.
    void SetEnabled(BodyId id, bool enabled);
    bool IsEnabled(BodyId id) const;

    // Static: moves it. Kinematic: moves it, with the velocity that implies over the next Step, so it
    // pushes dynamic bodies. Dynamic: teleports it (velocity kept) and wakes it.
    bool SetPose(BodyId id, Vec3 position, Quat rotation);
    // As SetPose, but a kinematic body gets no velocity from the jump.
    bool Teleport(BodyId id, Vec3 position, Quat rotation);
    std::optional<Pose> GetPose(BodyId id) const;
    std::optional<Vec3> GetPosition(BodyId id) const;

    bool SetLayer(BodyId id, int layer);  // false for a stale id or a layer outside 0..31
    std::optional<int> GetLayer(BodyId id) const;
    std::optional<uint64_t> GetUserData(BodyId id) const;
    void SetUserData(BodyId id, uint64_t userData);
    std::optional<BodyKind> GetKind(BodyId id) const;
    bool IsTrigger(BodyId id) const;
    void SetTrigger(BodyId id, bool isTrigger);

    // --- rigid bodies (ignored for static bodies) ---
    std::optional<float> GetMass(BodyId id) const;
    void SetMass(BodyId id, float mass);  // kg; raised to kMinDynamicMass; NaN ignored
    std::optional<float> GetDrag(BodyId id) const;
    void SetDrag(BodyId id, float drag);  // 1/s, clamped to >= 0
    std::optional<float> GetAngularDrag(BodyId id) const;
    void SetAngularDrag(BodyId id, float angularDrag);
    std::optional<bool> GetUseGravity(BodyId id) const;
    void SetUseGravity(BodyId id, bool useGravity);
    void SetFreezeRotation(BodyId id, bool freeze);
    // Switches between kinematic and dynamic at run time; a body switched to dynamic starts at rest
    // and falls. Not for static bodies or meshes.
    void SetKinematic(BodyId id, bool kinematic);
    bool IsKinematic(BodyId id) const;

    // Velocities of dynamic bodies (for kinematic ones: the velocity of their last SetPose move).
    std::optional<Vec3> GetVelocity(BodyId id) const;         // m/s
    void SetVelocity(BodyId id, Vec3 velocity);               // dynamic only; wakes it
    std::optional<float> GetSpeed(BodyId id) const;           // |velocity|
    std::optional<Vec3> GetAngularVelocity(BodyId id) const;  // rad/s, world axes
    void SetAngularVelocity(BodyId id, Vec3 angularVelocity);
    // Impulses change the velocity at once (v += J/m); the body is woken first.
    void AddImpulse(BodyId id, Vec3 impulse);                          // N*s, at the centre of mass
    void AddImpulseAtPoint(BodyId id, Vec3 impulse, Vec3 worldPoint);  // also spins it
    void AddForce(BodyId id, Vec3 force);                              // N, acts during the next Step only
    void WakeUp(BodyId id);
    bool IsSleeping(BodyId id) const;

    // --- world ---
    void SetGravity(Vec3 gravity);  // m/s^2, default (0, -9.81, 0)
    Vec3 Gravity() const;
    // Contacts and trigger overlaps happen only between layers that collide (default: all pairs).
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // One fixed step of dt seconds (dt > 0; others are ignored). Deterministic for the same inputs.
    // Afterwards poses of dynamic bodies and TriggerEvents() are up to date.
    void Step(float dt);
    // The enter/exit events of the last Step, ordered by (trigger index, other index). A body in an
    // event may have been removed since.
    const std::vector<TriggerEvent>& TriggerEvents() const;

    // --- queries: never hit triggers or disabled bodies ---
    // Boxes, spheres and capsules are tested exactly here; meshes (and capsule sweeps against tilted
    // boxes or capsules) go through Bullet's casts. Distances over 10 km are cut to 10 km.
    // Nearest hit along direction (need not be unit; zero length gives nullopt) within maxDistance.
    // A ray starting inside a body does not hit that body.
    std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                  uint32_t layerMask = kAllLayers, BodyId ignore = {}) const;
    // Every body the ray crosses, nearest first (one hit per body).
    std::vector<RayHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                   uint32_t layerMask = kAllLayers, BodyId ignore = {}) const;
    // A sphere swept from origin: the nearest body it runs into. Bodies it already overlaps at the
    // origin are not reported (as a ray starting inside a body does not hit it).
    std::optional<RayHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                     uint32_t layerMask = kAllLayers, BodyId ignore = {}) const;
    // An upright capsule (total height, centre) swept along direction, for character controllers: a
    // body the capsule touches or overlaps at the start is a hit at distance 0 when the motion goes
    // into it, and no hit when the motion leaves it.
    std::optional<RayHit> CapsuleSweep(Vec3 center, float radius, float height, Vec3 direction,
                                       float maxDistance, const QueryFilter& filter) const;
    // Bodies an upright capsule at center penetrates, appended to out.
    void CapsuleContacts(Vec3 center, float radius, float height, const QueryFilter& filter,
                         std::vector<ShapeContact>& out) const;

    // Wireframes of the enabled bodies' shapes in world space, appended to out. Colours: static grey,
    // dynamic green (dark when asleep), kinematic blue, trigger yellow.
    void DebugLines(std::vector<DebugLine>& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hh
