#pragma once
// An animation state machine as data: parameters, clips, states, transitions
// and a default state. Immutable once parsed and shared by every Animator that
// uses it. docs/animation.md has the same format with a worked example.
//
// A controller lives in the content folder as animations/<name>.json (JSON with
// // and /* */ comments), or inline in an Animator's scene data (see
// Animator.h). Every key below is checked; an unknown key, a wrong type or a
// dangling name refuses the whole controller with the file, line and the
// state, clip or transition at fault.
//
// {
//   "parameters": {                       // name -> type, or {"type", "default"}
//     "OpenDoor":  "bool",                //   bool, float, int, trigger
//     "WalkSpeed": {"type": "float", "default": 0.0}
//   },
//   "clips": {
//     "Opening": {
//       "length": 0.8,                    // seconds; default: the last key's time
//       "loop": false,                    // default for states playing it; default false
//       "ease": "smooth",                 // "linear" (default) or "smooth" between keys
//       "additive": false,                // keys offset the rest pose; default false
//       "tracks": {                       // path below the Animator's object -> keys
//         "":     {"rotation": [[0, [0, 0, 0]], [0.8, [0, 95, 0]]]},
//         "Body/ArmL": {"position": [[0, [0, 1, 0]]], "scale": [[0, [1, 1, 1]]], "ease": "linear"}
//       }
//     }
//   },
//   "states": {
//     "Opening":    {"clip": "Opening", "speed": 1.0, "loop": false},
//     "Locomotion": {"blend": {"parameter": "WalkSpeed", "matchSpeed": true,
//                              "motions": [{"clip": "Walk", "threshold": 2.0},
//                                          {"clip": "Run",  "threshold": 5.0}]},
//                    "speedParameter": "SomeFloat"}
//   },
//   "defaultState": "Closed",
//   "transitions": [                      // checked in this order, any-state ones first
//     {"from": "Closed", "to": "Opening", "conditions": [{"parameter": "OpenDoor", "is": true}]},
//     {"from": "*", "to": "Dizzy", "duration": 0.2, "conditions": [{"parameter": "Dizzy", "is": true}]},
//     {"from": "Opening", "to": "Open", "exitTime": 1.0},
//     {"from": "Closing", "to": "Opening", "startAt": "mirror", "conditions": [...]}
//   ]
// }
//
// Keys: [time in seconds, value]; positions and scales [x, y, z]; rotations
// Euler degrees [x, y, z] (applied z, x, then y, as scene files write them) or a
// quaternion [x, y, z, w]. Track paths: "" or "." is the Animator's own object,
// "Body/ArmL" a descendant; ".." is refused.
// States: exactly one of "clip" (a clip's name) or "blend" (a 1D blend: weights
// by the float parameter between neighbouring thresholds, which must rise;
// beyond the ends the end clip alone; the clips share one normalized time,
// advanced at their playback rates (cycles per second) mixed by the weights;
// "matchSpeed" also scales the rate by value / threshold beyond the ends, so
// strides keep pace with the ground). "speed" >= 0 (default 1) multiplies the
// rate, and so does the float "speedParameter" if given (below 0 counts as 0).
// "loop" defaults to the (first) clip's.
// Transitions: "from" a state or "*" (any state; never to the state already
// playing unless "toSelf": true; no exit time). All conditions must hold:
//   bool     {"parameter": p, "is": true|false}
//   float    {"parameter": p, "greater": x} or {"parameter": p, "less": x}
//   int      {"parameter": p, "equals"|"notEquals"|"greater"|"less": n}
//   trigger  {"parameter": p}   (set; consumed when the transition fires)
// "duration": crossfade seconds (default 0: switch at once). "exitTime": the
// source state's normalized time from which the transition may fire (on a
// looping state below 1: each time a cycle passes it). "startAt": the target's
// normalized start time, 0..1 (default 0), or "mirror" = 1 - the source's,
// which continues a reversed clip from the pose the source had reached.
// A transition needs at least one condition or an exit time.
//
// Each animation step advances the playing state(s), then checks transitions
// (any-state ones first, then the current state's, in the order written) and
// takes the first that holds: at most one per step. During a crossfade the
// any-state transitions and the target state's own may interrupt it; the new
// fade then starts from the pose shown at that moment.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"

namespace hh {

class JsonDoc;

enum class ParameterType : uint8_t { Bool, Float, Int, Trigger };

const char* ParameterTypeName(ParameterType type);

struct ParameterDef {
    std::string name;
    ParameterType type = ParameterType::Bool;
    bool defaultBool = false;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
};

enum class ConditionOp : uint8_t { IsTrue, IsFalse, Greater, Less, Equals, NotEquals, TriggerSet };

struct TransitionCondition {
    int parameter = -1;
    ConditionOp op = ConditionOp::IsTrue;
    float floatValue = 0.0f;
    int intValue = 0;
};

struct TransitionDef {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = -1;
    std::vector<TransitionCondition> conditions;
    float duration = 0.0f;  // seconds of crossfade
    bool hasExitTime = false;
    float exitTime = 0.0f;  // normalized time of the source state
    bool mirrorStart = false;
    float startAt = 0.0f;  // normalized start time of the target
    bool toSelf = false;   // any-state only
};

struct BlendMotion {
    int clip = -1;
    float threshold = 0.0f;
};

struct StateDef {
    std::string name;
    int clip = -1;                     // a single clip, or -1 for a blend
    int blendParameter = -1;           // float parameter of the 1D blend
    std::vector<BlendMotion> motions;  // thresholds strictly rising
    bool matchSpeed = false;
    float speed = 1.0f;
    int speedParameter = -1;
    bool loop = false;
    std::vector<int> transitions;  // indices into AnimatorController::Transitions(), in order
};

class AnimatorController {
public:
    /// Parses a controller. `label` names it in messages (a file path or
    /// "inline controller"); with `doc` (the parsed file) messages carry the
    /// line. Null with `*error` set when refused.
    static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& root, std::string name,
                                                           std::string_view label, const JsonDoc* doc,
                                                           std::string* error);

    const std::string& Name() const { return name_; }
    const std::vector<ParameterDef>& Parameters() const { return parameters_; }
    const std::vector<AnimationClip>& Clips() const { return clips_; }
    const std::vector<StateDef>& States() const { return states_; }
    const std::vector<TransitionDef>& Transitions() const { return transitions_; }
    /// Indices of the any-state transitions, in order.
    const std::vector<int>& AnyStateTransitions() const { return anyTransitions_; }
    int DefaultState() const { return defaultState_; }
    /// Every object path the clips animate, and the channels each gets.
    const std::vector<std::string>& TargetPaths() const { return targetPaths_; }
    const std::vector<uint8_t>& TargetChannels() const { return targetChannels_; }

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;
    int FindClip(std::string_view name) const;

private:
    friend class ControllerParser;
    std::string name_;
    std::vector<ParameterDef> parameters_;
    std::vector<AnimationClip> clips_;
    std::vector<StateDef> states_;
    std::vector<TransitionDef> transitions_;
    std::vector<int> anyTransitions_;
    int defaultState_ = 0;
    std::vector<std::string> targetPaths_;
    std::vector<uint8_t> targetChannels_;
};

}  // namespace hh
