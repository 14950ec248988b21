#pragma once
// The engine: owns the objects of the running scene (and those that survive
// scene loads), runs the frame, and is the context every component reaches
// through GetEngine(): time, randomness, preferences, scenes, look-ups.
//
// One frame, in order: BeginFrame (input); physics ticks at 0.02 s of game
// time (OnFixedUpdate, then the physics step and trigger events); OnUpdate;
// sequences and scheduled calls; OnLateUpdate; animation and sound; drawing
// and the overlay pass; then a requested scene load.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class PreferenceStore;
class SceneLibrary;

struct EngineConfig {
    uint64_t seed = 1;
    bool headless = true;
    std::filesystem::path contentDir;  // scenes/, prefabs, project.json
};

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& Config() const { return config_; }
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    float DeltaTime() const { return time_.DeltaTime(); }
    void SetTimeScale(double scale) { time_.timeScale = scale < 0.0 ? 0.0 : scale; }
    Random& Rng() { return random_; }
    Scheduler& GetScheduler() { return scheduler_; }
    TypeRegistry& Types() { return types_; }
    const TypeRegistry& Types() const { return types_; }

    /// The preference store; the runner sets it before the first frame.
    PreferenceStore& Prefs();
    void SetPrefs(PreferenceStore* prefs) { prefs_ = prefs; }
    bool HasPrefs() const { return prefs_ != nullptr; }

    // Systems
    template <class T>
    T* AddSystem(std::unique_ptr<T> system) {
        T* raw = system.get();
        systems_.push_back(std::move(system));
        return raw;
    }
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Objects
    /// Creates an active object (a root when parent is null); it gets its
    /// OnCreate/OnEnable as soon as it has components and is active.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    /// Copies a template object with its children and components (fields copied,
    /// references inside the copied tree pointing into the copy).
    SceneObject* Instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);
    /// Destroys an object with its children: at the end of the current phase
    /// (delay 0) or after `delay` game seconds. References to it then read null.
    void Destroy(SceneObject* object, double delay = 0.0);
    void Destroy(Component* component);
    /// Keeps a root object (and its children) alive across scene loads.
    void DontDestroyOnLoad(SceneObject* object);

    size_t RootCount() const { return roots_.size(); }
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    SceneObject* Root(size_t i) const { return i < roots_.size() ? roots_[i].get() : nullptr; }
    /// Objects by name, tag or path; active ones only unless asked.
    SceneObject* FindByName(std::string_view name, bool includeInactive = false) const;
    SceneObject* FindWithTag(std::string_view tag, bool includeInactive = false) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag, bool includeInactive = false) const;
    std::vector<SceneObject*> FindAllByName(std::string_view name, bool includeInactive = true) const;
    /// Names from the root joined with '/' (inactive objects included).
    SceneObject* FindPath(std::string_view path) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (auto& r : roots_)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& r : roots_) r->GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    /// Visits every object depth first (inactive ones included).
    void ForEachObject(const std::function<void(SceneObject&)>& fn) const;

    // Layers: 32 named layers from the project file.
    int LayerByName(std::string_view name) const;
    const std::string& LayerName(int layer) const;
    void SetLayerName(int layer, std::string name);
    /// A mask of the named layers; unknown names are left out.
    uint32_t LayerMaskOf(std::initializer_list<std::string_view> names) const;

    // Scenes
    SceneLibrary& Scenes() { return *scenes_; }
    /// Asks for a scene to replace the current one at the end of this frame.
    /// An unknown name is logged as an error and the current scene runs on.
    void LoadScene(std::string_view name);
    void LoadScene(int sceneListIndex);
    /// Loads now (between frames: the runner, tests, automation). False with a
    /// message when the scene does not exist or its file is refused.
    bool LoadSceneNow(std::string_view name, std::string* error = nullptr);
    const std::string& ActiveSceneName() const { return activeScene_; }
    /// The "settings" object of the running scene's file (navigation, lighting, ...).
    const nlohmann::json& SceneSettings() const;
    int ActiveSceneIndex() const;
    bool SceneLoadPending() const { return pendingScene_.has_value(); }

    // The frame
    /// Runs one whole frame; `realDt` is the real time since the last frame
    /// (the headless runner passes its fixed frame time).
    void Frame(double realDt);
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    /// Stops game time from advancing (window hidden) without touching the time scale.
    void SetSuspended(bool s) { suspended_ = s; }
    bool Suspended() const { return suspended_; }

    /// Called by the overlay pass of a drawing system with its overlay.
    void RunOverlayPass(Overlay& overlay);

    // Internal: used by SceneObject / Component / loader.
    void Awaken(SceneObject& root);
    void OnObjectActiveChanged(SceneObject& object, bool active);
    void OnComponentLiveChanged(Component& c, bool live);
    void AttachRoot(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> DetachRoot(SceneObject* object);
    void NotifyComponentAdded(Component& c);

private:
    void RunStarts();
    void RegisterTicks(Component& c);
    void ProcessDestroys();
    void DestroyNow(SceneObject* object);
    void TearDown(SceneObject& object);
    void DestroyComponentNow(Component* c);
    void UnloadScene();
    bool DoLoadScene(const std::string& name, std::string* error);
    template <class Fn>
    void Tick(std::vector<Component*>& list, uint8_t flag, Fn fn);
    void CompactTickLists();

    EngineConfig config_;
    Time time_;
    Random random_;
    Scheduler scheduler_;
    TypeRegistry types_;
    PreferenceStore* prefs_ = nullptr;
    std::unique_ptr<PreferenceStore> ownPrefs_;
    std::unique_ptr<SceneLibrary> scenes_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<std::unique_ptr<SceneObject>> roots_;

    std::vector<Component*> updateList_, fixedList_, lateList_, overlayList_;
    std::vector<Component*> startQueue_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    bool tickListsDirty_ = false;

    std::string layerNames_[32];
    std::string activeScene_;
    std::optional<std::string> pendingScene_;
    double fixedAccumulator_ = 0.0;
    bool quitRequested_ = false;
    bool suspended_ = false;
};

}  // namespace hh
