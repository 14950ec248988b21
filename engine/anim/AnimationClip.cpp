/*
 * Turns keyframes into local poses. Sample maps a time into the clip, starts from the rest pose
 * and lets each track overwrite the channels it has keys for; SampleKeys finds the two keys around
 * the time and Interpolate mixes them. Sampling keeps nothing between calls, so one clip can serve
 * several animators.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace hh {

namespace {

// At u = 0.25 Smooth gives 0.0625 × 2.5 = 0.156, a slow start; 0 and 1 stay put.
float Shape(float u, Ease ease) {
    return ease == Ease::Smooth ? u * u * (3.0f - 2.0f * u) : u;
}

Vec3 Interpolate(const Vec3& a, const Vec3& b, float u) {
    return glm::mix(a, b, u);
}
Quat Interpolate(const Quat& a, const Quat& b, float u) {
    return glm::normalize(glm::slerp(a, b, u));
}

// Needs at least one key, in rising time order.
template <class V>
V SampleKeys(const std::vector<Keyframe<V>>& keys, float t, float length, bool loop, Ease ease) {
    const Keyframe<V>& first = keys.front();
    const Keyframe<V>& last = keys.back();
    if (keys.size() == 1) return first.value;
    if (t >= first.time && t <= last.time) {
        auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float v, const Keyframe<V>& k) { return v < k.time; });
        // Only a time equal to the last key's gets here. As t is not before the first key, next -
        // 1 is a valid key.
        if (next == keys.end()) return last.value;
        auto prev = next - 1;
        float span = next->time - prev->time;
        float u = span > 0.0f ? (t - prev->time) / span : 1.0f;
        return Interpolate(prev->value, next->value, Shape(u, ease));
    }
    if (!loop) return t < first.time ? first.value : last.value;
    // Looping outside the keys: the stretch from the last key round to the first.
    float span = first.time + length - last.time;
    if (span <= 0.0f) return t < first.time ? first.value : last.value;
    // With keys at 0.2 and 0.8 in a 1 s clip the stretch is 0.4 s; t = 0.1 lies 0.1 + 1 - 0.8 =
    // 0.3 into it, so u = 0.75.
    float since = t > last.time ? t - last.time : t + length - last.time;
    return Interpolate(last.value, first.value, Shape(std::clamp(since / span, 0.0f, 1.0f), ease));
}

}  // namespace

uint8_t ClipTrack::Channels() const {
    return static_cast<uint8_t>((position.empty() ? 0 : kChannelPosition) |
                                (rotation.empty() ? 0 : kChannelRotation) |
                                (scale.empty() ? 0 : kChannelScale));
}

void AnimationClip::Sample(double time, bool loopTime, std::span<const LocalPose> rest,
                           std::span<LocalPose> out) const {
    float t;
    if (loopTime && length > 0.0f) {
        double wrapped = std::fmod(time, static_cast<double>(length));
        // fmod keeps the sign: -0.25 in a 1 s clip becomes 0.75 here. Wrapping in double keeps
        // long play times precise.
        if (wrapped < 0.0) wrapped += length;
        t = static_cast<float>(wrapped);
    } else {
        t = static_cast<float>(std::clamp(time, 0.0, static_cast<double>(length)));
    }
    std::copy(rest.begin(), rest.end(), out.begin());
    for (const ClipTrack& track : tracks) {
        if (track.target < 0 || static_cast<size_t>(track.target) >= out.size()) continue;
        LocalPose& pose = out[static_cast<size_t>(track.target)];
        const LocalPose& base = rest[static_cast<size_t>(track.target)];
        if (!track.position.empty()) {
            Vec3 v = SampleKeys(track.position, t, length, loopTime, track.ease);
            pose.position = additive ? base.position + v : v;
        }
        if (!track.rotation.empty()) {
            Quat q = SampleKeys(track.rotation, t, length, loopTime, track.ease);
            pose.rotation = additive ? glm::normalize(base.rotation * q) : q;
        }
        if (!track.scale.empty()) {
            Vec3 v = SampleKeys(track.scale, t, length, loopTime, track.ease);
            pose.scale = additive ? base.scale * v : v;
        }
    }
}

}  // namespace hh
