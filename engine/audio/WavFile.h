#pragma once
// Writing clips out as .wav files: for listening to the synthesised sounds outside the game.
#include <string>

#include "engine/audio/AudioClip.h"

namespace hh {

// 16-bit PCM at the clip's rate and channel count; samples outside -1..1 are clamped. False (and
// no partial file left behind) when the file cannot be written.
bool WriteWav(const AudioClip& clip, const std::string& path);

}  // namespace hh
