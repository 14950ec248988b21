/*
 * Checks how a sound clip describes its samples: length, lookup by frame and channel, and memory
 * use. Samples are interleaved, one per channel in each frame, so the frame count is samples over
 * channels and the length is frames over rate. Malformed constructor input is corrected so that
 * these sums still work.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

namespace hh {
namespace {

TEST(AudioClipTest, LengthIsFramesOverRate) {
    const AudioClip mono("mono", 22050, 1, std::vector<float>(11025, 0.0f));
    EXPECT_EQ(mono.FrameCount(), 11025);
    EXPECT_DOUBLE_EQ(mono.Length(), 0.5);

    const AudioClip stereo("stereo", 44100, 2, std::vector<float>(44100 * 2, 0.0f));
    EXPECT_EQ(stereo.FrameCount(), 44100);
    EXPECT_DOUBLE_EQ(stereo.Length(), 1.0);
}

TEST(AudioClipTest, MalformedInputIsMadeWellFormed) {
    // A stereo clip with half a frame at the end loses the half frame.
    const AudioClip partial("partial", 8000, 2, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    EXPECT_EQ(partial.FrameCount(), 2);
    EXPECT_EQ(partial.Samples().size(), 4u);

    // A rate of 0 becomes 1, so the length can be divided out: 2 frames at 1 Hz last 2 s.
    const AudioClip badRate("bad", 0, 1, {0.0f, 0.0f});
    EXPECT_EQ(badRate.SampleRate(), 1);
    EXPECT_DOUBLE_EQ(badRate.Length(), 2.0);

    // An unsupported channel count falls back to mono, which makes the three samples three frames.
    const AudioClip badChannels("six", 8000, 6, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(badChannels.Channels(), 1);
    EXPECT_EQ(badChannels.FrameCount(), 3);
}

TEST(AudioClipTest, AtReadsChannelsAndZeroOutside) {
    // Frame f, channel c is sample f * 2 + c, so At(1, 1) is the fourth value.
    const AudioClip stereo("s", 100, 2, {0.1f, -0.1f, 0.2f, -0.2f});
    EXPECT_FLOAT_EQ(stereo.At(1, 0), 0.2f);
    EXPECT_FLOAT_EQ(stereo.At(1, 1), -0.2f);
    EXPECT_FLOAT_EQ(stereo.At(2, 0), 0.0f);
    EXPECT_FLOAT_EQ(stereo.At(-1, 1), 0.0f);

    const AudioClip mono("m", 100, 1, {0.5f, 0.25f});
    EXPECT_FLOAT_EQ(mono.At(1, 1), 0.25f);  // a mono clip answers for either side
}

TEST(AudioClipTest, MemoryCountsTheSamples) {
    const AudioClip clip("c", 100, 1, std::vector<float>(1000, 0.0f));
    EXPECT_GE(clip.MemoryBytes(), 1000 * sizeof(float));
    EXPECT_LT(clip.MemoryBytes(), 1000 * sizeof(float) + 1024);
}

}  // namespace
}  // namespace hh
