#include "engine/nav/NavCrowd.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace hh {

namespace {

constexpr int kMaxCorridorPolys = 256;  // dtCrowd gives every agent's corridor this many polygons
constexpr int kQueryNodes = 2048;
constexpr float kMaxStep = 1.0f / 20.0f;  // seconds per crowd step
constexpr int kMaxSubSteps = 20;
// Halting happens within this much of the stopping distance: the crowd's own slowdown near the end
// of a path approaches it ever more slowly, so "exactly there" would take forever.
constexpr float kArriveTolerance = 0.05f;
// A halted agent sets off again only when its path is this much longer than the stopping distance,
// so a target wobbling at the threshold does not make it twitch.
constexpr float kRestartMargin = 0.1f;
// Below this speed a halting agent stops dead; above it (its destination jumped close) it brakes.
constexpr float kHaltSnapSpeed = 1.0f;
// Metres a destination may drift, summed over calls, by extending the current path before a fresh
// plan: extending is a few polygons' work, a fresh plan a whole A* search, and a long trail of
// extensions wanders where a fresh plan would not.
constexpr float kRetargetBudget = 1.0f;
// An agent whose path was cut off at kMaxCorridorPolys plans again this many polygons before its end.
constexpr int kReplanLookahead = 16;
constexpr float kTurnMinSpeed = 0.05f;  // m/s; slower than this, the direction of travel is noise
constexpr float kPi = 3.14159265358979f;

Vec3 ToVec3(const float* p) {
    return Vec3(p[0], p[1], p[2]);
}

float WrapAngle(float a) {
    a = std::remainder(a, 2.0f * kPi);
    return a <= -kPi ? a + 2.0f * kPi : a;
}

bool Finite(float v) {
    return std::isfinite(v);
}

// Other agents within this horizontal distance are steered around (12 radii, as the Detour demo).
float CollisionRange(const NavCrowd::AgentParams& p) {
    return p.radius * 12.0f;
}

bool ValidParams(const NavCrowd::AgentParams& p, float maxRadius) {
    return Finite(p.radius) && p.radius > 0.0f && p.radius <= maxRadius && Finite(p.height) &&
           p.height > 0.0f && Finite(p.maxSpeed) && p.maxSpeed >= 0.0f && Finite(p.acceleration) &&
           p.acceleration >= 0.0f && Finite(p.angularSpeed) && p.angularSpeed >= 0.0f &&
           Finite(p.stoppingDistance) && p.stoppingDistance >= 0.0f && Finite(p.heading);
}

// `crowded`: another agent is near enough to steer around. Only then are obstacle avoidance and
// separation switched on: the avoidance also treats nearby walls as obstacles and, with nobody else
// about, would only slow an agent walking toward a wall and make it wobble. The corridor alone keeps
// a lone agent on the mesh.
dtCrowdAgentParams ToDetour(const NavCrowd::AgentParams& p, float speedCap, bool crowded) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.acceleration;
    d.maxSpeed = speedCap;
    d.collisionQueryRange = CollisionRange(p);
    // Corners within 30 radii are short-cut when visible, as the Detour demo sets it.
    d.pathOptimizationRange = p.radius * 30.0f;
    d.separationWeight = 2.0f;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (p.avoidOthers && crowded) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    d.obstacleAvoidanceType = 0;
    d.queryFilterType = 0;
    d.userData = nullptr;
    return d;
}

struct AgentSlot {
    int generation = 0;
    bool active = false;
    NavCrowd::AgentParams params;
    float heading = 0.0f;
    float facing = 0.0f;  // the yaw heading turns toward: the last direction of travel
    bool hasDestination = false;
    bool complete = false;   // the path reaches the destination itself
    bool truncated = false;  // cut off at kMaxCorridorPolys: plan again near its end
    bool halted = false;     // within stopping distance
    Vec3 destination{0.0f};  // snapped onto the mesh
    dtPolyRef goalRef = 0;   // the polygon under destination
    float retargetDrift = 0.0f;

    void ClearPath() {
        hasDestination = complete = truncated = halted = false;
        retargetDrift = 0.0f;
    }
};

}  // namespace

struct NavCrowd::Impl {
    dtCrowd* crowd = nullptr;
    dtNavMeshQuery* query = nullptr;
    int maxAgents = 0;
    float maxAgentRadius = 0.0f;
    std::vector<AgentSlot> slots;
    std::vector<dtPolyRef> path = std::vector<dtPolyRef>(kMaxCorridorPolys);
    std::vector<float> straight = std::vector<float>((kMaxCorridorPolys + 2) * 3);

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
    }

    const dtQueryFilter* Filter() const { return crowd->getFilter(0); }

    int Slot(int id) const {
        if (!crowd || id < 0) return -1;
        const int s = id % maxAgents;
        const AgentSlot& a = slots[static_cast<std::size_t>(s)];
        return a.active && id / maxAgents == a.generation ? s : -1;
    }
    AgentSlot& At(int s) { return slots[static_cast<std::size_t>(s)]; }
    dtCrowdAgent* Agent(int s) { return crowd->getEditableAgent(s); }
    bool Walking(int s) { return Agent(s)->state == DT_CROWDAGENT_STATE_WALKING; }

    dtPolyRef Snap(Vec3 p, Vec3 extents, Vec3& snapped) const {
        dtPolyRef ref = 0;
        float nearest[3];
        if (dtStatusFailed(query->findNearestPoly(glm::value_ptr(p), glm::value_ptr(extents), Filter(), &ref,
                                                  nearest)) ||
            ref == 0) {
            return 0;
        }
        snapped = ToVec3(nearest);
        return ref;
    }

    float Remaining(int s) {
        if (!At(s).hasDestination || !Walking(s)) return 0.0f;
        const dtPathCorridor& c = Agent(s)->corridor;
        int n = 0;
        query->findStraightPath(c.getPos(), c.getTarget(), c.getPath(), c.getPathCount(), straight.data(),
                                nullptr, nullptr, &n, kMaxCorridorPolys + 2);
        float length = 0.0f;
        for (int i = 1; i < n; ++i)
            length += glm::distance(ToVec3(&straight[(i - 1) * 3]), ToVec3(&straight[i * 3]));
        return length;
    }

    // Puts a path into the agent's corridor as the crowd would once its own asynchronous search
    // finished, so the crowd simply follows it from the next step.
    void InstallCorridor(dtCrowdAgent* ag, Vec3 end, const dtPolyRef* polys, int count) {
        ag->corridor.setCorridor(glm::value_ptr(end), polys, count);
        ag->targetRef = polys[count - 1];
        ag->targetPos[0] = end.x;
        ag->targetPos[1] = end.y;
        ag->targetPos[2] = end.z;
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
        ag->targetPathqRef = DT_PATHQ_INVALID;
        ag->targetReplan = false;
        ag->targetReplanTime = 0.0f;
        ag->partial = false;
    }

    bool Plan(int s, dtPolyRef goalRef, Vec3 goal) {
        dtCrowdAgent* ag = Agent(s);
        const dtPolyRef start = ag->corridor.getFirstPoly();
        if (start == 0) return false;
        int count = 0;
        const dtStatus status = query->findPath(start, goalRef, ag->npos, glm::value_ptr(goal), Filter(),
                                                path.data(), &count, kMaxCorridorPolys);
        if (dtStatusFailed(status) || count == 0) return false;
        const bool complete = path[static_cast<std::size_t>(count - 1)] == goalRef;
        Vec3 end = goal;
        if (!complete) {
            float nearest[3];
            if (dtStatusFailed(query->closestPointOnPoly(path[static_cast<std::size_t>(count - 1)],
                                                         glm::value_ptr(goal), nearest, nullptr))) {
                return false;
            }
            end = ToVec3(nearest);
        }
        InstallCorridor(ag, end, path.data(), count);
        AgentSlot& a = At(s);
        a.hasDestination = true;
        a.complete = complete;
        a.truncated = dtStatusDetail(status, DT_BUFFER_TOO_SMALL);
        a.destination = goal;
        a.goalRef = goalRef;
        a.retargetDrift = 0.0f;
        return true;
    }

    // Moves the end of a complete path a little by walking the old end over to the new one, which
    // costs a few polygons instead of a search. False, with the path unchanged, if that did not
    // reach the new end exactly.
    bool Retarget(int s, dtPolyRef goalRef, Vec3 goal, float drift) {
        dtCrowdAgent* ag = Agent(s);
        dtPathCorridor& c = ag->corridor;
        // Kept to undo a walk that falls short, so a refused destination leaves the path as it was.
        const Vec3 oldEnd = ToVec3(c.getTarget());
        const int oldCount = c.getPathCount();
        std::copy(c.getPath(), c.getPath() + oldCount, path.begin());

        const bool moved = c.moveTargetPosition(glm::value_ptr(goal), query, Filter());
        const Vec3 reached = ToVec3(c.getTarget());
        if (!moved || c.getLastPoly() != goalRef ||
            glm::distance(Vec2(reached.x, reached.z), Vec2(goal.x, goal.z)) > 0.01f) {
            c.setCorridor(glm::value_ptr(oldEnd), path.data(), oldCount);
            return false;
        }
        // Pin the end to the snapped point, which has the surface height the walk over did not.
        const int count = c.getPathCount();
        std::copy(c.getPath(), c.getPath() + count, path.begin());
        InstallCorridor(ag, goal, path.data(), count);
        AgentSlot& a = At(s);
        a.destination = goal;
        a.goalRef = goalRef;
        a.retargetDrift += drift;
        return true;
    }

    bool Crowded(int s) {
        const dtCrowdAgent* ag = Agent(s);
        const float range = CollisionRange(At(s).params);
        for (int o = 0; o < maxAgents; ++o) {
            if (o == s || !At(o).active || !Walking(o)) continue;
            const dtCrowdAgent* other = Agent(o);
            const float dx = other->npos[0] - ag->npos[0], dz = other->npos[2] - ag->npos[2];
            const float dy = std::abs(other->npos[1] - ag->npos[1]);
            if (dx * dx + dz * dz < range * range && dy < At(s).params.height) return true;
        }
        return false;
    }

    void Step(float h) {
        for (int s = 0; s < maxAgents; ++s) {
            AgentSlot& a = At(s);
            if (!a.active || !Walking(s)) continue;
            float cap = a.params.maxSpeed;
            if (a.hasDestination) {
                const float left = Remaining(s);
                const float stop = a.params.stoppingDistance;
                if (a.halted && left > stop + kRestartMargin) a.halted = false;
                // Brake at the agent's acceleration so it comes to rest at the stopping distance
                // rather than sliding past it.
                cap = a.halted
                          ? 0.0f
                          : std::min(cap,
                                     std::sqrt(2.0f * a.params.acceleration * std::max(0.0f, left - stop)));
            }
            const dtCrowdAgentParams p = ToDetour(a.params, cap, a.params.avoidOthers && Crowded(s));
            crowd->updateAgentParameters(s, &p);
        }

        crowd->update(h, nullptr);

        for (int s = 0; s < maxAgents; ++s) {
            AgentSlot& a = At(s);
            if (!a.active || !Walking(s)) continue;
            dtCrowdAgent* ag = Agent(s);
            if (a.hasDestination) {
                if (a.truncated && ag->corridor.getPathCount() < kReplanLookahead) {
                    Plan(s, a.goalRef, a.destination);
                }
                if (!a.halted && Remaining(s) <= a.params.stoppingDistance + kArriveTolerance)
                    a.halted = true;
                if (a.halted && std::hypot(ag->vel[0], ag->vel[2]) <= kHaltSnapSpeed) {
                    for (int k = 0; k < 3; ++k) ag->vel[k] = ag->dvel[k] = ag->nvel[k] = 0.0f;
                }
            }
            // The turn goes on after a stop, so an agent that halts mid-turn ends facing its way.
            if (std::hypot(ag->vel[0], ag->vel[2]) > kTurnMinSpeed)
                a.facing = std::atan2(ag->vel[0], ag->vel[2]);
            const float turn = glm::radians(a.params.angularSpeed) * h;
            a.heading = WrapAngle(a.heading + std::clamp(WrapAngle(a.facing - a.heading), -turn, turn));
        }
    }
};

NavCrowd::NavCrowd(NavMesh& mesh, int maxAgents, float maxAgentRadius) : impl(std::make_unique<Impl>()) {
    dtNavMesh* nav = mesh.DetourMesh();
    if (!nav || maxAgents < 1 || maxAgents > 1024 || !Finite(maxAgentRadius) || maxAgentRadius <= 0.0f)
        return;
    impl->crowd = dtAllocCrowd();
    impl->query = dtAllocNavMeshQuery();
    if (!impl->crowd || !impl->query || !impl->crowd->init(maxAgents, maxAgentRadius, nav) ||
        dtStatusFailed(impl->query->init(nav, kQueryNodes))) {
        dtFreeCrowd(impl->crowd);
        impl->crowd = nullptr;
        return;
    }
    impl->maxAgents = maxAgents;
    impl->maxAgentRadius = maxAgentRadius;
    impl->slots.resize(static_cast<std::size_t>(maxAgents));

    // One avoidance set for everyone: adaptive sampling in 7 directions, 2 rings, 3 refinements (the
    // Detour demo's "good"). It is steady with one or two agents and costs little.
    dtObstacleAvoidanceParams oa{};
    oa.velBias = 0.5f;
    oa.weightDesVel = 2.0f;
    oa.weightCurVel = 0.75f;
    oa.weightSide = 0.75f;
    oa.weightToi = 2.5f;
    oa.horizTime = 2.5f;
    oa.gridSize = 33;
    oa.adaptiveDivs = 7;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 3;
    impl->crowd->setObstacleAvoidanceParams(0, &oa);
}

NavCrowd::NavCrowd(NavCrowd&&) noexcept = default;
NavCrowd& NavCrowd::operator=(NavCrowd&&) noexcept = default;
NavCrowd::~NavCrowd() = default;

bool NavCrowd::IsValid() const {
    return impl && impl->crowd;
}
int NavCrowd::MaxAgents() const {
    return IsValid() ? impl->maxAgents : 0;
}

int NavCrowd::AgentCount() const {
    if (!IsValid()) return 0;
    return static_cast<int>(
        std::count_if(impl->slots.begin(), impl->slots.end(), [](const AgentSlot& a) { return a.active; }));
}

int NavCrowd::AddAgent(Vec3 position, const AgentParams& params) {
    if (!IsValid() || !ValidParams(params, impl->maxAgentRadius)) return -1;
    if (!Finite(position.x) || !Finite(position.y) || !Finite(position.z)) return -1;
    Vec3 snapped = position;
    const bool onMesh = impl->Snap(position, kPlacementExtents, snapped) != 0;
    const dtCrowdAgentParams p = ToDetour(params, params.maxSpeed, false);
    const int s = impl->crowd->addAgent(glm::value_ptr(snapped), &p);
    if (s < 0) return -1;
    dtCrowdAgent* ag = impl->Agent(s);
    if (!onMesh) {
        // The crowd searches a box of its own; keep to the documented one.
        ag->corridor.reset(0, glm::value_ptr(position));
        for (int k = 0; k < 3; ++k) ag->npos[k] = glm::value_ptr(position)[k];
        ag->state = DT_CROWDAGENT_STATE_INVALID;
    }
    AgentSlot& a = impl->At(s);
    a.active = true;
    a.params = params;
    a.heading = a.facing = WrapAngle(params.heading);
    a.ClearPath();
    return s + impl->maxAgents * a.generation;
}

bool NavCrowd::RemoveAgent(int id) {
    const int s = impl ? impl->Slot(id) : -1;
    if (s < 0) return false;
    impl->crowd->removeAgent(s);
    AgentSlot& a = impl->At(s);
    a.active = false;
    a.ClearPath();
    // Ids wrap only after about two billion reuses of one slot.
    a.generation =
        a.generation + 1 < std::numeric_limits<int>::max() / impl->maxAgents ? a.generation + 1 : 0;
    return true;
}

bool NavCrowd::Contains(int id) const {
    return impl && impl->Slot(id) >= 0;
}

NavCrowd::AgentState NavCrowd::State(int id) const {
    const int s = impl ? impl->Slot(id) : -1;
    if (s < 0) return AgentState::None;
    if (!impl->Walking(s)) return AgentState::OffMesh;
    const AgentSlot& a = impl->At(s);
    if (!a.hasDestination) return AgentState::Idle;
    const dtCrowdAgent* ag = impl->Agent(s);
    return a.halted && ag->vel[0] == 0.0f && ag->vel[2] == 0.0f ? AgentState::Arrived : AgentState::Moving;
}

bool NavCrowd::SetDestination(int id, Vec3 target) {
    const int s = impl ? impl->Slot(id) : -1;
    if (s < 0 || !impl->Walking(s)) return false;
    if (!Finite(target.x) || !Finite(target.y) || !Finite(target.z)) return false;
    Vec3 goal;
    const dtPolyRef goalRef = impl->Snap(target, kDestinationExtents, goal);
    if (goalRef == 0) return false;

    const AgentSlot& a = impl->At(s);
    const dtCrowdAgent* ag = impl->Agent(s);
    if (a.hasDestination && a.complete && !a.truncated && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        const float drift = glm::distance(ToVec3(ag->corridor.getTarget()), goal);
        if (drift < 1e-4f && goalRef == ag->corridor.getLastPoly()) return true;
        if (a.retargetDrift + drift <= kRetargetBudget && impl->Retarget(s, goalRef, goal, drift))
            return true;
    }
    return impl->Plan(s, goalRef, goal);
}

void NavCrowd::ResetPath(int id) {
    const int s = impl ? impl->Slot(id) : -1;
    if (s < 0) return;
    impl->crowd->resetMoveTarget(s);
    dtCrowdAgent* ag = impl->Agent(s);
    if (impl->Walking(s)) ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
    impl->At(s).ClearPath();
}

bool NavCrowd::Warp(int id, Vec3 position) {
    const int s = impl ? impl->Slot(id) : -1;
    if (s < 0 || !Finite(position.x) || !Finite(position.y) || !Finite(position.z)) return false;
    Vec3 snapped;
    const dtPolyRef ref = impl->Snap(position, kPlacementExtents, snapped);
    if (ref == 0) return false;
    impl->crowd->resetMoveTarget(s);
    dtCrowdAgent* ag = impl->Agent(s);
    ag->corridor.reset(ref, glm::value_ptr(snapped));
    ag->boundary.reset();
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    ag->topologyOptTime = 0.0f;
    ag->ncorners = 0;
    ag->nneis = 0;
    for (int k = 0; k < 3; ++k) {
        ag->npos[k] = glm::value_ptr(snapped)[k];
        ag->vel[k] = ag->dvel[k] = ag->nvel[k] = ag->disp[k] = 0.0f;
    }
    impl->At(s).ClearPath();
    return true;
}

void NavCrowd::SetSpeed(int id, float maxSpeed) {
    const int s = impl ? impl->Slot(id) : -1;
    if (s >= 0 && Finite(maxSpeed)) impl->At(s).params.maxSpeed = std::max(0.0f, maxSpeed);
}

void NavCrowd::SetAcceleration(int id, float acceleration) {
    const int s = impl ? impl->Slot(id) : -1;
    if (s >= 0 && Finite(acceleration)) impl->At(s).params.acceleration = std::max(0.0f, acceleration);
}

void NavCrowd::SetAngularSpeed(int id, float degreesPerSecond) {
    const int s = impl ? impl->Slot(id) : -1;
    if (s >= 0 && Finite(degreesPerSecond))
        impl->At(s).params.angularSpeed = std::max(0.0f, degreesPerSecond);
}

void NavCrowd::SetStoppingDistance(int id, float metres) {
    const int s = impl ? impl->Slot(id) : -1;
    if (s >= 0 && Finite(metres)) impl->At(s).params.stoppingDistance = std::max(0.0f, metres);
}

void NavCrowd::SetHeading(int id, float radians) {
    const int s = impl ? impl->Slot(id) : -1;
    if (s >= 0 && Finite(radians)) impl->At(s).heading = impl->At(s).facing = WrapAngle(radians);
}

NavCrowd::AgentParams NavCrowd::Params(int id) const {
    const int s = impl ? impl->Slot(id) : -1;
    if (s < 0) return AgentParams{};
    AgentParams p = impl->At(s).params;
    p.heading = impl->At(s).heading;
    return p;
}

Vec3 NavCrowd::Position(int id) const {
    const int s = impl ? impl->Slot(id) : -1;
    return s < 0 ? Vec3(0.0f) : ToVec3(impl->Agent(s)->npos);
}

Vec3 NavCrowd::Velocity(int id) const {
    const int s = impl ? impl->Slot(id) : -1;
    if (s < 0) return Vec3(0.0f);
    const dtCrowdAgent* ag = impl->Agent(s);
    return Vec3(ag->vel[0], 0.0f, ag->vel[2]);
}

float NavCrowd::Heading(int id) const {
    const int s = impl ? impl->Slot(id) : -1;
    return s < 0 ? 0.0f : impl->At(s).heading;
}

float NavCrowd::RemainingDistance(int id) const {
    const int s = impl ? impl->Slot(id) : -1;
    return s < 0 ? 0.0f : impl->Remaining(s);
}

bool NavCrowd::HasPath(int id) const {
    const int s = impl ? impl->Slot(id) : -1;
    return s >= 0 && impl->At(s).hasDestination;
}

bool NavCrowd::PathComplete(int id) const {
    const int s = impl ? impl->Slot(id) : -1;
    return s >= 0 && impl->At(s).hasDestination && impl->At(s).complete;
}

std::optional<Vec3> NavCrowd::Destination(int id) const {
    const int s = impl ? impl->Slot(id) : -1;
    if (s < 0 || !impl->At(s).hasDestination) return std::nullopt;
    return impl->At(s).destination;
}

void NavCrowd::Update(float dt) {
    if (!IsValid() || !Finite(dt) || dt <= 0.0f) return;
    const int steps = std::clamp(static_cast<int>(std::ceil(dt / kMaxStep)), 1, kMaxSubSteps);
    const float h = dt / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) impl->Step(h);
}

}  // namespace hh
