/*
 * Turns a scene's solid, still colliders into a navigation mesh and steers agents over it through
 * a crowd simulation. Loading a scene runs Bake, which rebuilds mesh and crowd together and then
 * places the enabled agents that are already registered. Each agent's id_ is its handle in the
 * current crowd, with -1 meaning not placed, so it is reset whenever that crowd goes. After each
 * update, poses changed elsewhere are pushed into the crowd, the crowd steps, and its results are
 * written back to the objects.
 */
#include "engine/nav/NavSystem.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavGeometry.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace hh {

NavSystem::~NavSystem() {
    for (NavAgent* a : agents_) a->id_ = -1;
}

NavSystem* NavSystem::Of(Engine& engine) { return engine.GetSystem<NavSystem>(); }

namespace {
// A missing key or a value of another type yields def, so "0.4" in quotes leaves the built-in
// setting in place.
float Num(const Json& o, const char* key, float def) {
    auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<float>() : def;
}
}  // namespace

bool NavSystem::Bake(std::string* error) {
    // The crowd is built on the mesh, so it is dropped first. If the bake then fails, both stay
    // null and agents remain registered but unplaced.
    crowd_.reset();
    mesh_.reset();
    for (NavAgent* a : agents_) a->id_ = -1;

    const Json& settings = engine_.SceneSettings();
    Json nav = settings.contains("navigation") && settings["navigation"].is_object() ? settings["navigation"]
                                                                                     : Json::object();
    NavBakeSettings s;
    s.agentRadius = Num(nav, "agentRadius", s.agentRadius);
    s.agentHeight = Num(nav, "agentHeight", s.agentHeight);
    s.agentClimb = Num(nav, "agentClimb", s.agentClimb);
    s.agentMaxSlope = Num(nav, "agentMaxSlope", s.agentMaxSlope);
    s.cellSize = Num(nav, "cellSize", s.cellSize);
    s.cellHeight = Num(nav, "cellHeight", s.cellHeight);
    uint32_t exclude = 0;
    if (auto ex = nav.find("excludeLayers"); ex != nav.end() && ex->is_array())
        for (auto& n : *ex)
            if (n.is_string())
                if (int l = engine_.LayerByName(n.get<std::string>()); l >= 0) exclude |= 1u << l;

    auto t0 = std::chrono::steady_clock::now();
    NavGeometry geo;
    for (Collider* c : engine_.FindComponents<Collider>()) {
        if (!c->IsActiveAndEnabled() || c->isTrigger || dynamic_cast<CharacterMover*>(c)) continue;
        SceneObject& o = c->Object();
        // Layer n is bit n of the mask: excluding layer 3 sets 8, and 8 >> 3 leaves a low bit of
        // 1, so the collider is skipped.
        if (o.GetComponent<Rigidbody>() || (exclude >> o.Layer()) & 1u) continue;
        ShapeDesc shape = c->Shape();
        Vec3 at = o.Position() + o.Rotation() * shape.center;
        if (shape.type == ShapeType::Box) {
            geo.AddOrientedBox(at, shape.halfExtents, o.Rotation());
        } else if (shape.type == ShapeType::Mesh) {
            geo.AddMesh(shape.vertices, shape.indices, glm::translate(Mat4(1.0f), at) * glm::mat4_cast(o.Rotation()));
        }
    }
    std::string err;
    auto mesh = NavMesh::Bake(geo.Vertices(), geo.Indices(), s, &err);
    bakeMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!mesh) {
        // A scene with neither agents nor collected triangles fails without a log line; the caller
        // still gets false and the error text.
        if (!agents_.empty() || geo.TriangleCount() > 0)
            Log::Error("scene \"" + engine_.ActiveSceneName() + "\" has no navigation mesh: " + err +
                       "; its agents stay where they are");
        if (error) *error = err;
        return false;
    }
    mesh_ = std::move(mesh);
    crowd_ = std::make_unique<NavCrowd>(*mesh_, 32, std::max(0.6f, s.agentRadius));
    for (NavAgent* a : agents_)
        if (a->IsActiveAndEnabled()) Place(*a);
    return true;
}

void NavSystem::Place(NavAgent& a) {
    // Does nothing without a crowd or for an agent already in it, so Join may be called before a
    // bake or repeatedly.
    if (!crowd_ || a.id_ >= 0) return;
    NavCrowd::AgentParams p;
    p.radius = a.radius;
    p.height = a.height;
    p.maxSpeed = a.speed;
    p.acceleration = a.acceleration;
    p.angularSpeed = a.angularSpeed;
    p.stoppingDistance = a.stoppingDistance;
    Vec3 f = a.Object().Forward();
    // Heading is measured from +Z towards +X: a forward of (1, 0, 0) gives about 1.57 radians.
    p.heading = std::atan2(f.x, f.z);
    SceneObject& o = a.Object();
    a.id_ = crowd_->AddAgent(o.Position() - Vec3(0, a.baseOffset, 0), p);
    if (a.id_ < 0) {
        Log::Error("navigation agent on \"" + o.Path() + "\" could not join the crowd");
        return;
    }
    a.syncedPose_ = o.PoseVersion();
    if (a.wanted_) {
        // Replays a destination held from before placement, passing a copy so the argument doesn't
        // alias wanted_.
        Vec3 w = *a.wanted_;
        a.SetDestination(w);
    }
}

void NavSystem::Join(NavAgent& a) {
    if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) agents_.push_back(&a);
    Place(a);
}

void NavSystem::Leave(NavAgent& a) {
    if (crowd_ && a.id_ >= 0) crowd_->RemoveAgent(a.id_);
    a.id_ = -1;
    std::erase(agents_, &a);
}

void NavSystem::DebugPaths(std::vector<Vec3>& out) const {
    if (!crowd_ || !mesh_) return;
    for (NavAgent* a : agents_) {
        if (a->id_ < 0) continue;
        auto dest = crowd_->Destination(a->id_);
        if (!dest) continue;
        NavPath path = mesh_->FindPath(crowd_->Position(a->id_), *dest, true);
        // Corners A, B, C come out as A, B, B, C: two separate segments.
        for (size_t i = 1; i < path.corners.size(); ++i) {
            out.push_back(path.corners[i - 1]);
            out.push_back(path.corners[i]);
        }
    }
}

void NavSystem::SceneUnloading(Engine&) {}

void NavSystem::SceneLoaded(Engine&) { Bake(); }

void NavSystem::AfterUpdate(Engine& engine) {
    float dt = engine.DeltaTime();
    // With no time elapsed, outside moves aren't lost: syncedPose_ stays old, so the next running
    // frame still warps.
    if (!crowd_ || dt <= 0.0f || agents_.empty()) return;
    for (NavAgent* a : agents_) {
        if (a->id_ < 0) continue;
        SceneObject& o = a->Object();
        if (o.PoseVersion() != a->syncedPose_) {  // moved by game code: warp there
            crowd_->Warp(a->id_, o.Position() - Vec3(0, a->baseOffset, 0));
            a->syncedPose_ = o.PoseVersion();
        }
    }
    crowd_->Update(dt);
    for (NavAgent* a : agents_) {
        if (a->id_ < 0) continue;
        SceneObject& o = a->Object();
        Vec3 p = crowd_->Position(a->id_) + Vec3(0, a->baseOffset, 0);
        if (a->updateRotation)
            o.SetPose(p, glm::angleAxis(crowd_->Heading(a->id_), kUp));
        else
            o.SetPosition(p);
        // Read after the write above; otherwise the system's own move would look like an outside
        // one and cause a warp next frame.
        a->syncedPose_ = o.PoseVersion();
    }
}

}  // namespace hh
