#pragma once
// A subsystem plugged into the engine's frame (physics, navigation, input,
// animation, audio, drawing). The core calls these hooks at fixed points of
// the frame; a system may ignore any of them.
namespace hh {

class Engine;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Start of the frame: poll input devices.
    virtual void BeginFrame(Engine&) {}
    /// One physics tick, after every behaviour's OnFixedUpdate (step the world,
    /// deliver trigger events). dt is the fixed step.
    virtual void FixedStep(Engine&, float /*dt*/) {}
    /// After the frame tick and the sequences, before the late tick.
    virtual void AfterUpdate(Engine&) {}
    /// After the late tick: advance animation and sound by the frame time.
    virtual void Animate(Engine&, float /*dt*/, float /*unscaledDt*/) {}
    /// Draw the 3D cameras, the interface and the overlay pass.
    virtual void Draw(Engine&) {}
    /// The current scene's objects are about to be destroyed.
    virtual void SceneUnloading(Engine&) {}
    /// A scene's objects exist, fields are set and OnCreate/OnEnable have run
    /// (e.g. bake the navigation mesh from the static colliders).
    virtual void SceneLoaded(Engine&) {}
};

}  // namespace hh
