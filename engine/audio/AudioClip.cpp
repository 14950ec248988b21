/*
 * Brings the samples into a consistent shape once, in the constructor, so the readers need only
 * check the frame range.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <utility>

namespace hh {

AudioClip::AudioClip(std::string name_, int sampleRate_, int channels_, std::vector<float> samples_)
    : name(std::move(name_)),
      sampleRate(std::max(1, sampleRate_)),
      channels(channels_ == 2 ? 2 : 1),
      frameCount(0),
      samples(std::move(samples_)) {
    // Integer division drops the partial frame: 7 stereo samples give 3 frames, and the resize
    // keeps 6.
    frameCount = static_cast<std::int64_t>(samples.size()) / channels;
    samples.resize(static_cast<std::size_t>(frameCount * channels));
}

double AudioClip::Length() const {
    return static_cast<double>(frameCount) / sampleRate;
}

float AudioClip::At(std::int64_t frame, int channel) const {
    if (frame < 0 || frame >= frameCount) return 0.0f;
    const int c = channels == 2 && channel == 1 ? 1 : 0;
    return samples[static_cast<std::size_t>(frame * channels + c)];
}

std::size_t AudioClip::MemoryBytes() const {
    // Counts capacity, not size, because shrinking a vector does not release its storage.
    return sizeof(AudioClip) + samples.capacity() * sizeof(float) + name.capacity();
}

}  // namespace hh
