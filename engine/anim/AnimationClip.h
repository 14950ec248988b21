#pragma once
// A keyframed clip: the local position, rotation and scale of objects named by
// their path below the animating object, sampled with linear interpolation
// (rotations slerped). The clip's JSON form is described in
// AnimatorController.h and docs/animation.md.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/LocalPose.h"

namespace hh {

/// How a value moves between two keys: at constant rate, or easing out of
/// the first and into the second (smoothstep), which gives every key zero speed.
enum class Ease : uint8_t { Linear, Smooth };

/// Which parts of a pose a track (or a whole controller) drives.
enum PoseChannel : uint8_t {
    kChannelPosition = 1,
    kChannelRotation = 2,
    kChannelScale = 4,
};

template <class V>
struct Keyframe {
    float time = 0.0f;  // seconds from the clip's start, strictly increasing in a track
    V value{};
};

/// The keys of one object in one clip. Every channel is optional; a channel
/// without keys leaves the object's rest value for it.
struct ClipTrack {
    int target = -1;  // index into the controller's target paths
    Ease ease = Ease::Linear;
    std::vector<Keyframe<Vec3>> position;
    std::vector<Keyframe<Quat>> rotation;
    std::vector<Keyframe<Vec3>> scale;

    uint8_t Channels() const;
};

class AnimationClip {
public:
    std::string name;
    /// Seconds; at least the last key's time. A clip of single keys (a pose)
    /// has length 0 and counts as one second for normalized time.
    float length = 0.0f;
    bool loop = false;  // the default for states that play it
    /// Keys are offsets from the rest pose: positions added, rotations applied
    /// after the rest rotation, scales multiplied.
    bool additive = false;
    std::vector<ClipTrack> tracks;

    /// Seconds one cycle takes for normalized time (never 0).
    float CycleSeconds() const { return length > 0.0f ? length : 1.0f; }

    /// The pose at `time` seconds, over `rest` (one entry per controller target)
    /// into `out` (same size). Looping wraps time and interpolates from the
    /// last key back to the first; otherwise time is clamped to the keys.
    void Sample(double time, bool loop, std::span<const LocalPose> rest, std::span<LocalPose> out) const;
};

}  // namespace hh
