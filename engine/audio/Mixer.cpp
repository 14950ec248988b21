/*
 * Plays clips for a table of sources and renders them as interleaved float samples. The game side
 * edits sources and moves their positions with Advance; Render, on the audio thread, copies that
 * state into views, matches the views to its own voices by key, and mixes the voices. The mutex
 * guards the source table and the listener, and the audio thread tries it without waiting, so a
 * busy lock costs one update and not a gap in the sound. Advance has to run each frame, since its
 * time stamps tell the audio thread how old the copied positions are.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace hh {

namespace {

constexpr std::uint32_t kIndexMask = 0xFFFFu;  // low 16 bits: slot index + 1; high 16: generation
constexpr int kChunkFrames = 256;              // mix scratch size; longer blocks are done in pieces
// A voice first seen this many seconds (or fewer) into its clip is started from its first sample
// and the difference kept as latency, so the attack of a sound started this frame is never cut.
constexpr double kFreshStartWindow = 0.1;
constexpr std::size_t kReservedVoices = 256;  // audio thread lists: no allocation in normal play

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// NaN and both infinities give 0, so a broken volume is silent and not loud.
float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// The shortest signed way round a loop, in [-length/2, length/2). With length 10, a difference of
// 9.5 becomes -0.5. The length must be above zero.
double WrapSigned(double value, double length) {
    double e = std::fmod(value + length * 0.5, length);
    if (e < 0.0) e += length;
    return e - length * 0.5;
}

}  // namespace

// Both stamps start equal, so the game does not count as standing still before the first Advance.
Mixer::Mixer(Clock clock_) : clock(std::move(clock_)) {
    views.reserve(kReservedVoices);
    voices.reserve(kReservedVoices);
    mix.resize(kChunkFrames * 2);
    stamp = movingStamp = Now();
}

Mixer::~Mixer() = default;

// Advance stamps and audio thread times are subtracted from each other, so both have to come from
// this one clock.
double Mixer::Now() const {
    return clock ? clock() : SteadySeconds();
}

// A stale id fails on the generation, even when its slot is in use again. Use the pointer at once
// and do not keep it: CreateSource can grow the table.
Mixer::Source* Mixer::Find(SourceId id) {
    const std::uint32_t slot = id.value & kIndexMask;
    if (slot == 0 || slot > sources.size()) return nullptr;
    Source& s = sources[slot - 1];
    return s.alive && s.generation == (id.value >> 16) ? &s : nullptr;
}

const Mixer::Source* Mixer::Find(SourceId id) const {
    return const_cast<Mixer*>(this)->Find(id);
}

// ---------------------------------------------------------------- sources

SourceId Mixer::CreateSource() {
    std::lock_guard lock(mutex);
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        // Index + 1 has to fit in the low 16 bits; with the table full the caller gets a default
        // id.
        if (sources.size() >= kIndexMask) return {};
        index = static_cast<std::uint32_t>(sources.size());
        sources.emplace_back();
    }
    Source& s = sources[index];
    // A reused slot forgets all its old settings except the generation, which keeps ids from
    // before DestroySource invalid.
    const std::uint32_t generation = s.generation;
    s = Source{};
    s.generation = generation;
    s.alive = true;
    // Slot index 2 with generation 1 gives 0x00010003. Adding 1 to the index keeps the low half
    // from being zero, which Find rejects.
    return SourceId{(generation << 16) | (index + 1)};
}

// The source's voices are not cut here: they have no view in the next copy, and Reconcile then
// fades them out.
void Mixer::DestroySource(SourceId id) {
    Source* s = Find(id);
    if (!s) return;
    std::lock_guard lock(mutex);
    s->alive = false;
    s->clip.reset();
    s->oneShots.clear();
    s->state = PlayState::Stopped;
    // Wraps from 0xFFFF to 1, so the value still fits the id's high 16 bits and skips 0.
    s->generation = s->generation >= 0xFFFFu ? 1 : s->generation + 1;
    freeSlots.push_back((id.value & kIndexMask) - 1);
}

bool Mixer::IsValid(SourceId id) const {
    return Find(id) != nullptr;
}

int Mixer::SourceCount() const {
    return static_cast<int>(
        std::count_if(sources.begin(), sources.end(), [](const Source& s) { return s.alive; }));
}

// Setting the same clip object again leaves it playing. Another clip stops the source but not its
// one-shots.
void Mixer::SetClip(SourceId id, std::shared_ptr<const AudioClip> clip) {
    Source* s = Find(id);
    if (!s || s->clip == clip) return;
    std::lock_guard lock(mutex);
    s->clip = std::move(clip);
    s->state = PlayState::Stopped;
    s->position = 0.0;
}

std::shared_ptr<const AudioClip> Mixer::Clip(SourceId id) const {
    const Source* s = Find(id);
    return s ? s->clip : nullptr;
}

// The lookup and the comparison run before the lock, here and in the other setters: the audio
// thread reads sources but does not write them. This relies on the game calling from one thread.
// The clamp comes first, so a repeated 1.5 compares equal to the stored 1.
void Mixer::SetVolume(SourceId id, float volume) {
    Source* s = Find(id);
    volume = Clamp01(volume);
    if (!s || s->volume == volume) return;
    std::lock_guard lock(mutex);
    s->volume = volume;
}

float Mixer::Volume(SourceId id) const {
    const Source* s = Find(id);
    return s ? s->volume : 0.0f;
}

void Mixer::SetLoop(SourceId id, bool loop) {
    Source* s = Find(id);
    if (!s || s->loop == loop) return;
    std::lock_guard lock(mutex);
    s->loop = loop;
}

bool Mixer::Loop(SourceId id) const {
    const Source* s = Find(id);
    return s && s->loop;
}

// The new rate also applies to one-shots already sounding on this source; a non-finite value means
// normal speed.
void Mixer::SetPitch(SourceId id, float pitch) {
    Source* s = Find(id);
    pitch = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
    if (!s || s->pitch == pitch) return;
    std::lock_guard lock(mutex);
    s->pitch = pitch;
}

float Mixer::Pitch(SourceId id) const {
    const Source* s = Find(id);
    return s ? s->pitch : 1.0f;
}

// The new key makes even a restart a new sound to the audio thread: the old voice fades out while
// another starts from the beginning.
void Mixer::Play(SourceId id) {
    Source* s = Find(id);
    if (!s || !s->clip) return;
    std::lock_guard lock(mutex);
    s->position = 0.0;
    s->voiceKey = nextVoiceKey++;
    // An empty clip has nothing to play: it has already ended.
    s->state = s->clip->FrameCount() > 0 ? PlayState::Playing : PlayState::Stopped;
}

void Mixer::Stop(SourceId id) {
    Source* s = Find(id);
    // A stopped source can still hold a position set by SetPlayPosition, so the state alone does
    // not show that there is nothing to reset.
    if (!s || (s->state == PlayState::Stopped && s->position == 0.0)) return;
    std::lock_guard lock(mutex);
    s->state = PlayState::Stopped;
    s->position = 0.0;
}

// The position and the voice key stay, so Resume continues the same voice. One-shots play on.
void Mixer::Pause(SourceId id) {
    Source* s = Find(id);
    if (!s || s->state != PlayState::Playing) return;
    std::lock_guard lock(mutex);
    s->state = PlayState::Paused;
}

void Mixer::Resume(SourceId id) {
    Source* s = Find(id);
    if (!s || s->state != PlayState::Paused) return;
    std::lock_guard lock(mutex);
    s->state = PlayState::Playing;
}

bool Mixer::IsPlaying(SourceId id) const {
    const Source* s = Find(id);
    return s && s->state == PlayState::Playing;
}

bool Mixer::IsPaused(SourceId id) const {
    const Source* s = Find(id);
    return s && s->state == PlayState::Paused;
}

// The game's position in clip seconds, as moved by Advance. HeardPosition tells how far the audio
// thread has got.
double Mixer::PlayPosition(SourceId id) const {
    const Source* s = Find(id);
    return s ? s->position : 0.0;
}

// Neither starts nor stops the source. A playing voice keeps its key and jumps in Reconcile if the
// change exceeds the tolerance. Play goes back to zero, so seek after calling it.
void Mixer::SetPlayPosition(SourceId id, double seconds) {
    Source* s = Find(id);
    if (!s || !s->clip) return;
    const double length = s->clip->Length();
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    // The last frame's start: [0, Length()) so a set position never ends the clip by itself.
    const double last = std::max(0.0, length - 1.0 / s->clip->SampleRate());
    // A one-second clip at 48000 Hz is limited to 47999/48000 s.
    seconds = std::min(seconds, last);
    std::lock_guard lock(mutex);
    s->position = seconds;
}

void Mixer::PlayOneShot(SourceId id, std::shared_ptr<const AudioClip> clip, float volume) {
    Source* s = Find(id);
    if (!s || !clip || clip->FrameCount() == 0) return;
    std::lock_guard lock(mutex);
    // New one-shots go to the back, so the front one is the oldest. Dropping it takes away its
    // view, and its voice fades out.
    if (static_cast<int>(s->oneShots.size()) >= kMaxOneShots) s->oneShots.erase(s->oneShots.begin());
    s->oneShots.push_back(OneShot{std::move(clip), Clamp01(volume), 0.0, nextVoiceKey++});
}

int Mixer::OneShotCount(SourceId id) const {
    const Source* s = Find(id);
    return s ? static_cast<int>(s->oneShots.size()) : 0;
}

void Mixer::StopOneShots(SourceId id) {
    Source* s = Find(id);
    if (!s || s->oneShots.empty()) return;
    std::lock_guard lock(mutex);
    s->oneShots.clear();
}

// ---------------------------------------------------------------- space

void Mixer::SetSpatial(SourceId id, bool spatial) {
    Source* s = Find(id);
    if (!s || s->spatial.enabled == spatial) return;
    std::lock_guard lock(mutex);
    s->spatial.enabled = spatial;
}

bool Mixer::IsSpatial(SourceId id) const {
    const Source* s = Find(id);
    return s && s->spatial.enabled;
}

void Mixer::SetWorldPosition(SourceId id, Vec3 position) {
    Source* s = Find(id);
    if (!s || s->spatial.position == position) return;
    std::lock_guard lock(mutex);
    s->spatial.position = position;
}

void Mixer::SetDistanceRange(SourceId id, float minDistance, float maxDistance) {
    Source* s = Find(id);
    if (!s) return;
    if (!std::isfinite(minDistance)) minDistance = 1.0f;
    if (!std::isfinite(maxDistance)) maxDistance = minDistance + 1.0f;
    // The minimum is settled first because the maximum depends on it: 5 and 2 become 5 and 5.01.
    // The gap keeps the falloff from dividing by zero.
    minDistance = std::max(minDistance, 0.01f);
    maxDistance = std::max(maxDistance, minDistance + 0.01f);
    std::lock_guard lock(mutex);
    s->spatial.minDistance = minDistance;
    s->spatial.maxDistance = maxDistance;
}

void Mixer::SetFalloff(SourceId id, Falloff falloff) {
    Source* s = Find(id);
    if (!s || s->spatial.falloff == falloff) return;
    std::lock_guard lock(mutex);
    s->spatial.falloff = falloff;
}

SpatialSettings Mixer::Spatial(SourceId id) const {
    const Source* s = Find(id);
    return s ? s->spatial : SpatialSettings{};
}

Vec3 Mixer::ListenerPosition() const {
    std::lock_guard lock(mutex);
    return listenerPosition;
}

void Mixer::SetListener(Vec3 position, Vec3 right) {
    const float length = glm::length(right);
    // Panning needs a unit vector; a zero or non-finite one falls back to the default right axis.
    right = length > 1e-6f && std::isfinite(length) ? right / length : kRight;
    std::lock_guard lock(mutex);
    listenerPosition = position;
    listenerRight = right;
}

void Mixer::SetMasterVolume(float volume) {
    volume = Clamp01(volume);
    if (volume == masterVolume) return;
    std::lock_guard lock(mutex);
    masterVolume = volume;
}

// Works from its arguments alone, so the game's queries and the audio thread's copies get the same
// result. It limits the distances again because settings may come from elsewhere than
// SetDistanceRange.
StereoGain Mixer::SpatialGain(const SpatialSettings& spatial, Vec3 listenerPosition_, Vec3 listenerRight_) {
    const Vec3 delta = spatial.position - listenerPosition_;
    const float d = glm::length(delta);
    const float lo = std::max(spatial.minDistance, 0.01f);
    const float hi = std::max(spatial.maxDistance, lo + 0.01f);
    float attenuation;
    if (d <= lo) {
        attenuation = 1.0f;
    } else if (d >= hi) {
        attenuation = 0.0f;
    } else if (spatial.falloff == Falloff::Linear) {
        // With a range of 1 to 25, a source 5 away gets 1 - 4/24, about 0.83.
        attenuation = 1.0f - (d - lo) / (hi - lo);
    } else {
        // Inverse distance, shifted and scaled to reach exactly 0 at the far limit, where plain lo
        // / d would drop suddenly. With 1 to 25 and a distance of 5: (0.2 - 0.04) / 0.96, about
        // 0.17.
        attenuation = (lo / d - lo / hi) / (1.0f - lo / hi);
    }
    float pan = 0.0f;  // -1 left .. 1 right
    const float rightLength = glm::length(listenerRight_);
    // A source on top of the listener has no usable direction, so it stays centred and nothing is
    // divided by zero.
    if (d > 1e-4f && rightLength > 1e-6f)
        pan = std::clamp(glm::dot(delta / d, listenerRight_ / rightLength), -1.0f, 1.0f);
    // Equal-power law scaled so the centre is at full gain and neither ear is ever boosted: the
    // near ear stays at 1, the far one falls off, to silence only at a hard side.
    const float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
    // Pan 0 gives 1 in both ears; pan 0.5 gives about 0.54 left and 1 right.
    const float left = std::min(1.0f, 1.41421356f * std::cos(angle));
    const float right = std::min(1.0f, 1.41421356f * std::sin(angle));
    // At the hard right the rounded angle can make the cosine slightly negative, which would flip
    // the signal.
    return {attenuation * std::max(left, 0.0f), attenuation * std::max(right, 0.0f)};
}

StereoGain Mixer::GainOf(float volume, const SpatialSettings& spatial, Vec3 position, Vec3 right) {
    if (!spatial.enabled) return {volume, volume};
    const StereoGain g = SpatialGain(spatial, position, right);
    return {g.left * volume, g.right * volume};
}

// Includes the master volume, which rendered voices leave out because Render applies it to the
// whole mix. A one-shot's own volume is not part of this.
StereoGain Mixer::Gain(SourceId id) const {
    const Source* s = Find(id);
    if (!s) return {};
    return GainOf(s->volume * masterVolume, s->spatial, listenerPosition, listenerRight);
}

// ---------------------------------------------------------------- time

void Mixer::Advance(double dt) {
    // A bad or negative step counts as zero, but still refreshes the stamp below.
    if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
    std::lock_guard lock(mutex);
    for (Source& s : sources) {
        if (!s.alive) continue;
        if (s.state == PlayState::Playing && s.clip) {
            const double length = s.clip->Length();
            // Positions are in clip time: 0.016 s at pitch 2 moves 0.032 s.
            s.position += dt * s.pitch;
            if (s.position >= length) {
                if (s.loop && length > 0.0) {
                    // The overshoot is kept so the loop holds its timing: 2.01 s in a 2 s clip
                    // becomes 0.01.
                    s.position = std::fmod(s.position, length);
                } else {
                    s.state = PlayState::Stopped;
                    s.position = 0.0;
                }
            }
        }
        // One-shots move on even while the source's own clip is paused or stopped.
        for (OneShot& o : s.oneShots) o.position += dt * s.pitch;
        std::erase_if(s.oneShots, [](const OneShot& o) { return o.position >= o.clip->Length(); });
    }
    // The stamp dates the positions so the audio thread can project them forward. A zero step
    // leaves movingStamp behind, and the gap shows how long the game has stood still.
    stamp = Now();
    if (dt > 0.0) movingStamp = stamp;
}

// ---------------------------------------------------------------- audio thread

void Mixer::SetResyncTolerance(double seconds) {
    // The tolerance is at least 1 ms; a non-finite value gives 15 ms.
    resyncTolerance = std::isfinite(seconds) ? std::max(seconds, 0.001) : 0.015;
}

std::optional<double> Mixer::HeardPosition(SourceId id) const {
    const Source* s = Find(id);
    // Fading copies carry key 0, so a search for it could find another sound's voice.
    if (!s || s->voiceKey == 0) return std::nullopt;
    for (const Voice& v : voices) {
        if (v.key == s->voiceKey) return v.frame / v.clip->SampleRate();
    }
    return std::nullopt;
}

// Unlike fmod, brings negative values into [0, length) too: -0.5 in a 2 s loop is 1.5.
double Mixer::Wrap(double seconds, double length) {
    if (length <= 0.0) return 0.0;
    double w = std::fmod(seconds, length);
    if (w < 0.0) w += length;
    return w;
}

// The time of the block's first frame, from the count of rendered frames plus a tracked offset to
// the clock. This spaces blocks evenly even when the calls bunch up.
double Mixer::AudioNow(int sampleRate) {
    const double wall = Now();
    // Frames counted at another rate cannot be turned into seconds with this one, so counting
    // starts over.
    if (sampleRate != renderedRate) {
        renderedRate = sampleRate;
        renderedFrames = 0;
        clockValid = false;
    }
    const double rendered = static_cast<double>(renderedFrames) / sampleRate;
    const double offset = wall - rendered;
    // The device consumes samples at a steady rate but calls back unevenly (several blocks at
    // once, then a pause). A call is never later than the device needs, so the largest offset
    // seen is the steady one: follow rises at once, sink slowly so clock drift is tracked too.
    if (!clockValid || offset > clockOffset) {
        clockOffset = offset;
        clockValid = true;
    } else {
        // An offset 10 ms lower pulls the estimate down by 0.2 ms per call.
        clockOffset += 0.02 * (offset - clockOffset);
    }
    return rendered + clockOffset;
}

// Returns false if the game holds the lock; the old views stay and Render plays its voices on.
bool Mixer::CopyState() {
    std::unique_lock lock(mutex, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    views.clear();
    for (const Source& s : sources) {
        if (!s.alive) continue;
        // Paused sources stay listed so that their voices keep their place; a stopped one is left
        // out, which ends its voice.
        if (s.clip && s.state != PlayState::Stopped) {
            VoiceView& v = views.emplace_back();
            v.key = s.voiceKey;
            v.clip = s.clip;
            v.position = s.position;
            v.pitch = s.pitch;
            v.volume = s.volume;
            v.loop = s.loop;
            v.paused = s.state == PlayState::Paused;
            v.spatial = s.spatial;
        }
        for (const OneShot& o : s.oneShots) {
            VoiceView& v = views.emplace_back();
            v.key = o.voiceKey;
            v.clip = o.clip;
            v.position = o.position;
            v.pitch = s.pitch;
            v.volume = s.volume * o.volume;
            v.spatial = s.spatial;
        }
    }
    // Copied under the same lock as the positions, since a stamp from another frame would misdate
    // them.
    viewStamp = stamp;
    viewMovingStamp = movingStamp;
    viewMaster = masterVolume;
    viewListenerPosition = listenerPosition;
    viewListenerRight = listenerRight;
    // The gains need just the copies, so the game is not kept waiting for that arithmetic.
    lock.unlock();
    for (VoiceView& v : views) v.gain = GainOf(v.volume, v.spatial, viewListenerPosition, viewListenerRight);
    return true;
}

// Brings the voices in line with the views: starts new ones, pauses or resumes, jumps those that
// drifted too far, and fades out those without a view.
void Mixer::Reconcile(double now, bool fresh) {
    if (!fresh) return;  // play on from what we have
    // Advance(0): the game's time stands still. Play on for a moment (one zero frame is no reason
    // to drop out), then hold every voice where it is, as a pause would.
    const bool held = viewStamp > viewMovingStamp;
    const bool frozen = viewStamp - viewMovingStamp > kFreezeSeconds;
    // The copied positions are this old. A view at 1.0 s with pitch 2, stamped 10 ms ago, should
    // now be at 1.02 s.
    const double elapsed = held ? 0.0 : std::max(0.0, now - viewStamp);
    // Voices added below lie past this count, so they are neither searched nor taken for abandoned
    // in this pass.
    const std::size_t existing = voices.size();
    for (std::size_t i = 0; i < existing; ++i) voices[i].seen = false;

    for (const VoiceView& view : views) {
        const double rate = view.clip->SampleRate();
        const double length = view.clip->Length();
        const bool paused = view.paused || frozen;
        double expected = view.position + (paused ? 0.0 : elapsed * view.pitch);
        bool ended = false;
        if (view.loop) {
            expected = Wrap(expected, length);
        } else if (expected >= length) {
            expected = length;
            ended = true;
        }

        Voice* voice = nullptr;
        for (std::size_t i = 0; i < existing; ++i) {
            if (voices[i].key == view.key) {
                voice = &voices[i];
                break;
            }
        }

        if (!voice) {
            Voice& nv = voices.emplace_back();
            nv.key = view.key;
            nv.clip = view.clip;
            nv.pitch = view.pitch;
            nv.loop = view.loop;
            nv.paused = paused;
            nv.gain = nv.targetGain = view.gain;
            nv.seen = true;
            if (ended) {
                // The voice is kept, though silent, so later passes find its key while the source
                // is still listed.
                nv.finished = true;
                nv.fade = nv.fadeTarget = 0.0f;
            } else if (expected <= kFreshStartWindow) {
                // First seen at 0.03 s, it starts at frame 0 with a baseline of 0.03. Adding the
                // baseline back later makes heard and expected agree, so no jump follows.
                nv.frame = 0.0;
                nv.baseline = expected;
                nv.fade = 1.0f;
            } else {
                // Too far in to start late: begin at the expected frame, from silence so that it
                // does not click.
                nv.frame = expected * rate;
                nv.fade = 0.0f;
            }
            if (paused) nv.fade = nv.fadeTarget = 0.0f;
            continue;
        }

        Voice& v = *voice;
        v.seen = true;
        v.pitch = view.pitch;
        v.loop = view.loop;
        v.targetGain = view.gain;
        // The voice moves on a little while it fades, then holds. Skipping the drift check keeps
        // that small lead from causing a jump.
        if (paused) {
            v.paused = true;
            v.fadeTarget = 0.0f;
            continue;
        }
        if (v.paused) {
            v.paused = false;
            v.fadeTarget = 1.0f;
        }
        // Ended here first (a clamped frame time, a stall): the game catches up on its own; playing
        // the tail again would be worse than the few milliseconds of disagreement.
        if (v.finished && !view.loop) continue;

        // The expected position stands still while the voice plays on, so comparing them would
        // pull it back.
        if (held) continue;

        const double heard = v.finished ? length : v.frame / rate + v.baseline;
        double error = expected - heard;
        // Across the loop point, expected 0.01 and heard 9.99 in a 10 s clip differ by 0.02, not
        // -9.98.
        if (view.loop && length > 0.0) error = WrapSigned(error, length);
        if (std::abs(error) <= resyncTolerance) continue;

        // Jump: a copy fades out where we were, the voice fades in where the game says.
        const std::size_t index = static_cast<std::size_t>(voice - voices.data());
        // A voice that is already silent or finished needs no copy to fade out.
        if (!v.finished && v.fade > 0.0f) {
            Voice ghost = v;
            // Key 0 keeps the copy from matching a view and from the clean-up loop at the end.
            ghost.key = 0;
            ghost.fadeTarget = 0.0f;
            ghost.removeWhenSilent = true;
            voices.push_back(std::move(ghost));  // may move the list: index, not pointer, below
        }
        Voice& w = voices[index];
        ++resyncCount;
        if (ended) {
            w.finished = true;
            w.fade = w.fadeTarget = 0.0f;
            continue;
        }
        // The start latency survives the jump: expected 2.0 with a baseline of 0.03 goes to 1.97
        // in the clip. Expected 0.01 would fall before the start, so the baseline shrinks to 0.01
        // and the frame is 0.
        double target = expected - w.baseline;
        if (target < 0.0) {
            w.baseline = std::max(0.0, expected);
            target = 0.0;
        }
        w.finished = false;
        w.frame = target * rate;
        w.fade = 0.0f;
        w.fadeTarget = 1.0f;
    }

    for (std::size_t i = 0; i < existing; ++i) {
        Voice& v = voices[i];
        // No view means the sound was stopped, replaced or destroyed, or has ended; it fades out
        // and is then removed by Render.
        if (v.key != 0 && !v.seen) {
            v.fadeTarget = 0.0f;
            v.removeWhenSilent = true;
        }
    }
}

// Adds one voice to the scratch mix for a piece of the block. The gain ramp runs over totalFrames,
// so start is needed to carry it on from piece to piece. On entry, v.frame has to lie inside the
// clip.
void Mixer::MixVoice(Voice& v, int start, int count, int totalFrames, int sampleRate) {
    if (v.finished) return;
    const AudioClip& clip = *v.clip;
    const std::int64_t n = clip.FrameCount();
    if (n == 0) {
        v.finished = true;
        return;
    }
    const float* s = clip.Samples().data();
    const bool stereo = clip.Channels() == 2;
    // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz device moves 0.5 at pitch 1.
    const double step = static_cast<double>(clip.SampleRate()) / sampleRate * v.pitch;
    const float fadeStep = static_cast<float>(1.0 / (kFadeSeconds * sampleRate));
    const StereoGain g0 = v.gain;
    const StereoGain g1 = v.targetGain;
    const float invTotal = 1.0f / static_cast<float>(totalFrames);
    float* m = mix.data();
    for (int i = 0; i < count; ++i) {
        if (v.fade != v.fadeTarget) {
            v.fade = v.fade < v.fadeTarget ? std::min(v.fadeTarget, v.fade + fadeStep)
                                           : std::max(v.fadeTarget, v.fade - fadeStep);
        } else if (v.fade == 0.0f) {
            break;  // silent and meant to be: a paused voice holds its place, a dying one is done
        }
        const std::int64_t i0 = static_cast<std::int64_t>(v.frame);
        const float frac = static_cast<float>(v.frame - static_cast<double>(i0));
        std::int64_t i1 = i0 + 1;
        // After the last frame a loop blends into its first one; otherwise -1 stands for silence,
        // so the end does not read past the samples.
        if (i1 >= n) i1 = v.loop ? 0 : -1;
        float l, r;
        if (stereo) {
            const float al = s[i0 * 2], ar = s[i0 * 2 + 1];
            const float bl = i1 >= 0 ? s[i1 * 2] : 0.0f, br = i1 >= 0 ? s[i1 * 2 + 1] : 0.0f;
            l = al + (bl - al) * frac;
            r = ar + (br - ar) * frac;
        } else {
            const float a = s[i0], b = i1 >= 0 ? s[i1] : 0.0f;
            l = r = a + (b - a) * frac;
        }
        // Counting from 1 puts the block's last frame on the target gain, where the next block's
        // ramp starts: in 512 frames, t runs from 1/512 to 1.
        const float t = static_cast<float>(start + i + 1) * invTotal;
        const float gl = (g0.left + (g1.left - g0.left) * t) * v.fade;
        const float gr = (g0.right + (g1.right - g0.right) * t) * v.fade;
        m[i * 2] += l * gl;
        m[i * 2 + 1] += r * gr;
        v.frame += step;
        if (v.frame >= static_cast<double>(n)) {
            if (v.loop) {
                // Keeps the fraction for a smooth seam, and copes with a step longer than the
                // clip.
                v.frame = std::fmod(v.frame, static_cast<double>(n));
            } else {
                v.finished = true;
                break;
            }
        }
    }
}

// The buffer is cleared before the sample rate is checked, so a bad rate gives silence and not
// leftover data.
void Mixer::Render(float* out, int frames, int channels, int sampleRate) {
    if (!out || frames <= 0 || channels <= 0) return;
    std::fill(out, out + static_cast<std::size_t>(frames) * channels, 0.0f);
    if (sampleRate <= 0) return;

    const double now = AudioNow(sampleRate);
    Reconcile(now, CopyState());

    // A negative value means no block has set the master yet: start at the target without a ramp.
    const float master0 = master < 0.0f ? viewMaster : master;
    const float master1 = viewMaster;
    // Both ends have to be zero, or the ramp down to silence would be cut off.
    const bool silent = master0 == 0.0f && master1 == 0.0f;
    const float invFrames = 1.0f / static_cast<float>(frames);
    for (int start = 0; start < frames; start += kChunkFrames) {
        const int count = std::min(kChunkFrames, frames - start);
        std::fill(mix.begin(), mix.begin() + count * 2, 0.0f);
        for (Voice& v : voices) MixVoice(v, start, count, frames, sampleRate);
        if (silent) continue;  // voices still moved on; exact zeros out
        for (int i = 0; i < count; ++i) {
            const float g = master0 + (master1 - master0) * static_cast<float>(start + i + 1) * invFrames;
            // The limit comes after the master volume, so turning that down also tames a mix that
            // adds up to more than 1.
            const float l = std::clamp(mix[i * 2] * g, -1.0f, 1.0f);
            const float r = std::clamp(mix[i * 2 + 1] * g, -1.0f, 1.0f);
            float* o = out + static_cast<std::size_t>(start + i) * channels;
            if (channels == 1) {
                o[0] = 0.5f * (l + r);
            } else {
                // With more than two channels, the rest keep the zeros from the fill.
                o[0] = l;
                o[1] = r;
            }
        }
    }
    master = master1;
    // Done after the last piece, because MixVoice needs the block's starting gain for all of them.
    for (Voice& v : voices) v.gain = v.targetGain;
    // A finished voice whose source is still listed stays; without it the next pass would make a
    // new voice for the same key.
    std::erase_if(voices,
                  [](const Voice& v) { return v.removeWhenSilent && (v.fade <= 0.0f || v.finished); });
    // Counted last, so that AudioNow gives the time at which a block starts.
    renderedFrames += frames;
}

}  // namespace hh
