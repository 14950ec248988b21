/*
 * Plays a controller's state machine on the component's own object and those below it. Each Step
 * advances the playheads, ends a finished fade, tries the transitions, then samples the clips into
 * a pose and writes it out. current_ is the state being played or faded to; during a fade the
 * other side is either source_, still running, or frozen_, a fixed pose. Playhead times count
 * cycles, not seconds. Parameter values and poses are indexed in the controller's order, so a new
 * controller resets or rebuilds them.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace hh {

void Animator::Register(TypeBuilder<Animator>& t) {
    t.Property<ControllerAsset>(
         "controller", [](const Animator& a) { return a.GetAsset(); },
         [](Animator& a, const ControllerAsset& v) { a.SetAsset(v); })
        .Field("speed", &Animator::speed)
        .Field("unscaledTime", &Animator::unscaledTime)
        .Method("SetBool", &Animator::SetBool)
        .Method("SetFloat", &Animator::SetFloat)
        .Method("SetInteger", &Animator::SetInteger)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .Method("Rebind", &Animator::Rebind);
}

void Animator::OnEnable() {
    // Still listed when disabled and enabled again between two frames. With no system yet,
    // AnimationSystem::AddExisting picks it up later.
    if (listed_) return;
    if (AnimationSystem* sys = GetEngine().GetSystem<AnimationSystem>()) sys->Add(*this);
}

// ---- controller ----

void Animator::SetAsset(const ControllerAsset& a) {
    auto c = a.controller;
    SetController(std::move(c));
    // SetController has put the controller's name into asset_.source, so the asset's own source is
    // restored after it.
    asset_ = a;
}

// Starts afresh: parameters at their defaults, the default state at time 0, no fade. Objects are
// looked up at the next Step, and clearing written_ makes that Step write a pose even if time
// stands still.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    asset_.controller = controller_;
    asset_.source = controller_ ? Json(controller_->Name()) : Json(nullptr);
    values_.clear();
    warned_.clear();
    if (controller_) {
        for (const ParameterDef& p : controller_->Parameters()) {
            Value v{};
            switch (p.type) {
                case ParameterType::Bool:
                    v.b = p.defaultBool;
                    break;
                case ParameterType::Trigger:
                    v.b = false;
                    break;
                case ParameterType::Float:
                    v.f = p.defaultFloat;
                    break;
                case ParameterType::Int:
                    v.i = p.defaultInt;
                    break;
            }
            values_.push_back(v);
        }
    }
    current_ = Playhead{controller_ ? controller_->DefaultState() : -1, 0.0, 0.0};
    fading_ = false;
    sourceFrozen_ = false;
    bound_ = false;
    written_ = false;
}

// Keeps the parameters and playheads; the next Step looks the objects up again and takes their
// present transforms as the rest pose.
void Animator::Rebind() {
    bound_ = false;
    written_ = false;
}

// The arrays get one entry per path, found or not, so that indexes agree with the tracks' targets.
// A missing object leaves an empty Ref, which Write skips.
void Animator::Bind() {
    const auto& paths = controller_->TargetPaths();
    targets_.assign(paths.size(), Ref<SceneObject>());
    rest_.assign(paths.size(), LocalPose{});
    for (size_t i = 0; i < paths.size(); ++i) {
        SceneObject* o = paths[i].empty() ? &Object() : Object().FindChild(paths[i]);
        if (!o) {
            Warn("path:" + paths[i], "no object \"" + paths[i] + "\" below it to animate");
            continue;
        }
        targets_[i] = o;
        rest_[i] = LocalPose{o->LocalPosition(), o->LocalRotation(), o->LocalScale()};
    }
    pose_.assign(paths.size(), LocalPose{});
    sourcePose_ = scratch_ = frozen_ = pose_;
    bound_ = true;
}

// ---- parameters ----

void Animator::Warn(const std::string& key, const std::string& what) const {
    // Each key is logged once per controller, so a wrong name used every frame does not flood the
    // log.
    if (!warned_.insert(key).second) return;
    std::string who = "Animator on \"" + Object().Path() + "\"";
    if (controller_) who += " (controller \"" + controller_->Name() + "\")";
    Log::Warn(who + ": " + what);
}

// Returns the index into values_, or -1 after a warning, so the accessors touch only the member
// that fits the parameter's type. boolOrTrigger lets GetBool read a trigger too; SetBool does not
// accept one.
int Animator::Param(const std::string& name, ParameterType type, bool boolOrTrigger) const {
    int i = controller_ ? controller_->FindParameter(name) : -1;
    if (i < 0) {
        Warn(name, "no parameter \"" + name + "\"; ignored");
        return -1;
    }
    ParameterType actual = controller_->Parameters()[static_cast<size_t>(i)].type;
    bool ok = actual == type || (boolOrTrigger && actual == ParameterType::Trigger);
    if (!ok) {
        Warn(name, "parameter \"" + name + "\" is a " + ParameterTypeName(actual) + ", not a " +
                       ParameterTypeName(type) + "; ignored");
        return -1;
    }
    return i;
}

bool Animator::HasParameter(const std::string& name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (int i = Param(name, ParameterType::Bool, false); i >= 0) values_[static_cast<size_t>(i)].b = value;
}

bool Animator::GetBool(const std::string& name) const {
    int i = Param(name, ParameterType::Bool, true);
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}

void Animator::SetFloat(const std::string& name, float value) {
    int i = Param(name, ParameterType::Float, false);
    if (i < 0) return;
    // An infinite speed parameter would carry the playhead to infinity, and no later step could
    // bring it back.
    if (!std::isfinite(value)) {
        Warn("nan:" + name,
             "parameter \"" + name + "\" cannot be set to a value that is not a finite number");
        return;
    }
    values_[static_cast<size_t>(i)].f = value;
}

float Animator::GetFloat(const std::string& name) const {
    int i = Param(name, ParameterType::Float, false);
    return i >= 0 ? values_[static_cast<size_t>(i)].f : 0.0f;
}

void Animator::SetInteger(const std::string& name, int value) {
    if (int i = Param(name, ParameterType::Int, false); i >= 0) values_[static_cast<size_t>(i)].i = value;
}

int Animator::GetInteger(const std::string& name) const {
    int i = Param(name, ParameterType::Int, false);
    return i >= 0 ? values_[static_cast<size_t>(i)].i : 0;
}

void Animator::SetTrigger(const std::string& name) {
    if (int i = Param(name, ParameterType::Trigger, false); i >= 0) values_[static_cast<size_t>(i)].b = true;
}

void Animator::ResetTrigger(const std::string& name) {
    if (int i = Param(name, ParameterType::Trigger, false); i >= 0) values_[static_cast<size_t>(i)].b = false;
}

// ---- state ----

const std::string& Animator::CurrentStateName() const {
    // A reference is returned, so the empty name has to outlive the call. During a fade the name
    // is that of the state being entered.
    static const std::string kNone;
    if (!controller_ || current_.state < 0) return kNone;
    return controller_->States()[static_cast<size_t>(current_.state)].name;
}

float Animator::NormalizedTime() const {
    // Not wrapped: 2.25 is a quarter into the third cycle.
    return static_cast<float>(current_.time);
}

bool Animator::IsInTransition() const {
    return fading_;
}

// ---- stepping ----

void Animator::BlendWeights(const StateDef& s, size_t& a, size_t& b, float& w) const {
    // Picks two neighbouring motions and b's share w; at or beyond the end thresholds a and b are
    // the same. Thresholds must rise. With 0, 2 and 6 and a value of 3, a = 1, b = 2 and w = (3 -
    // 2) / (6 - 2) = 0.25.
    const auto& m = s.motions;
    float v = values_[static_cast<size_t>(s.blendParameter)].f;
    size_t n = m.size();
    a = b = 0;
    w = 0.0f;
    if (n == 1 || v <= m.front().threshold) return;
    if (v >= m.back().threshold) {
        a = b = n - 1;
        return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        if (v < m[i + 1].threshold) {
            a = i;
            b = i + 1;
            w = (v - m[i].threshold) / (m[i + 1].threshold - m[i].threshold);
            return;
        }
    }
}

void Animator::Advance(Playhead& p, double dt) const {
    const StateDef& s = controller_->States()[static_cast<size_t>(p.state)];
    const auto& clips = controller_->Clips();
    double rate = s.speed;
    // A negative parameter stops the state rather than running it backwards.
    if (s.speedParameter >= 0) rate *= std::max(0.0f, values_[static_cast<size_t>(s.speedParameter)].f);
    double cyclesPerSecond;
    if (s.clip >= 0) {
        cyclesPerSecond = 1.0 / clips[static_cast<size_t>(s.clip)].CycleSeconds();
    } else {
        size_t a, b;
        float w;
        BlendWeights(s, a, b, w);
        // Blending the clips' rates (not their lengths) keeps a blended stride
        // closer to the speed between the thresholds.
        double ra = 1.0 / clips[static_cast<size_t>(s.motions[a].clip)].CycleSeconds();
        double rb = 1.0 / clips[static_cast<size_t>(s.motions[b].clip)].CycleSeconds();
        // Clips of 1 s and 0.5 s at w = 0.5 run at 1.5 cycles per second; averaging their lengths
        // would give 1.33.
        cyclesPerSecond = ra + (rb - ra) * w;
        if (s.matchSpeed) {
            // Beyond the ends the end clip alone would slide; pace it to the value instead.
            float v = values_[static_cast<size_t>(s.blendParameter)].f;
            float lo = s.motions.front().threshold, hi = s.motions.back().threshold;
            // With end thresholds 2 and 6, a value of 1 halves the rate and 9 makes it 1.5 times.
            // The tests against 0 keep the divisions valid.
            if (v < lo && lo > 0.0f)
                rate *= std::max(0.0f, v) / lo;
            else if (v > hi && hi > 0.0f)
                rate *= std::min(v / hi, 4.0f);
        }
    }
    // Holds compares the two times to see whether this step passed an exit time.
    p.previous = p.time;
    p.time += dt * rate * cyclesPerSecond;
}

bool Animator::Holds(const TransitionDef& t) const {
    if (t.hasExitTime) {
        const StateDef& s = controller_->States()[static_cast<size_t>(current_.state)];
        double e = t.exitTime;
        // Without a loop, or from 1 up, the exit time stays reached once passed. Otherwise it
        // counts only in the step that crosses it: for 0.75, going from 1.7 to 1.8 takes the floor
        // from 0 to 1, while 1.8 to 1.9 leaves it at 1.
        bool reached = (!s.loop || e >= 1.0)
                           ? current_.time >= e
                           : std::floor(current_.time - e) > std::floor(current_.previous - e);
        if (!reached) return false;
    }
    for (const TransitionCondition& c : t.conditions) {
        const Value& v = values_[static_cast<size_t>(c.parameter)];
        ParameterType type = controller_->Parameters()[static_cast<size_t>(c.parameter)].type;
        bool ok = false;
        switch (c.op) {
            case ConditionOp::IsTrue:
                ok = v.b;
                break;
            case ConditionOp::IsFalse:
                ok = !v.b;
                break;
            case ConditionOp::TriggerSet:
                ok = v.b;
                break;
            case ConditionOp::Greater:
                ok = type == ParameterType::Float ? v.f > c.floatValue : v.i > c.intValue;
                break;
            case ConditionOp::Less:
                ok = type == ParameterType::Float ? v.f < c.floatValue : v.i < c.intValue;
                break;
            case ConditionOp::Equals:
                ok = v.i == c.intValue;
                break;
            case ConditionOp::NotEquals:
                ok = v.i != c.intValue;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Fire(const TransitionDef& t) {
    // Uses up only the triggers this transition tested; others stay set.
    for (const TransitionCondition& c : t.conditions)
        if (c.op == ConditionOp::TriggerSet) values_[static_cast<size_t>(c.parameter)].b = false;
    double start = t.startAt;
    if (t.mirrorStart) {
        const StateDef& s = controller_->States()[static_cast<size_t>(current_.state)];
        // A state left at 0.3 starts the next at 0.7, so a half-open door can turn round where it
        // is. A state without a loop that ran past 1 starts it at 0.
        double at = s.loop ? current_.time - std::floor(current_.time) : std::clamp(current_.time, 0.0, 1.0);
        start = 1.0 - at;
    }
    Playhead next{t.to, start, start};
    if (t.duration <= 0.0f) {
        fading_ = false;
    } else {
        if (fading_) {
            // Interrupted fade: start the new one from the pose shown right now.
            SampleOutput(pose_);
            // The pose was sampled into pose_ because SampleOutput may itself be reading frozen_.
            // current_ must still be the old state up to here.
            frozen_.swap(pose_);
            sourceFrozen_ = true;
        } else {
            source_ = current_;
            sourceFrozen_ = false;
        }
        fading_ = true;
        fadeElapsed_ = 0.0;
        fadeDuration_ = t.duration;
    }
    current_ = next;
}

// At most one transition fires per step. Any-state ones go first, and within each list the first
// that holds wins.
void Animator::EvaluateTransitions() {
    const auto& all = controller_->Transitions();
    for (int i : controller_->AnyStateTransitions()) {
        const TransitionDef& t = all[static_cast<size_t>(i)];
        // Otherwise a condition that stays true would restart the state at each step.
        if (t.to == current_.state && !t.toSelf) continue;
        if (Holds(t)) return Fire(t);
    }
    for (int i : controller_->States()[static_cast<size_t>(current_.state)].transitions) {
        const TransitionDef& t = all[static_cast<size_t>(i)];
        if (Holds(t)) return Fire(t);
    }
}

// out and scratch must be different vectors, as scratch takes the second clip. Both clips are read
// at the same share of their length: at 0.5 a 1 s clip is at 0.5 s and a 0.6 s one at 0.3 s, which
// keeps their strides in step.
void Animator::SampleState(const Playhead& p, std::vector<LocalPose>& out,
                           std::vector<LocalPose>& scratch) const {
    const StateDef& s = controller_->States()[static_cast<size_t>(p.state)];
    const auto& clips = controller_->Clips();
    if (s.clip >= 0) {
        const AnimationClip& c = clips[static_cast<size_t>(s.clip)];
        c.Sample(p.time * c.length, s.loop, rest_, out);
        return;
    }
    size_t a, b;
    float w;
    BlendWeights(s, a, b, w);
    const AnimationClip& ca = clips[static_cast<size_t>(s.motions[a].clip)];
    ca.Sample(p.time * ca.length, s.loop, rest_, out);
    if (b == a || w <= 0.0f) return;
    const AnimationClip& cb = clips[static_cast<size_t>(s.motions[b].clip)];
    cb.Sample(p.time * cb.length, s.loop, rest_, scratch);
    for (size_t i = 0; i < out.size(); ++i) out[i] = LocalPose::Blend(out[i], scratch[i], w);
}

void Animator::SampleOutput(std::vector<LocalPose>& out) {
    SampleState(current_, out, scratch_);
    if (!fading_) return;
    const std::vector<LocalPose>* from = &frozen_;
    if (!sourceFrozen_) {
        SampleState(source_, sourcePose_, scratch_);
        from = &sourcePose_;
    }
    // 0.1 s into a 0.4 s fade the new state has weight 0.25.
    float w =
        fadeDuration_ > 0.0 ? static_cast<float>(std::clamp(fadeElapsed_ / fadeDuration_, 0.0, 1.0)) : 1.0f;
    for (size_t i = 0; i < out.size(); ++i) out[i] = LocalPose::Blend((*from)[i], out[i], w);
}

void Animator::Write(const std::vector<LocalPose>& pose) {
    // Only channels the controller drives are written, which leaves the others free for other
    // code.
    const auto& channels = controller_->TargetChannels();
    for (size_t i = 0; i < targets_.size(); ++i) {
        SceneObject* o = targets_[i].Get();
        if (!o) continue;
        uint8_t ch = channels[i];
        // Unchanged values are not written, so a resting door does not move its collider.
        if ((ch & kChannelPosition) && o->LocalPosition() != pose[i].position)
            o->SetLocalPosition(pose[i].position);
        if ((ch & kChannelRotation) && o->LocalRotation() != pose[i].rotation)
            o->SetLocalRotation(pose[i].rotation);
        if ((ch & kChannelScale) && o->LocalScale() != pose[i].scale) o->SetLocalScale(pose[i].scale);
    }
}

void Animator::Step(float dt) {
    if (!controller_ || current_.state < 0) return;
    if (!bound_) Bind();
    double d = static_cast<double>(dt) * std::max(0.0f, speed);
    if (d > 0.0) {
        if (fading_) {
            fadeElapsed_ += d;
            if (!sourceFrozen_) Advance(source_, d);
        }
        Advance(current_, d);
        // Ended before the transitions are tried, so that one firing now fades from the running
        // state and not from a frozen pose.
        if (fading_ && fadeElapsed_ >= fadeDuration_) fading_ = false;
        EvaluateTransitions();
    } else if (written_) {
        // Time stands still and the pose is already out; parameters set meanwhile can cause a
        // transition once time moves.
        return;
    }
    // A fade that began in this step has elapsed 0, so this frame still shows the old pose.
    SampleOutput(pose_);
    Write(pose_);
    written_ = true;
}

}  // namespace hh
