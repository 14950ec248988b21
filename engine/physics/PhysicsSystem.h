#pragma once
// The physics of a running engine: keeps the world's bodies in step with the
// colliders of the scene, runs one world step per physics tick, delivers
// trigger events to behaviours, and answers game code's queries.
//
// Scene settings (the scene file's "settings"):
//   "physics": { "gravity": [0, -9.81, 0],
//                "ignoreLayerCollisions": [["Player", "Carried"], ...] }
#include <optional>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace hh {

class Engine;
class Collider;
class Rigidbody;
class SceneObject;

struct RaycastHit {
    SceneObject* object = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // on the hit object, if any
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
};

class PhysicsSystem : public EngineSystem {
public:
    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;

    static PhysicsSystem* Of(Engine& engine);

    /// Nearest collider along the ray within maxDistance on the layers of
    /// `layerMask`; trigger volumes are never hit.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask = kAllLayers,
                                      const Collider* ignore = nullptr);
    std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                         uint32_t layerMask = kAllLayers, const Collider* ignore = nullptr);
    void SetLayersCollide(int a, int b, bool collide) { world_.SetLayersCollide(a, b, collide); }
    PhysicsWorld& World() { return world_; }
    Engine& GetEngine() { return engine_; }
    size_t ColliderCount() const { return live_; }

    /// Places bodies for colliders added or moved since the last tick.
    void Sync();

    void FixedStep(Engine& engine, float dt) override;
    void SceneLoaded(Engine& engine) override;

    // Used by the components.
    void Enable(Collider& c);
    void Disable(Collider& c);
    void Forget(Collider& c);
    void Rebuild(Collider& c);
    Collider* ColliderOf(uint64_t userData) const;

private:
    void Create(Collider& c);
    void Dispatch(const std::vector<TriggerEvent>& events);

    Engine& engine_;
    PhysicsWorld world_;
    std::vector<Collider*> slots_;  // userData - 1 → collider
    std::vector<uint32_t> freeSlots_;
    std::vector<Collider*> pending_;
    std::vector<Collider*> dynamic_;
    std::vector<TriggerEvent> events_;
    size_t live_ = 0;
};

}  // namespace hh
