#pragma once
// An animation state machine on a scene object: named parameters drive
// transitions between states that play keyframed clips of the object and its
// descendants. The AnimationSystem advances every active Animator once per
// frame by game time, after the late tick, so a parameter set in a frame's
// tick takes effect in that frame's animation.
//
// Scene data (component "Animator"):
//   "controller": "door"        a controller file, animations/door.json in the
//                               content folder; or an inline controller object
//                               in the same format (AnimatorController.h,
//                               docs/animation.md); null for none. A controller
//                               that does not load refuses the scene.
//   "speed": 1.0                multiplies the frame time; >= 0
//   "unscaledTime": false       true: advance by real time, so a time scale of 0
//                               does not stop it (menus shown while paused)
//
// Setting the controller (scene data, a copy, automation) restarts the machine
// in the default state with the parameters at their defaults. The objects the
// clips name are looked up, and their rest poses taken, on the first
// animation step after that; a missing object is warned about once and left
// alone. Only the channels some clip of the controller animates are written.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/ControllerAsset.h"
#include "engine/anim/LocalPose.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class Animator : public Component {
public:
    float speed = 1.0f;         // multiplies the frame time; >= 0
    bool unscaledTime = false;  // advance by real time instead of game time

    static void Register(TypeBuilder<Animator>& t);

    // Parameters. Using a name the controller does not define, or as another
    // type, does nothing (getters return false / 0) and logs one warning per
    // name for this Animator.
    void SetBool(const std::string& name, bool value);
    /// A trigger reads true while it is set.
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    /// Sets a trigger; it stays set until a transition it conditions fires
    /// (which consumes it) or ResetTrigger.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool HasParameter(const std::string& name) const;

    /// The state playing, or being crossfaded into during a transition; "" without a controller.
    const std::string& CurrentStateName() const;
    /// Of the current state: 0 at its start, 1 after one cycle, 2.5 halfway
    /// through the third (it keeps counting on clamped clips too).
    float NormalizedTime() const;
    /// True while a crossfade (a transition with a duration) is under way.
    bool IsInTransition() const;

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller_.get(); }
    /// Looks up the animated objects and their rest poses again (after the
    /// hierarchy below the Animator changed).
    void Rebind();

    /// One animation step of `dt` seconds (the AnimationSystem passes game or
    /// real time as `unscaledTime` asks): advance, take at most one transition,
    /// write the pose. With dt 0 nothing moves.
    void Step(float dt);

    void OnEnable() override;

private:
    friend class AnimationSystem;

    struct Playhead {
        int state = -1;
        double time = 0.0;      // normalized
        double previous = 0.0;  // normalized, before the last advance
    };
    struct Value {  // the member of the parameter's type is used (bool for triggers)
        bool b = false;
        float f = 0.0f;
        int i = 0;
    };

    ControllerAsset GetAsset() const { return asset_; }
    void SetAsset(const ControllerAsset& a);

    int Param(const std::string& name, ParameterType type, bool anyBoolLike) const;
    void Warn(const std::string& name, const std::string& what) const;
    void Bind();
    void Advance(Playhead& p, double dt) const;
    void EvaluateTransitions();
    bool Holds(const TransitionDef& t) const;
    void Fire(const TransitionDef& t);
    void SampleState(const Playhead& p, std::vector<LocalPose>& out, std::vector<LocalPose>& scratch) const;
    void SampleOutput(std::vector<LocalPose>& out);
    void Write(const std::vector<LocalPose>& pose);
    /// Blend position of a 1D blend state: first and second motion, weight of the second.
    void BlendWeights(const StateDef& s, size_t& a, size_t& b, float& w) const;

    ControllerAsset asset_;
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    mutable std::set<std::string> warned_;

    Playhead current_;
    Playhead source_;  // the state faded out of, while it still plays
    bool fading_ = false;
    bool sourceFrozen_ = false;  // the fade starts from frozen_ (an interrupted fade)
    double fadeElapsed_ = 0.0, fadeDuration_ = 0.0;

    bool bound_ = false;
    bool written_ = false;
    std::vector<Ref<SceneObject>> targets_;
    std::vector<LocalPose> rest_;
    std::vector<LocalPose> pose_, sourcePose_, scratch_, frozen_;

    bool listed_ = false;  // in the AnimationSystem's list
};

}  // namespace hh
