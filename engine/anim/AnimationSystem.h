#pragma once
// Advances every active Animator once per frame, after the late tick, by game
// time (a time scale of 0 stops them) or by real time for those that ask, and
// holds the engine's cache of controller files.
#include <vector>

#include "engine/anim/ControllerLibrary.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Ref.h"

namespace hh {

class Animator;

class AnimationSystem : public EngineSystem {
public:
    void Animate(Engine& engine, float dt, float unscaledDt) override;
    void SceneLoaded(Engine& engine) override;

    /// Animators add themselves when enabled; the list drops them once they
    /// are disabled or destroyed.
    void Add(Animator& animator);
    size_t AnimatorCount() const { return animators_.size(); }

    ControllerLibrary& Controllers() { return controllers_; }

private:
    void AddExisting(Engine& engine);

    std::vector<Ref<Animator>> animators_;
    ControllerLibrary controllers_;
    bool lookedForExisting_ = false;
};

}  // namespace hh
