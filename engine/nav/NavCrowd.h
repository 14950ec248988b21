#pragma once
// Agents walking a NavMesh (DetourCrowd): path following, steering around each other, and what the
// crowd lacks: stopping distance, arrival, heading, synchronous planning and stable ids.
#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"

namespace hh {

/// Path planning is synchronous: SetDestination plans the whole path before it returns, so HasPath,
/// RemainingDistance and PathComplete are right at once and there is no "path pending" state.
///
/// Ids stay unique: a removed agent's id never names a later agent; calls with an unknown id do
/// nothing and getters return zero values. The NavMesh must outlive the crowd. Move-only.
class NavCrowd {
public:
    struct AgentParams {
        // metres, for keeping apart from other agents (walls are kept off by the bake's agentRadius)
        // [Limit: 0 < r <= maxAgentRadius]
        float radius = 0.4f;
        float height = 1.8f;            // metres [Limit: > 0]
        float maxSpeed = 3.5f;          // metres/second [Limit: >= 0]
        float acceleration = 8.0f;      // metres/second²; also the braking rate [Limit: >= 0]
        float angularSpeed = 120.0f;    // degrees/second that Heading turns toward the velocity [Limit: >= 0]
        float stoppingDistance = 0.0f;  // metres of path left at which the agent halts [Limit: >= 0]
        float heading = 0.0f;           // radians; starting yaw (0 faces +z, pi/2 faces +x)
        bool avoidOthers = true;        // steer around and keep apart from the crowd's other agents
    };

    enum class AgentState {
        None,     // no such agent
        OffMesh,  // placed away from the mesh: it stays put until warped onto it
        Idle,     // on the mesh with no destination
        Moving,   // following its path
        Arrived,  // halted within its stopping distance (or at the end of an incomplete path)
    };

    /// Where an agent may be placed or warped and still snap onto the mesh: 1 m sideways, 2 m up or down.
    static constexpr Vec3 kPlacementExtents{1.0f, 2.0f, 1.0f};
    /// How far a destination may be from the mesh: 2 m sideways, 4 m up or down.
    static constexpr Vec3 kDestinationExtents{2.0f, 4.0f, 2.0f};

    /// `maxAgents` in 1..1024; `maxAgentRadius` (metres, > 0) bounds every agent's radius. With bad
    /// arguments the crowd is invalid and adds no agents.
    explicit NavCrowd(NavMesh& mesh, int maxAgents = 32, float maxAgentRadius = 0.6f);
    NavCrowd(NavCrowd&&) noexcept;
    NavCrowd& operator=(NavCrowd&&) noexcept;
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;
    ~NavCrowd();

    bool IsValid() const;
    int MaxAgents() const;
    int AgentCount() const;

    /// Places an agent at `position` snapped onto the mesh. Returns its id, or -1 when the crowd is
    /// full or the parameters are out of their limits. Off the mesh it is still added, in OffMesh.
    int AddAgent(Vec3 position, const AgentParams& params);
    bool RemoveAgent(int id);
    bool Contains(int id) const;
    AgentState State(int id) const;

    /// Plans a path to `target` snapped onto the mesh within kDestinationExtents. False (and the old
    /// path kept) if the agent is off the mesh or nothing walkable is near the target. An unreachable
    /// target still gives true: the agent walks to the reachable point nearest to it and PathComplete
    /// is false. Cheap to call every frame with a moving target: small moves of the target extend the
    /// current path instead of planning a new one.
    bool SetDestination(int id, Vec3 target);
    /// Drops the destination; the agent brakes to a stop.
    void ResetPath(int id);
    /// Moves the agent at once to `position` snapped within kPlacementExtents, standing still, with no
    /// destination. False (agent unchanged) if no mesh is near.
    bool Warp(int id, Vec3 position);

    void SetSpeed(int id, float maxSpeed);             // metres/second
    void SetAcceleration(int id, float acceleration);  // metres/second²
    void SetAngularSpeed(int id, float degreesPerSecond);
    void SetStoppingDistance(int id, float metres);
    void SetHeading(int id, float radians);  // at once; it then holds until the agent moves
    AgentParams Params(int id) const;        // as set; heading is the current one

    Vec3 Position(int id) const;  // on the mesh surface, metres
    /// Horizontal velocity, metres/second (y is 0): its length is the current speed, 0 once stopped.
    Vec3 Velocity(int id) const;
    /// Yaw the agent faces, radians in (-pi, pi]: 0 is +z, pi/2 is +x. It turns at the angular speed
    /// toward the direction of travel, and after a stop on toward the last one.
    float Heading(int id) const;
    /// Metres left along the path to the destination (the end of an incomplete path); 0 with none.
    float RemainingDistance(int id) const;
    /// True from a successful SetDestination until ResetPath or Warp, arrived or not.
    bool HasPath(int id) const;
    /// True if the path reaches the destination itself rather than the nearest reachable point.
    bool PathComplete(int id) const;
    /// The destination snapped onto the mesh, if any.
    std::optional<Vec3> Destination(int id) const;

    /// Advances every agent by `dt` seconds. A step longer than 1/20 s is split evenly (into at most
    /// 20 parts) so a slow frame cannot tunnel agents through each other. Identical calls give
    /// identical results.
    void Update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace hh
