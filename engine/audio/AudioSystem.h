#pragma once
// Sound for a running engine: the mixer, the synthesised clips, and (unless
// headless) the sound card. Sources advance by the real frame time, so music
// goes on while the game is paused; the master volume silences everything
// (an advertisement does that while it shows).
#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/EngineSystem.h"

namespace hh {

class Engine;
class AudioSource;
class AudioListener;

class AudioSystem : public EngineSystem {
public:
    /// `openDevice` false: silent and deterministic (headless runs and tests).
    AudioSystem(Engine& engine, bool openDevice);
    ~AudioSystem() override;
    static AudioSystem* Of(Engine& engine);

    Mixer& GetMixer() { return mixer_; }
    SynthClips& Clips() { return clips_; }
    void SetMasterVolume(float v) { mixer_.SetMasterVolume(v); }
    float MasterVolume() const { return mixer_.MasterVolume(); }

    void Animate(Engine& engine, float dt, float unscaledDt) override;

    // Used by AudioSource.
    void Track(AudioSource& s);
    void Untrack(AudioSource& s);
    // Used by AudioListener: the listeners on active objects.
    void Listen(AudioListener& l);
    void Unlisten(AudioListener& l);

private:
    Engine& engine_;
    Mixer mixer_;
    SynthClips clips_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
};

}  // namespace hh
