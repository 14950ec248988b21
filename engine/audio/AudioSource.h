#pragma once
// A sound source on a scene object: one clip at a time with its volume, loop
// flag and playing state, plus overlapping one-shot sounds. "Is it playing"
// is exact and the same headless as with a sound card: the mixer advances
// every source by the frame time.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class AudioSystem;

/// A clip named in scene data ("level_music", "footstep_player", ...): the
/// game's sounds are synthesised, so a name is all a scene gives.
/// The samples are made on first use, not when the scene loads.
struct AudioClipRef {
    std::string name;  // empty: no clip
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const AudioClipRef& o) const = default;
};

template <>
struct FieldTraits<AudioClipRef> {
    static const char* Name() { return "sound clip"; }
    static Json ToJson(const AudioClipRef& c) { return c.name.empty() ? Json(nullptr) : Json(c.name); }
    static bool FromJson(const Json& j, AudioClipRef& c, FieldContext& ctx, std::string& err);
    static void Copy(const AudioClipRef& s, AudioClipRef& d, const CopyMap&) { d = s; }
};

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1.0f;        // 0..1
    float pitch = 1.0f;         // playback rate
    bool loop = false;
    bool playOnAwake = false;   // starts playing when the object is first shown
    bool spatial = false;       // heard from where the object is (falloff and panning)
    float minDistance = 1.0f;   // metres: full volume within it
    float maxDistance = 25.0f;  // metres: silent beyond it

    AudioSource();
    ~AudioSource() override;

    /// Assigning the clip it already has changes nothing; another clip stops
    /// the source, and the next Play starts the new one from its beginning.
    void SetClip(const AudioClipRef& c);
    void SetVolume(float v);
    void SetLoop(bool l);
    /// From the beginning, also when already playing.
    void Play();
    void Stop();
    bool IsPlaying() const;
    void PlayOneShot(const AudioClipRef& c, float volumeScale = 1.0f);
    double Time() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Register(TypeBuilder<AudioSource>& t);

private:
    friend class AudioSystem;
    void Apply();
    Mixer* GetMixer() const;
    SourceId id_;
};

/// Where the ears are (on the main camera): spatial sources pan and fade
/// relative to it.
class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    static void Register(TypeBuilder<AudioListener>&) {}
};

}  // namespace hh
