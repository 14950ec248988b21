#pragma once
// Components: what scene objects are made of. Behaviours (the game's classes)
// and the engine's own parts (colliders, widgets, animators) are components.
// Lifecycle, in the order the engine calls it:
//   OnCreate   once, when the object is first active in the hierarchy (after
//              the scene's fields are set, before any OnEnable of the scene)
//   OnEnable   each time it becomes enabled and active
//   OnStart    once, before its first physics or frame tick
//   OnFixedUpdate  every physics tick (fixed 0.02 s of game time)
//   OnUpdate   every frame
//   OnLateUpdate   every frame, after all frame ticks and sequences
//   OnDisable  each time it stops being enabled and active
//   OnDestroy  once, when it or its object is destroyed
// Ticking is opt-in (SetTicks): a component without ticks costs nothing per frame.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Sequence.h"

namespace hh {

class Engine;
class SceneObject;
class Collider;
class Overlay;
struct TypeInfo;

enum TickFlags : uint8_t {
    kTickNone = 0,
    kTickUpdate = 1,
    kTickFixed = 2,
    kTickLate = 4,
    kTickOverlay = 8,
};

class Component : public Lived {
public:
    Component() = default;
    ~Component() override;

    SceneObject& Object() const { return *object_; }
    Engine& GetEngine() const;
    const TypeInfo* Type() const { return type_; }
    const std::string& TypeName() const;

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    uint8_t Ticks() const { return ticks_; }

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnFixedUpdate() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnOverlay(Overlay&) {}
    virtual void OnDestroy() {}
    /// A collider entered or left a trigger volume on this object, or this
    /// object's collider entered or left another's trigger volume.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

    /// Calls `fn` after `delay` game seconds (then every `period` s if > 0);
    /// ends with this component or its object's deactivation.
    Scheduler::CallId Invoke(double delay, std::function<void()> fn, double period = 0.0);
    void CancelInvokes();
    /// Stops every running sequence of this component.
    void StopAllSequences();

protected:
    void SetTicks(uint8_t ticks) { ticks_ = ticks; }

private:
    void Die() { Kill(); }
    friend class SceneObject;
    friend class Engine;
    friend class TypeRegistry;
    friend class SceneBuilder;
    friend class Scheduler;
    friend struct Sequence::promise_type;

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint8_t ticks_ = kTickNone;
    bool enabled_ = true;
    bool created_ = false;   // OnCreate has run
    bool started_ = false;   // OnStart has run
    bool live_ = false;      // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    bool registered_ = false;  // in the engine's tick lists
    // Counts kept by the scheduler, so that stopping a component that has no
    // sequences or calls (nearly all of them) costs nothing.
    int runningSequences_ = 0;
    int pendingCalls_ = 0;
};

}  // namespace hh
