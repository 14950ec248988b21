#pragma once
// Navigation for a running engine: bakes the scene's navigation mesh when the
// scene has loaded, from its static colliders (boxes and meshes without a
// Rigidbody, not trigger volumes, not on excluded layers such as door leaves),
// and moves the agents once a frame by game time.
//
// Scene settings:
//   "navigation": { "agentRadius": 0.4, "agentHeight": 1.8, "agentClimb": 0.3,
//                   "agentMaxSlope": 45, "cellSize": 0.2, "cellHeight": 0.1,
//                   "excludeLayers": ["DoorMainLayer", "LockLayer", "Pick"] }
// A scene without walkable ground logs that clearly; its agents stay put.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

namespace hh {

class NavAgent;

class NavSystem : public EngineSystem {
public:
    explicit NavSystem(Engine& engine) : engine_(engine) {}
    ~NavSystem() override;
    static NavSystem* Of(Engine& engine);

    /// Bakes from the scene's static colliders now (done at every scene load).
    bool Bake(std::string* error = nullptr);
    const NavMesh* Mesh() const { return mesh_ ? &*mesh_ : nullptr; }
    NavCrowd* Crowd() { return crowd_.get(); }
    double LastBakeMs() const { return bakeMs_; }
    /// For debug drawing: each agent's path to its destination as line
    /// segments (pairs of points), appended to `out`.
    void DebugPaths(std::vector<Vec3>& out) const;

    void SceneUnloading(Engine& engine) override;
    void SceneLoaded(Engine& engine) override;
    void AfterUpdate(Engine& engine) override;

    // Used by NavAgent.
    void Join(NavAgent& a);
    void Leave(NavAgent& a);

private:
    void Place(NavAgent& a);
    Engine& engine_;
    std::optional<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<NavAgent*> agents_;
    double bakeMs_ = 0.0;
};

}  // namespace hh
