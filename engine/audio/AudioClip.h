#pragma once
// A sound held in memory: float samples, mono or stereo, at the clip's own sample rate. The mixer
// resamples at play time, so clips may use a low rate (22050 Hz) to save memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hh {

class AudioClip {
public:
    // samples: interleaved frames (L R L R ... for stereo), nominally -1..1.
    // sampleRate is clamped to >= 1 Hz, channels to 1..2 (anything else is read as mono), and a
    // trailing partial frame is dropped, so a clip is always well formed.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }  // Hz
    int Channels() const { return channels; }      // 1 or 2
    std::int64_t FrameCount() const { return frameCount; }
    double Length() const;  // seconds: FrameCount() / SampleRate()
    const std::vector<float>& Samples() const { return samples; }
    // One sample; frame outside [0, FrameCount()) reads 0. A mono clip answers any channel.
    float At(std::int64_t frame, int channel) const;
    std::size_t MemoryBytes() const;  // sample storage plus the object itself

private:
    std::string name;
    int sampleRate;
    int channels;
    std::int64_t frameCount;
    std::vector<float> samples;
};

}  // namespace hh
