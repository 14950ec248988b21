#pragma once
// The generators behind SynthClips, one per sound; internal to engine/audio. Each is a pure
// function of its arguments: the same clip, sample for sample, on every call.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace hh::synth {

inline constexpr int kEffectRate = 44100;  // short effects, mono: crisp transients, little memory
inline constexpr int kMusicRate = 22050;   // long stereo loops: half the memory; reverb hides the top

std::shared_ptr<AudioClip> FootstepPlayer(const std::string& name, int variant);
std::shared_ptr<AudioClip> FootstepEnemy(const std::string& name, int variant);
std::shared_ptr<AudioClip> DoorOpen(const std::string& name);
std::shared_ptr<AudioClip> DoorClose(const std::string& name);
std::shared_ptr<AudioClip> LockOpen(const std::string& name);
std::shared_ptr<AudioClip> Pick(const std::string& name);
std::shared_ptr<AudioClip> Throw(const std::string& name);
std::shared_ptr<AudioClip> Eat(const std::string& name);
std::shared_ptr<AudioClip> Land(const std::string& name);
std::shared_ptr<AudioClip> Jump(const std::string& name);
std::shared_ptr<AudioClip> CatchSting(const std::string& name);

std::shared_ptr<AudioClip> MenuMusic(const std::string& name);
std::shared_ptr<AudioClip> LevelMusic(const std::string& name);
std::shared_ptr<AudioClip> ChaseMusic(const std::string& name);
std::shared_ptr<AudioClip> LoadingMusic(const std::string& name);

}  // namespace hh::synth
