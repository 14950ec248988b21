/*
 * Keeps the list of animators and steps the active ones once a frame. Add uses the animator's
 * listed_ flag to prevent doubles. Animate drops destroyed or disabled entries as it goes, closing
 * the gaps in place.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace hh {

void AnimationSystem::Add(Animator& animator) {
    if (animator.listed_) return;
    animator.listed_ = true;
    animators_.emplace_back(&animator);
}

void AnimationSystem::AddExisting(Engine& engine) {
    // Animators enabled before this system was added could not find it.
    for (Animator* a : engine.FindComponents<Animator>()) Add(*a);
    lookedForExisting_ = true;
}

void AnimationSystem::SceneLoaded(Engine& engine) {
    AddExisting(engine);
}

void AnimationSystem::Animate(Engine& engine, float dt, float unscaledDt) {
    // Covers the case where no SceneLoaded came first.
    if (!lookedForExisting_) AddExisting(engine);
    size_t keep = 0;
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].Get();
        if (!a) continue;
        if (!a->IsActiveAndEnabled()) {
            // Clearing the flag lets OnEnable add it again.
            a->listed_ = false;
            continue;
        }
        animators_[keep++] = animators_[i];
        a->Step(a->unscaledTime ? unscaledDt : dt);
    }
    animators_.resize(keep);
}

}  // namespace hh
