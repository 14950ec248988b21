/*
 * Mirrors a component's settings into a source held by the engine's mixer. OnCreate() sets up that
 * source and has the audio system track the component; OnDestroy() undoes both. The fields hold
 * the wanted values, so a setter also works while there is no mixer source, and Apply() sends them
 * later. Without an audio system there is no mixer, and playback calls do nothing.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace hh {

bool FieldTraits<AudioClipRef>::FromJson(const Json& j, AudioClipRef& c, FieldContext&, std::string& err) {
    if (j.is_null()) {
        c.name.clear();
        return true;
    }
    if (!j.is_string()) return err = "expected the name of a sound clip, or null", false;
    std::string name = j.get<std::string>();
    // Checked before the assignment, so an unknown name is reported and leaves c as it was.
    if (!SynthClips::Find(name)) return err = "unknown sound clip \"" + name + "\"", false;
    c.name = std::move(name);
    return true;
}

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

Mixer* AudioSource::GetMixer() const {
    AudioSystem* s = AudioSystem::Of(GetEngine());
    return s ? &s->GetMixer() : nullptr;
}

// Sends the settings in one go, creating the mixer source first if id_ is not valid. That makes it
// both the first set-up and the way back from a stale id.
void AudioSource::Apply() {
    Mixer* m = GetMixer();
    if (!m) return;
    if (!m->IsValid(id_)) id_ = m->CreateSource();
    m->SetVolume(id_, volume);
    m->SetPitch(id_, pitch);
    m->SetLoop(id_, loop);
    m->SetSpatial(id_, spatial);
    if (spatial) {
        m->SetDistanceRange(id_, minDistance, maxDistance);
        m->SetWorldPosition(id_, Object().Position());
    }
    // Of() needs no null check here: the mixer came from that same system.
    m->SetClip(id_, clip ? AudioSystem::Of(GetEngine())->Clips().Get(clip.name) : nullptr);
}

void AudioSource::OnCreate() {
    Apply();
    if (auto* s = AudioSystem::Of(GetEngine())) s->Track(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    if (auto* s = AudioSystem::Of(GetEngine())) {
        // Untracked first, so the system has let go of this component before its mixer source is
        // destroyed.
        s->Untrack(*this);
        s->GetMixer().DestroySource(id_);
    }
    id_ = SourceId{};
}

void AudioSource::SetClip(const AudioClipRef& c) {
    // Setting the same clip again never reaches the mixer, so it cannot disturb what is playing.
    if (c == clip) return;
    clip = c;
    if (Mixer* m = GetMixer(); m && m->IsValid(id_))
        m->SetClip(id_, clip ? AudioSystem::Of(GetEngine())->Clips().Get(clip.name) : nullptr);
}

void AudioSource::SetVolume(float v) {
    // The clamped value goes to both the field and the mixer: setting 1.5 reads back as 1.
    volume = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    if (Mixer* m = GetMixer(); m && m->IsValid(id_)) m->SetVolume(id_, volume);
}

void AudioSource::SetLoop(bool l) {
    loop = l;
    if (Mixer* m = GetMixer(); m && m->IsValid(id_)) m->SetLoop(id_, l);
}

void AudioSource::Play() {
    Mixer* m = GetMixer();
    if (!m) return;
    // Sets the source up on demand, so it has its clip and volume before it starts.
    if (!m->IsValid(id_)) Apply();
    m->Play(id_);
}

void AudioSource::Stop() {
    if (Mixer* m = GetMixer(); m && m->IsValid(id_)) m->Stop(id_);
}

bool AudioSource::IsPlaying() const {
    Mixer* m = GetMixer();
    return m && m->IsValid(id_) && m->IsPlaying(id_);
}

double AudioSource::Time() const {
    Mixer* m = GetMixer();
    return m && m->IsValid(id_) ? m->PlayPosition(id_) : 0.0;
}

// Plays c through this component's mixer source but leaves the clip field alone, so a later Play()
// still uses the assigned clip.
void AudioSource::PlayOneShot(const AudioClipRef& c, float volumeScale) {
    Mixer* m = GetMixer();
    if (!m || !c) return;
    if (!m->IsValid(id_)) Apply();
    m->PlayOneShot(id_, AudioSystem::Of(GetEngine())->Clips().Get(c.name), volumeScale);
}

// clip, volume and loop go through their setters, so a write also reaches the mixer. isPlaying and
// time have empty setters: they can be read, and writes are dropped.
void AudioSource::Register(TypeBuilder<AudioSource>& t) {
    t.Property<AudioClipRef>(
         "clip", [](const AudioSource& s) { return s.clip; }, [](AudioSource& s, AudioClipRef c) { s.SetClip(c); })
        .Property<float>(
            "volume", [](const AudioSource& s) { return s.volume; }, [](AudioSource& s, float v) { s.SetVolume(v); })
        .Field("pitch", &AudioSource::pitch)
        .Property<bool>("loop", [](const AudioSource& s) { return s.loop; }, [](AudioSource& s, bool v) { s.SetLoop(v); })
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatial", &AudioSource::spatial)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Property<bool>("isPlaying", [](const AudioSource& s) { return s.IsPlaying(); }, [](AudioSource&, bool) {})
        .Property<double>("time", [](const AudioSource& s) { return s.Time(); }, [](AudioSource&, double) {})
        .Method("Play", &AudioSource::Play)
        .Method("SetVolume", &AudioSource::SetVolume)
        .Method("Stop", &AudioSource::Stop);
}

void AudioListener::OnEnable() {
    if (AudioSystem* audio = AudioSystem::Of(GetEngine())) audio->Listen(*this);
}

// Paired with OnEnable(), so a listener is withdrawn as soon as it is disabled.
void AudioListener::OnDisable() {
    if (AudioSystem* audio = AudioSystem::Of(GetEngine())) audio->Unlisten(*this);
}

}  // namespace hh
