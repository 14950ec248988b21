#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace hh {

AudioSystem::AudioSystem(Engine& engine, bool openDevice) : engine_(engine) {
    if (openDevice) {
        device_ = std::make_unique<AudioDevice>(mixer_, [](const std::string& line) { Log::Warn(line); });
        device_->Open();  // no sound card: the game runs on silently
    }
}

AudioSystem::~AudioSystem() {
    if (device_) device_->Close();
    for (AudioSource* s : sources_) s->id_ = SourceId{};
}

AudioSystem* AudioSystem::Of(Engine& engine) { return engine.GetSystem<AudioSystem>(); }

void AudioSystem::Track(AudioSource& s) {
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}

void AudioSystem::Untrack(AudioSource& s) { std::erase(sources_, &s); }

void AudioSystem::Listen(AudioListener& l) {
    if (std::find(listeners_.begin(), listeners_.end(), &l) == listeners_.end()) listeners_.push_back(&l);
}

void AudioSystem::Unlisten(AudioListener& l) { std::erase(listeners_, &l); }

void AudioSystem::Animate(Engine& engine, float, float unscaledDt) {
    // The ears are the first listener in the scene's order. A level has one,
    // so the scene is searched only when several are shown at once.
    AudioListener* listener = listeners_.size() == 1   ? listeners_.front()
                              : listeners_.empty() ? nullptr
                                                   : engine.FindComponent<AudioListener>();
    if (listener) {
        SceneObject& o = listener->Object();
        mixer_.SetListener(o.Position(), o.Right());
    }
    for (AudioSource* s : sources_)
        if (s->spatial && s->IsActiveAndEnabled()) mixer_.SetWorldPosition(s->id_, s->Object().Position());
    mixer_.Advance(unscaledDt);
}

}  // namespace hh
