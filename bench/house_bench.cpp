// What one frame of play costs on the two-floor benchmark house (bench/README in the shared folder
// describes the workload): a player capsule on the CapsuleMover walking a route up and down the
// stairs, an enemy on a NavCrowd agent that patrols, sights the player and chases, five rays a frame,
// 20 trigger volumes, 10 dynamic cubes, and the navmesh baked from the level's boxes at start.
//
//   house_bench [PATH]   PATH defaults to the house in the shared bench folder next to the repo.
//
// Prints one JSON line. Frame times are wall time (steady_clock) for the whole frame; mover_ms,
// rays_ms (player's and enemy's rays), nav_ms (planning and the crowd step) and step_ms (enemy pose,
// physics step, trigger events) split it with the same clock. bake_ms includes turning the boxes into
// triangles. catch_frame and sight_frame count frames from 0; walked distances are horizontal.
// The *_cpu_ms figures are this thread's CPU time: on a shared machine wall time alone cannot tell
// a slower build from a busier neighbour.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/CapsuleMover.h"
#include "engine/physics/PhysicsWorld.h"

namespace hh {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 3600;
constexpr float kDt = 1.0f / 60.0f;  // seconds per frame, one physics step each
constexpr float kGravity = 9.8f;     // m/s^2, for the player when airborne and for the cubes

constexpr float kCapsuleRadius = 0.4f;  // metres, player and enemy
constexpr float kCapsuleHeight = 1.8f;  // metres, total
constexpr float kEyeHeight = 1.6f;      // metres above the feet

constexpr float kWaypointReach = 0.25f;  // metres, horizontal
constexpr float kLookRay = 2.8f;         // metres: world, furniture and bodies
constexpr float kBodyRay = 2.5f;         // metres: bodies only
constexpr float kTriggerRay = 2.5f;      // metres: trigger volumes only

constexpr float kPatrolReach = 0.6f;     // metres, horizontal
constexpr float kSameFloor = 1.0f;       // metres: a patrol point this far above or below is not reached
constexpr float kSightRange = 12.0f;     // metres from the enemy's eye to where its ray met the player
constexpr float kChaseStop = 1.2f;       // metres of path left at which the chasing agent halts
constexpr float kCatchDistance = 3.05f;  // metres between capsule centres

// Layers. The player and the enemy pass through each other; everything else collides.
constexpr int kWorldLayer = 0;  // floors, walls, stairs
constexpr int kFurnitureLayer = 1;
constexpr int kBodyLayer = 2;  // the dynamic cubes
constexpr int kPlayerLayer = 3;
constexpr int kEnemyLayer = 4;
constexpr int kTriggerLayer = 5;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Aabb {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
};

struct LevelBox {
    Aabb box;
    bool furniture = false;
};

struct Cube {
    Vec3 center{0.0f};
    float size = 0.3f;  // metres, edge
};

struct House {
    std::vector<LevelBox> boxes;
    std::vector<Vec3> route;  // player's feet positions
    float playerSpeed = 4.2f;
    Vec3 enemyStart{0.0f};  // feet
    float enemySpeed = 5.0f;
    std::vector<Vec3> patrol;
    std::vector<Aabb> triggers;
    std::vector<Cube> cubes;
};

// --- level file ---

Vec3 ReadVec3(const nlohmann::json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
        throw std::runtime_error(where + ": expected [x, y, z]");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

const nlohmann::json& Member(const nlohmann::json& j, const char* key, const std::string& where) {
    if (!j.is_object() || !j.contains(key)) throw std::runtime_error(where + ": missing \"" + key + "\"");
    return j[key];
}

const nlohmann::json& ArrayMember(const nlohmann::json& j, const char* key) {
    const nlohmann::json& a = Member(j, key, "level");
    if (!a.is_array()) throw std::runtime_error(std::string(key) + ": expected an array");
    return a;
}

float PositiveNumber(const nlohmann::json& j, const char* key, const std::string& where) {
    const nlohmann::json& v = Member(j, key, where);
    if (!v.is_number() || !(v.get<float>() > 0.0f))
        throw std::runtime_error(where + "/" + key + ": expected a number > 0");
    return v.get<float>();
}

Aabb ReadBox(const nlohmann::json& j, const std::string& where) {
    Aabb b{ReadVec3(Member(j, "min", where), where + "/min"),
           ReadVec3(Member(j, "max", where), where + "/max")};
    if (!(b.min.x < b.max.x && b.min.y < b.max.y && b.min.z < b.max.z))
        throw std::runtime_error(where + ": min must be below max on every axis");
    return b;
}

std::vector<Vec3> ReadPoints(const nlohmann::json& j, const char* key) {
    std::vector<Vec3> points;
    const nlohmann::json& a = ArrayMember(j, key);
    for (std::size_t i = 0; i < a.size(); ++i)
        points.push_back(ReadVec3(a[i], std::string(key) + "/" + std::to_string(i)));
    if (points.empty()) throw std::runtime_error(std::string(key) + ": needs at least one point");
    return points;
}

std::optional<House> LoadHouse(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        const nlohmann::json j = nlohmann::json::parse(text.str());
        House h;
        const nlohmann::json& boxes = ArrayMember(j, "boxes");
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const std::string where = "boxes/" + std::to_string(i);
            const nlohmann::json& kind = Member(boxes[i], "kind", where);
            if (!kind.is_string()) throw std::runtime_error(where + "/kind: expected a string");
            const std::string k = kind.get<std::string>();
            if (k != "floor" && k != "wall" && k != "stairs" && k != "furniture")
                throw std::runtime_error(where + "/kind: unknown kind \"" + k + "\"");
            h.boxes.push_back({ReadBox(boxes[i], where), k == "furniture"});
        }
        h.route = ReadPoints(j, "player_route");
        h.playerSpeed = PositiveNumber(j, "player_speed", "level");
        h.enemyStart = ReadVec3(Member(j, "enemy_start", "level"), "enemy_start");
        h.enemySpeed = PositiveNumber(j, "enemy_speed", "level");
        h.patrol = ReadPoints(j, "patrol_points");
        const nlohmann::json& triggers = ArrayMember(j, "triggers");
        for (std::size_t i = 0; i < triggers.size(); ++i)
            h.triggers.push_back(ReadBox(triggers[i], "triggers/" + std::to_string(i)));
        const nlohmann::json& bodies = ArrayMember(j, "bodies");
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const std::string where = "bodies/" + std::to_string(i);
            h.cubes.push_back({ReadVec3(Member(bodies[i], "center", where), where + "/center"),
                               PositiveNumber(bodies[i], "size", where)});
        }
        if (h.route.size() < 2) throw std::runtime_error("player_route: needs at least two points");
        return h;
    } catch (const std::exception& e) {
        // nlohmann's parse errors carry the byte offset; ours name the member.
        error = path + ": " + e.what();
        return std::nullopt;
    }
}

// --- helpers ---

Vec3 Horizontal(Vec3 v) {
    return {v.x, 0.0f, v.z};
}
float HorizontalDistance(Vec3 a, Vec3 b) {
    return glm::length(Horizontal(a - b));
}

// The physics world's queries never see trigger volumes, and it offers no trigger-only query, so
// the trigger ray is a slab test against the level's trigger boxes (all static and axis-aligned).
// It follows Raycast's rule for a ray that starts inside a volume: that volume is not hit.
// Returns the distance to the nearest volume entered within maxDistance, or a negative number.
float RayTriggers(const std::vector<Aabb>& boxes, Vec3 origin, Vec3 dir, float maxDistance) {
    float nearest = -1.0f;
    for (const Aabb& b : boxes) {
        float tEnter = 0.0f;
        float tExit = maxDistance;
        bool inside = true;
        bool miss = false;
        for (int axis = 0; axis < 3 && !miss; ++axis) {
            const float o = origin[axis];
            const float d = dir[axis];
            if (o < b.min[axis] || o > b.max[axis]) inside = false;
            if (std::abs(d) < 1e-9f) {
                if (o < b.min[axis] || o > b.max[axis]) miss = true;
                continue;
            }
            float t0 = (b.min[axis] - o) / d;
            float t1 = (b.max[axis] - o) / d;
            if (t0 > t1) std::swap(t0, t1);
            tEnter = std::max(tEnter, t0);
            tExit = std::min(tExit, t1);
            if (tEnter > tExit) miss = true;
        }
        if (miss || inside) continue;
        if (nearest < 0.0f || tEnter < nearest) nearest = tEnter;
    }
    return nearest;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

void PrintError(const std::string& message) {
    nlohmann::ordered_json out;
    out["bench"] = "house";
    out["error"] = message;
    std::printf("%s\n", out.dump().c_str());
}

// --- the run ---

struct Figures {
    double bakeMs = 0.0;
    double bakeCpuMs = 0.0;
    double loopCpuMs = 0.0;  // the whole frame loop
    int navPolygons = 0;
    std::size_t navTriangles = 0;
    std::vector<double> frameMs;
    double moverMs = 0.0;  // sums over the run
    double raysMs = 0.0;
    double navMs = 0.0;
    double stepMs = 0.0;
    long triggerEvents = 0;
    long triggerEnters = 0;
    long triggerEventsPlayer = 0;
    long triggerEventsEnemy = 0;
    long triggerEventsBodies = 0;
    std::optional<int> catchFrame;
    std::optional<int> sightFrame;
    float playerWalked = 0.0f;  // metres, horizontal
    float enemyWalked = 0.0f;
    int playerSlowFrames = 0;  // frames the mover gave less than half the asked-for horizontal motion
    float playerMaxFeetY = -std::numeric_limits<float>::infinity();
    int routeLegs = 0;  // waypoints reached
    int patrolPointsReached = 0;
    int lookRayHits = 0;
    int bodyRayHits = 0;
    int triggerRayHits = 0;
    int sightFrames = 0;  // frames the enemy saw the player (at any range)
    int chaseReplansRefused = 0;
};

bool Run(const House& house, Figures& fig, std::string& error) {
    // Navmesh from every static box, as the level loader would at start.
    const auto bakeStart = Clock::now();
    const double bakeCpuStart = CpuMs();
    NavGeometry geometry;
    for (const LevelBox& b : house.boxes) geometry.AddBox(b.box.min, b.box.max);
    NavBakeSettings settings;
    settings.agentRadius = 0.4f;
    settings.agentHeight = 1.8f;
    settings.agentClimb = 0.3f;
    settings.agentMaxSlope = 45.0f;
    settings.cellSize = 0.2f;
    settings.cellHeight = 0.1f;
    std::optional<NavMesh> mesh = NavMesh::Bake(geometry.Vertices(), geometry.Indices(), settings, &error);
    fig.bakeMs = Ms(Clock::now() - bakeStart);
    fig.bakeCpuMs = CpuMs() - bakeCpuStart;
    if (!mesh) return false;
    fig.navPolygons = mesh->PolygonCount();
    fig.navTriangles = geometry.TriangleCount();

    PhysicsWorld world;
    world.SetGravity({0.0f, -kGravity, 0.0f});
    world.SetLayersCollide(kPlayerLayer, kEnemyLayer, false);

    for (const LevelBox& b : house.boxes) {
        BodyDesc d;
        d.shape = ShapeDesc::Box(0.5f * (b.box.max - b.box.min));
        d.position = 0.5f * (b.box.max + b.box.min);
        d.layer = b.furniture ? kFurnitureLayer : kWorldLayer;
        if (!world.Add(d).IsValid()) {
            error = "level box refused: " + world.LastError();
            return false;
        }
    }
    std::vector<BodyId> triggerIds;
    for (const Aabb& t : house.triggers) {
        BodyDesc d;
        d.shape = ShapeDesc::Box(0.5f * (t.max - t.min));
        d.position = 0.5f * (t.max + t.min);
        d.isTrigger = true;
        d.layer = kTriggerLayer;
        triggerIds.push_back(world.Add(d));
        if (!triggerIds.back().IsValid()) {
            error = "trigger refused: " + world.LastError();
            return false;
        }
    }
    for (const Cube& c : house.cubes) {
        BodyDesc d;
        d.shape = ShapeDesc::Box(Vec3{0.5f * c.size});
        d.kind = BodyKind::Dynamic;
        d.mass = 1.0f;
        d.position = c.center;
        d.layer = kBodyLayer;
        if (!world.Add(d).IsValid()) {
            error = "cube refused: " + world.LastError();
            return false;
        }
    }

    const float halfHeight = 0.5f * kCapsuleHeight;
    const uint32_t solidMask = LayerBit(kWorldLayer) | LayerBit(kFurnitureLayer) | LayerBit(kBodyLayer);
    CapsuleMoverDesc moverDesc;
    moverDesc.radius = kCapsuleRadius;
    moverDesc.height = kCapsuleHeight;
    moverDesc.layer = kPlayerLayer;
    moverDesc.collideMask = solidMask;
    // Just clear of the floor, so the first Move starts from a clean contact.
    moverDesc.position = house.route[0] + Vec3{0.0f, halfHeight + moverDesc.skinWidth, 0.0f};
    CapsuleMover player(world, moverDesc);
    if (!player.Body().IsValid()) {
        error = "player capsule refused: " + world.LastError();
        return false;
    }

    NavCrowd crowd(*mesh, 1, kCapsuleRadius);
    NavCrowd::AgentParams agentParams;
    agentParams.radius = kCapsuleRadius;
    agentParams.height = kCapsuleHeight;
    // The level gives one enemy speed; it walks its patrol at it too.
    agentParams.maxSpeed = house.enemySpeed;
    const int agent = crowd.AddAgent(house.enemyStart, agentParams);
    if (agent < 0 || crowd.State(agent) == NavCrowd::AgentState::OffMesh) {
        error = "enemy start is off the navmesh";
        return false;
    }
    BodyDesc enemyDesc;
    enemyDesc.shape = ShapeDesc::Capsule(kCapsuleRadius, kCapsuleHeight);
    enemyDesc.kind = BodyKind::Kinematic;
    enemyDesc.layer = kEnemyLayer;
    enemyDesc.position = crowd.Position(agent) + Vec3{0.0f, halfHeight, 0.0f};
    const BodyId enemy = world.Add(enemyDesc);
    if (!enemy.IsValid()) {
        error = "enemy capsule refused: " + world.LastError();
        return false;
    }
    const uint32_t sightMask = LayerBit(kWorldLayer) | LayerBit(kFurnitureLayer) | LayerBit(kPlayerLayer);
    const uint32_t lookMask = solidMask;
    const uint32_t bodyMask = LayerBit(kBodyLayer);

    // Player route state: ping-pong over the waypoints.
    std::size_t waypoint = 1;
    int routeStep = 1;
    float fallSpeed = 0.0f;  // m/s, downward
    Vec3 facing{1.0f, 0.0f, 0.0f};

    // Enemy state.
    bool chasing = false;
    std::size_t patrolIndex = 0;
    bool patrolPlanned = false;

    fig.frameMs.reserve(kFrames);
    const double loopCpuStart = CpuMs();
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto t0 = Clock::now();

        // Player: toward the next waypoint at walking speed, falling when off the ground.
        const Vec3 before = player.Position();
        Vec3 feet = before - Vec3{0.0f, halfHeight, 0.0f};
        if (HorizontalDistance(feet, house.route[waypoint]) < kWaypointReach) {
            ++fig.routeLegs;
            if (waypoint + 1 == house.route.size()) routeStep = -1;
            if (waypoint == 0) routeStep = 1;
            waypoint = static_cast<std::size_t>(static_cast<int>(waypoint) + routeStep);
        }
        const Vec3 toWaypoint = Horizontal(house.route[waypoint] - feet);
        if (glm::length(toWaypoint) > 1e-4f) facing = glm::normalize(toWaypoint);
        fallSpeed = player.IsGrounded() ? 0.0f : fallSpeed + kGravity * kDt;
        const Vec3 walk = facing * (house.playerSpeed * kDt);
        player.Move(walk - Vec3{0.0f, fallSpeed * kDt, 0.0f}, kDt);
        const Vec3 after = player.Position();
        feet = after - Vec3{0.0f, halfHeight, 0.0f};
        const float walked = HorizontalDistance(after, before);
        fig.playerWalked += walked;
        if (walked < 0.5f * glm::length(walk)) ++fig.playerSlowFrames;
        fig.playerMaxFeetY = std::max(fig.playerMaxFeetY, feet.y);
        const auto t1 = Clock::now();

        // Player's rays, from the eye along the way it walks.
        const Vec3 eye = feet + Vec3{0.0f, kEyeHeight, 0.0f};
        if (world.Raycast(eye, facing, kLookRay, lookMask, player.Body())) ++fig.lookRayHits;
        if (world.Raycast(eye, facing, kBodyRay, bodyMask)) ++fig.bodyRayHits;
        if (RayTriggers(house.triggers, eye, facing, kTriggerRay) >= 0.0f) ++fig.triggerRayHits;

        // Enemy's sight: its eye to the player's eye and to the player's centre.
        const Vec3 enemyFeet = crowd.Position(agent);
        const Vec3 enemyEye = enemyFeet + Vec3{0.0f, kEyeHeight, 0.0f};
        bool seenInRange = false;
        bool seen = false;
        for (const Vec3 target : {eye, after}) {
            const Vec3 line = target - enemyEye;
            const float length = glm::length(line);
            if (length < 1e-4f) continue;
            const auto hit = world.Raycast(enemyEye, line, length, sightMask, enemy);
            if (hit && hit->body == player.Body()) {
                seen = true;
                if (hit->distance <= kSightRange) seenInRange = true;
            }
        }
        if (seen) ++fig.sightFrames;
        const auto t2 = Clock::now();

        // Enemy's plan: patrol until the first sighting in range, then chase every frame.
        if (!chasing && seenInRange) {
            chasing = true;
            fig.sightFrame = frame;
            crowd.SetStoppingDistance(agent, kChaseStop);
        }
        if (chasing) {
            if (!crowd.SetDestination(agent, feet)) ++fig.chaseReplansRefused;
        } else {
            const Vec3 point = house.patrol[patrolIndex];
            const bool near = HorizontalDistance(enemyFeet, point) < kPatrolReach &&
                              std::abs(enemyFeet.y - point.y) < kSameFloor;
            // A point the agent cannot get near enough to counts as reached once it stops.
            const bool stuck = patrolPlanned && crowd.State(agent) == NavCrowd::AgentState::Arrived;
            if (near || stuck) {
                ++fig.patrolPointsReached;
                patrolIndex = (patrolIndex + 1) % house.patrol.size();
                patrolPlanned = false;
            }
            if (!patrolPlanned) patrolPlanned = crowd.SetDestination(agent, house.patrol[patrolIndex]);
        }
        crowd.Update(kDt);
        const Vec3 enemyNow = crowd.Position(agent);
        fig.enemyWalked += HorizontalDistance(enemyNow, enemyFeet);
        const auto t3 = Clock::now();

        // The enemy's capsule follows its agent; then the physics step and its trigger events.
        const Vec3 enemyCentre = enemyNow + Vec3{0.0f, halfHeight, 0.0f};
        world.SetPose(enemy, enemyCentre, Quat(1.0f, 0.0f, 0.0f, 0.0f));
        world.Step(kDt);
        for (const TriggerEvent& e : world.TriggerEvents()) {
            ++fig.triggerEvents;
            if (e.entered) ++fig.triggerEnters;
            if (e.other == player.Body()) {
                ++fig.triggerEventsPlayer;
            } else if (e.other == enemy) {
                ++fig.triggerEventsEnemy;
            } else {
                ++fig.triggerEventsBodies;
            }
        }
        if (!fig.catchFrame && glm::distance(enemyCentre, after) < kCatchDistance) fig.catchFrame = frame;
        const auto t4 = Clock::now();

        fig.moverMs += Ms(t1 - t0);
        fig.raysMs += Ms(t2 - t1);
        fig.navMs += Ms(t3 - t2);
        fig.stepMs += Ms(t4 - t3);
        fig.frameMs.push_back(Ms(t4 - t0));
    }
    fig.loopCpuMs = CpuMs() - loopCpuStart;
    return true;
}

}  // namespace
}  // namespace hh

int main(int argc, char** argv) {
    using namespace hh;
    const std::string path = argc > 1 ? argv[1] : HH_SOURCE_DIR "/../shared/bench/house.json";
    std::string error;
    const std::optional<House> house = LoadHouse(path, error);
    if (!house) {
        PrintError(error);
        return 1;
    }
    Figures fig;
    if (!Run(*house, fig, error)) {
        PrintError(error);
        return 1;
    }

    double total = 0.0;
    for (double ms : fig.frameMs) total += ms;
    const double frames = static_cast<double>(fig.frameMs.size());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    auto round3 = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    auto round4 = [](double v) { return std::round(v * 10000.0) / 10000.0; };
    nlohmann::ordered_json out;
    out["bench"] = "house";
    out["bake_ms"] = round3(fig.bakeMs);
    out["mean_ms"] = round4(total / frames);
    out["p99_ms"] = round4(Percentile(fig.frameMs, 0.99));
    out["trigger_events"] = fig.triggerEvents;
    out["catch_frame"] = fig.catchFrame ? nlohmann::ordered_json(*fig.catchFrame) : nlohmann::ordered_json();
    out["player_walked_m"] = round3(fig.playerWalked);
    out["enemy_walked_m"] = round3(fig.enemyWalked);
    out["peak_rss_mb"] = round3(static_cast<double>(usage.ru_maxrss) / 1024.0);  // ru_maxrss is in KiB
    out["bake_cpu_ms"] = round3(fig.bakeCpuMs);
    out["cpu_mean_ms"] = round4(fig.loopCpuMs / frames);
    out["median_ms"] = round4(Percentile(fig.frameMs, 0.5));
    out["max_ms"] = round4(Percentile(fig.frameMs, 1.0));
    out["mover_ms"] = round4(fig.moverMs / frames);
    out["rays_ms"] = round4(fig.raysMs / frames);
    out["nav_ms"] = round4(fig.navMs / frames);
    out["step_ms"] = round4(fig.stepMs / frames);
    out["frames"] = fig.frameMs.size();
    out["nav_triangles"] = fig.navTriangles;
    out["nav_polygons"] = fig.navPolygons;
    out["trigger_enters"] = fig.triggerEnters;
    out["trigger_events_player"] = fig.triggerEventsPlayer;
    out["trigger_events_enemy"] = fig.triggerEventsEnemy;
    out["trigger_events_bodies"] = fig.triggerEventsBodies;
    out["sight_frame"] = fig.sightFrame ? nlohmann::ordered_json(*fig.sightFrame) : nlohmann::ordered_json();
    out["sight_frames"] = fig.sightFrames;
    out["player_slow_frames"] = fig.playerSlowFrames;
    out["player_max_feet_y"] = round3(fig.playerMaxFeetY);
    out["route_waypoints_reached"] = fig.routeLegs;
    out["patrol_points_reached"] = fig.patrolPointsReached;
    out["chase_replans_refused"] = fig.chaseReplansRefused;
    out["look_ray_hits"] = fig.lookRayHits;
    out["body_ray_hits"] = fig.bodyRayHits;
    out["trigger_ray_hits"] = fig.triggerRayHits;
    std::printf("%s\n", out.dump().c_str());
    return 0;
}
