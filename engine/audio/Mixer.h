#pragma once
// The game's mixer: sources that play clips, a listener, a master volume.
//
// Two clocks, one truth. The main thread owns every source's play position and moves it with
// Advance(dt), once per frame, by frame time; IsPlaying() and PlayPosition() read only that, so the
// game's logic is exact and the same run after run, with or without a sound card. The audio thread
// (Render, called from the device callback) keeps its own read positions, because it must produce
// samples between frames, and steers them to the main thread's: each block it extrapolates the
// main position by the wall time since the last Advance and, if its own position has drifted by more
// than ResyncTolerance(), jumps to it with a short crossfade. What is heard is therefore the game
// state, a block of latency later.
//
// Hand-over: main-thread calls that change state take a mutex for a few copies; Render only
// try-locks it, and when the main thread holds it, plays on from the state it copied last time, so
// the audio thread never waits on the game.
//
// Semantics the game relies on:
//  - Play() always starts from 0, also when already playing or paused (Resume() continues a pause).
//  - A non-looping clip stops (IsPlaying() false, position back to 0) on the first Advance after
//    which its position reaches or passes Length(); a looping one wraps.
//  - SetClip() with the clip already assigned is a no-op (the game assigns it every frame); a
//    different clip (or none) stops the source and rewinds it, and the next Play() starts it from 0.
//  - PlayOneShot() adds an overlapping voice on the source that plays to its end and is gone; it
//    never touches the source's own clip: IsPlaying(), Play/Stop/Pause/Resume and PlayPosition()
//    concern the main clip only. One-shots take the source's volume, pitch and spatial settings as
//    they are each frame, end early only with StopOneShots() or DestroySource(), and are capped at
//    kMaxOneShots per source (the oldest is dropped) so footstep spam cannot pile up.
//  - Calls with an unknown or destroyed SourceId do nothing and queries answer defaults.
//  - Pass Advance() the real (unscaled) frame time to keep sound playing while the game's time
//    scale is 0. Given dt = 0 the game's clocks stand still, and so, after kFreezeSeconds, does
//    what is heard (every voice holds as if paused, and continues when time moves again).
//  - Advance() stamps the positions with the clock: call it at one fixed point of the frame,
//    best right after the frame time is measured.
//  - A sound the audio thread first meets near its start (within 0.1 s) is started from its first
//    sample, the difference kept as latency: an attack is never cut.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace hh {

// A handle to a mixer source; a destroyed source's handle stays invalid even if its slot is reused
// (a slot is reused 65535 times before one of its handles can come back).
struct SourceId {
    std::uint32_t value = 0;  // 0: none
    explicit operator bool() const { return value != 0; }
    friend bool operator==(SourceId, SourceId) = default;
};

// How a spatial source's gain falls with distance d from the listener, between its min and max
// distance: full gain up to min, silence from max on.
enum class Falloff {
    Linear,   // 1 - (d - min) / (max - min)
    Inverse,  // min / d, shifted and scaled so it reaches 0 at max: louder near, long soft tail
};

struct StereoGain {
    float left = 0.0f;
    float right = 0.0f;
};

// What a source's spatial settings are; also what the audio thread copies.
struct SpatialSettings {
    bool enabled = false;
    Vec3 position{0.0f};
    float minDistance = 1.0f;   // metres, > 0
    float maxDistance = 20.0f;  // metres, > minDistance
    Falloff falloff = Falloff::Linear;
};

class Mixer {
public:
    using Clock = std::function<double()>;  // seconds, monotonic; steady_clock when empty

    static constexpr int kMaxOneShots = 16;   // per source
    static constexpr float kMinPitch = 0.1f;  // playback rate factor
    static constexpr float kMaxPitch = 4.0f;
    static constexpr double kFadeSeconds = 0.004;  // ramp for starts, stops and resyncs: no clicks
    static constexpr double kFreezeSeconds = 0.1;  // of Advance(0) before what is heard holds

    explicit Mixer(Clock clock = {});
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // ---- main thread ----
    SourceId CreateSource();
    void DestroySource(SourceId id);
    bool IsValid(SourceId id) const;
    int SourceCount() const;

    void SetClip(SourceId id, std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<const AudioClip> Clip(SourceId id) const;
    void SetVolume(SourceId id, float volume);  // clamped to 0..1
    float Volume(SourceId id) const;
    void SetLoop(SourceId id, bool loop);
    bool Loop(SourceId id) const;
    void SetPitch(SourceId id, float pitch);  // playback rate, clamped to kMinPitch..kMaxPitch
    float Pitch(SourceId id) const;

    void Play(SourceId id);             // from 0; nothing without a clip
    void Stop(SourceId id);             // and rewind to 0
    void Pause(SourceId id);            // keeps the position; only a playing source pauses
    void Resume(SourceId id);           // continues a paused source; nothing otherwise
    bool IsPlaying(SourceId id) const;  // false while paused
    bool IsPaused(SourceId id) const;
    double PlayPosition(SourceId id) const;  // seconds into the main clip
    // Seconds into the main clip, clamped to [0, Length()); keeps the playing/paused state.
    void SetPlayPosition(SourceId id, double seconds);

    void PlayOneShot(SourceId id, std::shared_ptr<const AudioClip> clip, float volume = 1.0f);
    int OneShotCount(SourceId id) const;
    void StopOneShots(SourceId id);

    void SetSpatial(SourceId id, bool spatial);
    bool IsSpatial(SourceId id) const;
    void SetWorldPosition(SourceId id, Vec3 position);  // metres
    // minDistance is raised to >= 0.01 m and maxDistance to > minDistance.
    void SetDistanceRange(SourceId id, float minDistance, float maxDistance);
    void SetFalloff(SourceId id, Falloff falloff);
    SpatialSettings Spatial(SourceId id) const;

    // right: the listener's right vector; need not be unit length (a zero vector reads as +x).
    void SetListener(Vec3 position, Vec3 right);
    Vec3 ListenerPosition() const;
    void SetMasterVolume(float volume);  // 0..1; 0 gives exact silence
    float MasterVolume() const { return masterVolume; }

    // Moves every playing source and one-shot on by dt seconds (times its pitch), ends or wraps
    // them. Negative or non-finite dt counts as 0.
    void Advance(double dt);

    // The gain a source's voices get now, volume and master volume included (left = right for
    // non-spatial sources).
    StereoGain Gain(SourceId id) const;
    // A spatial source's gain at unit volume: the falloff times a pan by where the source lies
    // along the listener's right vector. The pan keeps the near ear at full gain and lowers the
    // far one (equal-power, scaled so the centre is 1 and nothing is boosted); hard left or right
    // silences the far ear.
    static StereoGain SpatialGain(const SpatialSettings& spatial, Vec3 listenerPosition, Vec3 listenerRight);

    // ---- audio thread ----
    // Fills `out` with `frames` interleaved frames of `channels` channels at `sampleRate` Hz from the
    // current voices: clips are resampled linearly, the mix is stereo (mono output takes the
    // average; channels past the second are silent) and clamped to -1..1.
    void Render(float* out, int frames, int channels, int sampleRate);

    // How far the audio thread's read position may drift from the main thread's before it jumps.
    // Seconds, >= 0.001; default 0.015. Call before output starts.
    void SetResyncTolerance(double seconds);
    double ResyncTolerance() const { return resyncTolerance; }
    // The audio thread's read position of a source's main clip, in seconds, if it has a voice.
    // Reads audio-thread state: only from the thread that calls Render, or with no Render running.
    std::optional<double> HeardPosition(SourceId id) const;
    int ResyncCount() const { return resyncCount; }  // audio-thread jumps so far, same rule as above

private:
    enum class PlayState : std::uint8_t { Stopped, Playing, Paused };

    struct OneShot {
        std::shared_ptr<const AudioClip> clip;
        float volume = 1.0f;
        double position = 0.0;  // seconds
        std::uint64_t voiceKey = 0;
    };

    struct Source {
        std::uint32_t generation = 1;
        bool alive = false;
        std::shared_ptr<const AudioClip> clip;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        PlayState state = PlayState::Stopped;
        double position = 0.0;       // seconds into clip, as of `stamp`
        std::uint64_t voiceKey = 0;  // new for every Play(): the audio thread's voice identity
        SpatialSettings spatial;
        std::vector<OneShot> oneShots;
    };

    // One thing the audio thread should be playing, as the main thread last said.
    struct VoiceView {
        std::uint64_t key = 0;
        std::shared_ptr<const AudioClip> clip;
        double position = 0.0;  // seconds, as of the last Advance
        float pitch = 1.0f;
        float volume = 1.0f;  // source volume times one-shot volume
        bool loop = false;
        bool paused = false;
        SpatialSettings spatial;
        StereoGain gain;  // filled in by the audio thread, outside the lock
    };

    // The audio thread's own voice.
    struct Voice {
        std::uint64_t key = 0;  // 0: a resync's fading copy, matched by nothing
        std::shared_ptr<const AudioClip> clip;
        double frame = 0.0;     // read position in clip frames
        double baseline = 0.0;  // seconds the voice started behind the main thread; kept as latency
        float pitch = 1.0f;
        bool loop = false;
        bool paused = false;
        bool finished = false;  // reached the end: silent, kept so it is not started again
        bool seen = false;      // matched by this block's views
        StereoGain gain;        // current (ramped towards the view's)
        StereoGain targetGain;
        float fade = 0.0f;  // 0..1
        float fadeTarget = 1.0f;
        bool removeWhenSilent = false;
    };

    Source* Find(SourceId id);
    const Source* Find(SourceId id) const;
    double Now() const;
    static StereoGain GainOf(float volume, const SpatialSettings& spatial, Vec3 listenerPosition,
                             Vec3 listenerRight);

    // audio thread
    double AudioNow(int sampleRate);
    bool CopyState();  // try-locks; false when the main thread holds the lock
    void Reconcile(double now, bool fresh);
    static double Wrap(double seconds, double length);
    void MixVoice(Voice& voice, int start, int count, int totalFrames, int sampleRate);

    Clock clock;
    mutable std::mutex mutex;

    // main thread state: written under `mutex` (the audio thread copies it under `mutex`), read
    // freely by the main thread, the only writer
    std::vector<Source> sources;
    std::vector<std::uint32_t> freeSlots;
    Vec3 listenerPosition{0.0f};
    Vec3 listenerRight{1.0f, 0.0f, 0.0f};
    float masterVolume = 1.0f;
    double stamp = 0.0;        // clock time of the last Advance: what the positions are "as of"
    double movingStamp = 0.0;  // clock time of the last Advance with dt > 0
    std::uint64_t nextVoiceKey = 1;

    // audio thread state
    std::vector<VoiceView> views;
    double viewStamp = 0.0;
    double viewMovingStamp = 0.0;
    float viewMaster = 1.0f;
    Vec3 viewListenerPosition{0.0f};
    Vec3 viewListenerRight{1.0f, 0.0f, 0.0f};
    std::vector<Voice> voices;
    std::vector<float> mix;  // stereo scratch
    float master = -1.0f;    // current ramped master gain; < 0 before the first block
    double resyncTolerance = 0.015;
    int resyncCount = 0;
    std::int64_t renderedFrames = 0;
    int renderedRate = 0;
    double clockOffset = 0.0;
    bool clockValid = false;
};

}  // namespace hh
