#pragma once
// A navigation agent: walks its object over the scene's navigation mesh to a
// destination, turning to face where it goes. Its velocity's length is its
// current speed. Setting the object's position from game code warps it.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class NavSystem;

class NavAgent : public Component {
public:
    float speed = 3.5f;             // metres/second, the most it walks
    float acceleration = 8.0f;      // metres/second², also how hard it brakes
    float angularSpeed = 120.0f;    // degrees/second it turns toward where it walks
    float stoppingDistance = 0.0f;  // metres of path left at which it halts
    float radius = 0.4f;            // metres
    float height = 1.8f;            // metres
    float baseOffset = 0.0f;        // metres the object's origin sits above the mesh surface
    bool updateRotation = true;     // the object turns to face its heading

    /// False when the agent is not on a mesh (yet) or the point is nowhere near it.
    bool SetDestination(Vec3 target);
    void ResetPath();
    bool Warp(Vec3 position);
    Vec3 Velocity() const;
    float CurrentSpeed() const { return glm::length(Velocity()); }
    float RemainingDistance() const;
    bool HasPath() const;
    bool IsOnNavMesh() const { return id_ >= 0; }
    std::optional<Vec3> Destination() const;

    void SetSpeed(float v);
    void SetAcceleration(float v);
    void SetAngularSpeed(float v);
    void SetStoppingDistance(float v);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Register(TypeBuilder<NavAgent>& t);

private:
    friend class NavSystem;
    NavSystem* System() const;
    int id_ = -1;  // the crowd's agent, -1 when off the crowd
    uint64_t syncedPose_ = 0;
    std::optional<Vec3> wanted_;  // a destination asked for before the agent joined the crowd
};

}  // namespace hh
