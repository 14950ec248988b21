/*
 * Drives the mixer from both of its sides. The game side creates sources, sets their state and
 * moves them on with Advance(); the audio side calls Render(), which follows that state by a clock
 * and fills blocks of samples. Most tests replace the clock with a variable, so game time, clock
 * time and rendered time can be made to agree or drift apart on purpose. Gain changes are ramped
 * over one block, which is why many tests render a block before they measure. The last test runs
 * both sides on real threads.
 */
#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace hh {
namespace {

// With every sample the same, the output depends on gain alone and not on position. llround keeps
// a product just below a whole number from losing a frame: 0.3 s at 22050 Hz is 6615 frames.
std::shared_ptr<const AudioClip> ConstantClip(double seconds, float value = 0.5f, int rate = 22050) {
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    return std::make_shared<AudioClip>("constant", rate, 1, std::vector<float>(frames, value));
}

// A clip whose sample i is i / frames: easy to read a position back from.
std::shared_ptr<const AudioClip> RampClip(int frames, int rate) {
    // With as many frames as the rate, the value is also the position in seconds: frame 22050 of
    // 44100 holds 0.5.
    std::vector<float> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
    return std::make_shared<AudioClip>("ramp", rate, 1, std::move(s));
}

// A mixer on a hand-driven clock, so the audio thread's view of time is the test's.
class MixerTest : public testing::Test {
protected:
    // Declared ahead of the mixer, whose clock reads it through this; it must exist before the
    // mixer can ask for the time.
    double now = 100.0;
    Mixer mixer{[this] { return now; }};

    static constexpr int kRate = 44100;
    static constexpr int kBlock = 441;  // 10 ms

    // One frame: the clock moves, the game advances, the audio thread renders what fell due.
    std::vector<float> Frame(double dt, int frames = kBlock, int channels = 2) {
        // The order matters: the game's new position belongs to the new clock time, and the block
        // is rendered after both are in place.
        now += dt;
        mixer.Advance(dt);
        return Render(frames, channels);
    }

    std::vector<float> Render(int frames = kBlock, int channels = 2) {
        // Filled with a value outside the mixer's range of -1 to 1, so a sample that Render leaves
        // unwritten shows up in the checks.
        std::vector<float> out(static_cast<std::size_t>(frames * channels), 99.0f);
        mixer.Render(out.data(), frames, channels, kRate);
        return out;
    }

    SourceId Playing(std::shared_ptr<const AudioClip> clip, bool loop = false) {
        const SourceId id = mixer.CreateSource();
        // The clip goes in before Play(), which does nothing on a source without one.
        mixer.SetClip(id, std::move(clip));
        mixer.SetLoop(id, loop);
        mixer.Play(id);
        return id;
    }
};

float MaxAbs(const std::vector<float>& v) {
    float m = 0.0f;
    for (const float x : v) m = std::max(m, std::abs(x));
    return m;
}

// ---------------------------------------------------------------- game-side state

TEST_F(MixerTest, NonLoopingClipStopsOnTheFrameItsLengthIsReached) {
    struct Case {
        int frames;
        int rate;
        double dt;
    };
    // The clips last 1, 0.25, 1 and 0.125 s. Steps of 0.25 and 0.125 land exactly on the end, 1/60
    // brings rounding with it, and 0.03 overshoots: the fifth step reaches 0.15 s.
    const Case cases[] = {
        {22050, 22050, 0.25}, {11025, 44100, 0.125}, {22050, 22050, 1.0 / 60.0}, {1000, 8000, 0.03}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.rate << " Hz, dt " << c.dt);
        const auto clip = ConstantClip(static_cast<double>(c.frames) / c.rate, 0.5f, c.rate);
        const SourceId id = Playing(clip);
        // t adds up the same steps as the mixer does, so both carry the same rounding and can be
        // compared closely; before is the time one step earlier.
        double t = 0.0, before = 0.0;
        int frames = 0;
        while (mixer.IsPlaying(id)) {
            ASSERT_LT(frames, 10000);
            mixer.Advance(c.dt);
            before = t;
            t += c.dt;
            ++frames;
            if (t < clip->Length()) {
                EXPECT_TRUE(mixer.IsPlaying(id));
                EXPECT_DOUBLE_EQ(mixer.PlayPosition(id), t);
            }
        }
        // Together these pin the stop to one step: the time before it was short of the length, the
        // time after it is not.
        EXPECT_GE(t, clip->Length());
        EXPECT_LT(before, clip->Length());
        // Running out puts the position back to 0, as Stop() does.
        EXPECT_EQ(mixer.PlayPosition(id), 0.0);
        mixer.DestroySource(id);
    }
}

TEST_F(MixerTest, PitchScalesHowFastThePositionMoves) {
    const SourceId id = Playing(ConstantClip(1.0));
    mixer.SetPitch(id, 2.0f);
    // A quarter second at pitch 2 covers half a second of clip, so the second quarter reaches the
    // end.
    mixer.Advance(0.25);
    EXPECT_DOUBLE_EQ(mixer.PlayPosition(id), 0.5);
    mixer.Advance(0.25);
    EXPECT_FALSE(mixer.IsPlaying(id));
    // A pitch above the limit is cut to kMaxPitch, not refused.
    mixer.SetPitch(id, 100.0f);
    EXPECT_FLOAT_EQ(mixer.Pitch(id), Mixer::kMaxPitch);
}

TEST_F(MixerTest, LoopingClipWraps) {
    const SourceId id = Playing(ConstantClip(1.0), true);
    mixer.Advance(0.75);
    mixer.Advance(0.75);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_DOUBLE_EQ(mixer.PlayPosition(id), 0.5);
    // One step may pass the end many times: 0.5 + 10.25 = 10.75, which wraps to 0.75.
    mixer.Advance(10.25);
    EXPECT_DOUBLE_EQ(mixer.PlayPosition(id), 0.75);
}

TEST_F(MixerTest, PlayRestartsFromTheBeginning) {
    const SourceId id = Playing(ConstantClip(1.0));
    mixer.Advance(0.5);
    mixer.Play(id);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_EQ(mixer.PlayPosition(id), 0.0);

    mixer.Advance(0.25);
    mixer.Pause(id);
    mixer.Play(id);  // from a pause too: Resume() is what continues
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_EQ(mixer.PlayPosition(id), 0.0);
}

TEST_F(MixerTest, PauseHoldsThePositionAndResumeContinues) {
    const SourceId id = Playing(ConstantClip(1.0));
    mixer.Advance(0.25);
    mixer.Pause(id);
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_TRUE(mixer.IsPaused(id));
    // Time that passes during a pause is not owed afterwards; the position is still 0.25.
    mixer.Advance(5.0);
    EXPECT_DOUBLE_EQ(mixer.PlayPosition(id), 0.25);
    mixer.Resume(id);
    mixer.Advance(0.25);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_DOUBLE_EQ(mixer.PlayPosition(id), 0.5);

    // Unlike a pause, a stop gives up the position, which leaves Resume() with nothing to
    // continue.
    mixer.Stop(id);
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_EQ(mixer.PlayPosition(id), 0.0);
    mixer.Resume(id);  // nothing to resume after a stop
    EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST_F(MixerTest, AssigningTheSameClipEveryFrameDoesNotRestart) {
    const auto clip = ConstantClip(1.0);
    const SourceId id = Playing(clip);
    for (int frame = 0; frame < 30; ++frame) {
        // Same clip object each time, so the 30 steps of 0.01 s add up to 0.3 s undisturbed.
        mixer.SetClip(id, clip);
        mixer.Advance(0.01);
    }
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_NEAR(mixer.PlayPosition(id), 0.3, 1e-9);
}

TEST_F(MixerTest, AssigningAnotherClipStopsAndTheNextPlayStartsIt) {
    const auto first = ConstantClip(1.0);
    const auto second = ConstantClip(2.0);
    const SourceId id = Playing(first);
    mixer.Advance(0.4);
    mixer.SetClip(id, second);
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_EQ(mixer.PlayPosition(id), 0.0);
    EXPECT_EQ(mixer.Clip(id), second);
    mixer.Play(id);
    // 1.5 s is beyond the first clip's end, so still playing shows that the second one is running.
    mixer.Advance(1.5);
    EXPECT_TRUE(mixer.IsPlaying(id));  // the longer clip, from 0
    EXPECT_DOUBLE_EQ(mixer.PlayPosition(id), 1.5);

    // Taking the clip away stops the source too.
    mixer.SetClip(id, nullptr);
    EXPECT_FALSE(mixer.IsPlaying(id));
    mixer.Play(id);  // nothing to play
    EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST_F(MixerTest, SetPlayPositionStaysInsideTheClip) {
    const SourceId id = Playing(ConstantClip(1.0));
    mixer.SetPlayPosition(id, 0.6);
    EXPECT_DOUBLE_EQ(mixer.PlayPosition(id), 0.6);
    // A position past the end is held just inside the clip, so the source plays on instead of
    // ending there.
    mixer.SetPlayPosition(id, 7.0);
    EXPECT_LT(mixer.PlayPosition(id), 1.0);
    EXPECT_TRUE(mixer.IsPlaying(id));
    mixer.SetPlayPosition(id, -3.0);
    EXPECT_EQ(mixer.PlayPosition(id), 0.0);
}

TEST_F(MixerTest, DestroyedHandlesStayDeadWhenTheirSlotIsReused) {
    const SourceId first = Playing(ConstantClip(1.0));
    mixer.DestroySource(first);
    EXPECT_FALSE(mixer.IsValid(first));
    const SourceId second = mixer.CreateSource();
    EXPECT_TRUE(mixer.IsValid(second));
    // The two handles differ although the slot is reused; that difference is what lets the mixer
    // tell a stale handle from a live one.
    EXPECT_NE(first, second);
    // The old handle reaches nothing, even though the slot is the same.
    mixer.SetClip(first, ConstantClip(1.0));
    mixer.Play(first);
    EXPECT_FALSE(mixer.IsPlaying(first));
    EXPECT_FALSE(mixer.IsPlaying(second));
    // Neither SetClip nor Play through the old handle reached the new source.
    EXPECT_EQ(mixer.Clip(second), nullptr);
    EXPECT_EQ(mixer.SourceCount(), 1);
    // A default-made handle refers to no source.
    EXPECT_FALSE(mixer.IsValid(SourceId{}));
}

TEST_F(MixerTest, OneShotsOverlapWithoutTouchingTheMainClip) {
    const SourceId id = mixer.CreateSource();
    const auto step = ConstantClip(0.3);
    mixer.PlayOneShot(id, step);
    mixer.Advance(0.1);
    mixer.PlayOneShot(id, step);
    // IsPlaying() speaks of the main clip; one-shots are counted separately.
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_EQ(mixer.OneShotCount(id), 2);
    // At 0.3 s the first shot ends, and the second, begun at 0.1 s, has 0.1 s to go.
    mixer.Advance(0.2);  // the first has played its 0.3 s
    EXPECT_EQ(mixer.OneShotCount(id), 1);
    mixer.Advance(0.1);
    EXPECT_EQ(mixer.OneShotCount(id), 0);

    // Stop/Play of the main clip leave one-shots alone.
    mixer.SetClip(id, ConstantClip(1.0));
    mixer.Play(id);
    mixer.PlayOneShot(id, step);
    mixer.Stop(id);
    EXPECT_EQ(mixer.OneShotCount(id), 1);
    mixer.StopOneShots(id);
    EXPECT_EQ(mixer.OneShotCount(id), 0);

    // Asks for five more than the limit; the count stops at kMaxOneShots.
    for (int i = 0; i < Mixer::kMaxOneShots + 5; ++i) mixer.PlayOneShot(id, step);
    EXPECT_EQ(mixer.OneShotCount(id), Mixer::kMaxOneShots);
}

// ---------------------------------------------------------------- the mix

TEST_F(MixerTest, MasterVolumeZeroGivesExactSilence) {
    Playing(ConstantClip(2.0), true);
    // Set before the first block is rendered, so there is no louder gain to ramp down from and
    // even the first sample is 0.
    mixer.SetMasterVolume(0.0f);
    for (int i = 0; i < 3; ++i) {
        const std::vector<float> out = Frame(0.01);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    }
}

TEST_F(MixerTest, MasterVolumeZeroAfterSoundSilencesFromTheNextBlock) {
    Playing(ConstantClip(2.0), true);
    EXPECT_GT(MaxAbs(Frame(0.01)), 0.4f);
    mixer.SetMasterVolume(0.0f);
    const std::vector<float> ramp = Frame(0.01);  // ramps down over one block: no click
    EXPECT_GT(ramp.front(), 0.0f);
    EXPECT_EQ(ramp.back(), 0.0f);
    const std::vector<float> out = Frame(0.01);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    mixer.SetMasterVolume(1.0f);
    // This block carries the ramp back up; the full level is measured in the one after it.
    Frame(0.01);
    EXPECT_NEAR(MaxAbs(Frame(0.01)), 0.5f, 1e-6f);
}

TEST_F(MixerTest, VolumeScalesTheOutput) {
    const float volumes[] = {1.0f, 0.5f, 0.25f, 0.0f};
    for (const float v : volumes) {
        SCOPED_TRACE(v);
        const SourceId id = Playing(ConstantClip(1.0, 0.8f), true);
        // The volume is in place before the source's first block, so the whole block has the final
        // gain.
        mixer.SetVolume(id, v);
        const std::vector<float> out = Frame(0.01);
        for (const float x : out) ASSERT_NEAR(x, 0.8f * v, 1e-6f);
        mixer.DestroySource(id);
        // A destroyed source still needs a block to fade. Without this one its tail would be added
        // to the next volume's output.
        Frame(0.01);  // the old voice fades away
    }
}

TEST_F(MixerTest, OneShotsAreMixedWithTheSourceVolume) {
    const SourceId id = mixer.CreateSource();
    mixer.SetVolume(id, 0.5f);
    mixer.PlayOneShot(id, ConstantClip(1.0, 0.8f), 0.5f);
    mixer.PlayOneShot(id, ConstantClip(1.0, 0.8f), 0.5f);
    const std::vector<float> out = Frame(0.01);
    // Each shot gives 0.8 * 0.5 * 0.5 = 0.2, shot volume times source volume, and the two add up
    // to 0.4.
    for (const float x : out) ASSERT_NEAR(x, 2 * 0.8f * 0.5f * 0.5f, 1e-6f);
}

TEST_F(MixerTest, ClipsAreResampledToTheOutputRate) {
    // A ramp at 22050 Hz read at 44100 Hz: every output frame is half a clip frame further on.
    const int frames = 4410;
    Playing(RampClip(frames, 22050), true);
    // 400 output frames use 200 clip frames, well short of the loop point. Output frame 100 reads
    // clip frame 50, about 0.0113.
    const std::vector<float> out = Frame(0.0, 400, 1);
    for (int j = 0; j < 400; ++j) {
        ASSERT_NEAR(out[static_cast<std::size_t>(j)], (j * 0.5f) / frames, 1e-5f) << j;
    }
}

TEST_F(MixerTest, OutputChannelsBeyondStereoAreSilentAndMonoIsTheAverage) {
    const SourceId id = Playing(ConstantClip(1.0, 0.5f), true);
    mixer.SetSpatial(id, true);
    mixer.SetWorldPosition(id, {-1.0f, 0.0f, 0.0f});  // hard left: left 1, right 0
    const std::vector<float> quad = Frame(0.0, 64, 4);
    for (int f = 0; f < 64; ++f) {
        // Channels are interleaved, so channel c of frame f is at f * 4 + c.
        EXPECT_NEAR(quad[static_cast<std::size_t>(f * 4)], 0.5f, 1e-6f);
        EXPECT_NEAR(quad[static_cast<std::size_t>(f * 4 + 1)], 0.0f, 1e-6f);
        EXPECT_EQ(quad[static_cast<std::size_t>(f * 4 + 2)], 0.0f);
        EXPECT_EQ(quad[static_cast<std::size_t>(f * 4 + 3)], 0.0f);
    }
    // Left 0.5 and right 0 average to 0.25.
    const std::vector<float> mono = Frame(0.0, 64, 1);
    for (const float x : mono) EXPECT_NEAR(x, 0.25f, 1e-6f);
}

TEST_F(MixerTest, TheMixIsClampedToFullScale) {
    for (int i = 0; i < 4; ++i) Playing(ConstantClip(1.0, 0.9f), true);
    const std::vector<float> out = Frame(0.01);
    // The sum would be 4 * 0.9 = 3.6; each sample is cut to exactly 1.
    for (const float x : out) ASSERT_EQ(x, 1.0f);
}

// ---------------------------------------------------------------- space

TEST(MixerSpatialTest, FalloffBetweenMinAndMaxDistance) {
    struct Case {
        Falloff falloff;
        float distance;
        float gain;
    };
    // min 2 m, max 10 m; inverse: (2/d - 0.2) / 0.8
    const Case cases[] = {
        {Falloff::Linear, 0.5f, 1.0f},    {Falloff::Linear, 2.0f, 1.0f},     {Falloff::Linear, 6.0f, 0.5f},
        {Falloff::Linear, 10.0f, 0.0f},   {Falloff::Linear, 50.0f, 0.0f},    {Falloff::Inverse, 1.0f, 1.0f},
        {Falloff::Inverse, 4.0f, 0.375f}, {Falloff::Inverse, 8.0f, 0.0625f}, {Falloff::Inverse, 10.0f, 0.0f},
        {Falloff::Inverse, 30.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.falloff == Falloff::Linear ? "linear " : "inverse ") << c.distance);
        SpatialSettings s;
        s.enabled = true;
        s.minDistance = 2.0f;
        s.maxDistance = 10.0f;
        s.falloff = c.falloff;
        s.position = {0.0f, 0.0f, c.distance};  // straight ahead: both ears alike
        const StereoGain g = Mixer::SpatialGain(s, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        EXPECT_NEAR(g.left, c.gain, 1e-5f);
        EXPECT_NEAR(g.right, c.gain, 1e-5f);
    }
}

TEST(MixerSpatialTest, PanningFollowsTheListenersRightVector) {
    SpatialSettings s;
    s.enabled = true;
    // The sources here are at most about 4.24 m away, inside the minimum distance, so falloff
    // stays at 1 and panning alone is measured.
    s.minDistance = 5.0f;
    s.maxDistance = 20.0f;
    s.position = {-3.0f, 0.0f, 0.0f};
    const Vec3 listener{0.0f, 0.0f, 0.0f};

    const StereoGain left = Mixer::SpatialGain(s, listener, {1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(left.left, 1.0f);
    EXPECT_NEAR(left.right, 0.0f, 1e-6f);

    // The listener turned round: the same source is now on the right.
    const StereoGain turned = Mixer::SpatialGain(s, listener, {-1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(turned.left, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(turned.right, 1.0f);

    // Half way round to the left: the near ear full, the far ear down, nothing boosted.
    s.position = {-3.0f, 0.0f, 3.0f};
    const StereoGain diagonal = Mixer::SpatialGain(s, listener, {1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(diagonal.left, 1.0f);
    EXPECT_GT(diagonal.right, 0.2f);
    EXPECT_LT(diagonal.right, 0.8f);

    // On top of the listener: centred.
    s.position = listener;
    // At zero distance there is no direction to pan by, so both ears get the same gain.
    const StereoGain centre = Mixer::SpatialGain(s, listener, {1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(centre.left, centre.right);
}

TEST_F(MixerTest, ASourceOnTheLeftIsLouderInTheLeftChannel) {
    const SourceId id = Playing(ConstantClip(1.0, 0.5f), true);
    mixer.SetSpatial(id, true);
    mixer.SetDistanceRange(id, 1.0f, 10.0f);
    mixer.SetListener({10.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -2.0f});  // facing +x: right is -z
    mixer.SetWorldPosition(id, {12.0f, 0.0f, 13.0f});              // ahead and to the left
    // The source lies 2 m ahead and 3 m to the left, about 3.6 m away and so within the range. The
    // block below has to carry these same gains.
    const StereoGain g = mixer.Gain(id);
    EXPECT_GT(g.left, g.right);
    const std::vector<float> out = Frame(0.01);
    EXPECT_NEAR(out[0], 0.5f * g.left, 1e-5f);
    EXPECT_NEAR(out[1], 0.5f * g.right, 1e-5f);
    EXPECT_GT(out[0], out[1] * 1.5f);

    // Walking away past max distance: silence.
    mixer.SetWorldPosition(id, {30.0f, 0.0f, 10.0f});
    // The change of gain is ramped over this block; silence is due in the next.
    Frame(0.01);
    EXPECT_EQ(MaxAbs(Frame(0.01)), 0.0f);
}

// ---------------------------------------------------------------- audio thread following the game

TEST_F(MixerTest, HeardPositionFollowsTheGameWithoutJumps) {
    const SourceId id = Playing(RampClip(44100, 44100), true);
    // 2.5 s of a one second loop, so the comparison also covers two wraps.
    for (int i = 0; i < 250; ++i) Frame(0.01);
    const std::optional<double> heard = mixer.HeardPosition(id);
    // HeardPosition() is empty for a source the audio side does not hold, so it is checked before
    // it is dereferenced.
    ASSERT_TRUE(heard.has_value());
    EXPECT_NEAR(*heard, mixer.PlayPosition(id), 0.002);
    EXPECT_EQ(mixer.ResyncCount(), 0);
}

TEST_F(MixerTest, SoundStartedThisFrameKeepsItsAttack) {
    // Played mid-frame: the game says it is already a frame in, but the first sample heard is the
    // clip's first, and the audio thread keeps that frame as latency instead of jumping.
    Frame(0.01);
    const SourceId id = Playing(RampClip(44100, 44100));
    const std::vector<float> out = Frame(0.01, kBlock, 1);
    // Starting at the game's position instead would make the first sample 441 / 44100 = 0.01 and
    // cut off the beginning.
    for (const int i : {0, 100, 300}) EXPECT_NEAR(out[static_cast<std::size_t>(i)], i / 44100.0f, 1e-5f) << i;
    for (int i = 0; i < 20; ++i) Frame(0.01);
    EXPECT_EQ(mixer.ResyncCount(), 0);
    EXPECT_TRUE(mixer.IsPlaying(id));
}

TEST_F(MixerTest, AJumpInTheGameIsFollowedWithinABlock) {
    const SourceId id = Playing(RampClip(44100, 44100), true);
    for (int i = 0; i < 10; ++i) Frame(0.01);
    mixer.SetPlayPosition(id, 0.7);
    Frame(0.01);
    // The count tells a deliberate jump from ordinary following: one leap in the game makes one
    // resync.
    EXPECT_EQ(mixer.ResyncCount(), 1);
    ASSERT_TRUE(mixer.HeardPosition(id).has_value());
    EXPECT_NEAR(*mixer.HeardPosition(id), 0.71, 0.002);
    // Once there, it plays what the game says: the ramp's value is the position.
    const std::vector<float> out = Frame(0.01, kBlock, 1);
    EXPECT_NEAR(out[0], 0.71f, 0.002f);
}

TEST_F(MixerTest, AClampedFrameTimeIsFollowedBack) {
    // The game passes less time than passed (a clamped long frame): what is heard goes back to the
    // game's position rather than drifting ahead of it.
    const SourceId id = Playing(RampClip(44100 * 4, 44100), true);
    for (int i = 0; i < 10; ++i) Frame(0.01);
    for (int i = 0; i < 30; ++i) {  // 300 ms pass and are rendered...
        // The clock and the rendering go on without Advance(), so the sound reaches about 0.4 s
        // while the game stays at 0.1 s.
        now += 0.01;
        Render();
    }
    now += 0.01;
    mixer.Advance(0.05);  // ...but the game moves on by 50 ms only
    Render();
    // The game is now at 0.15 s, far behind what is heard, so the audio side has to go back once.
    EXPECT_EQ(mixer.ResyncCount(), 1);
    ASSERT_TRUE(mixer.HeardPosition(id).has_value());
    EXPECT_NEAR(*mixer.HeardPosition(id), mixer.PlayPosition(id), 0.002);
}

TEST_F(MixerTest, AStalledGameDoesNotStopTheSound) {
    // No Advance for half a second (a level loading): the audio thread extrapolates and plays on.
    const SourceId id = Playing(RampClip(44100 * 4, 44100), true);
    for (int i = 0; i < 10; ++i) Frame(0.01);
    for (int i = 0; i < 49; ++i) {
        now += 0.01;
        EXPECT_GT(MaxAbs(Render()), 0.0f);
    }
    now += 0.01;
    // Pays back the whole stall in one step: 49 blocks and this one make 0.5 s, so both sides
    // stand at 0.6 s and no resync is needed.
    mixer.Advance(0.5);
    Render();
    EXPECT_EQ(mixer.ResyncCount(), 0);
    EXPECT_NEAR(*mixer.HeardPosition(id), mixer.PlayPosition(id), 0.002);
}

TEST_F(MixerTest, StopAndPauseFadeOutAndResumeContinuesWhereItWas) {
    const SourceId id = Playing(ConstantClip(4.0, 0.5f), true);
    for (int i = 0; i < 5; ++i) Frame(0.01);
    mixer.Pause(id);
    // The first sample is still audible and the last is 0: the fade takes exactly this block.
    const std::vector<float> fading = Frame(0.01);
    EXPECT_GT(fading[0], 0.0f);
    EXPECT_EQ(fading.back(), 0.0f);
    const double held = *mixer.HeardPosition(id);
    EXPECT_EQ(MaxAbs(Frame(0.01)), 0.0f);
    // Compared exactly, as the position must not creep while the source is paused.
    EXPECT_EQ(*mixer.HeardPosition(id), held);
    mixer.Resume(id);
    Frame(0.01);
    EXPECT_NEAR(MaxAbs(Frame(0.01)), 0.5f, 1e-6f);
    // The block heard during the fade put the audio side slightly ahead of the held game position,
    // and that is not treated as a jump.
    EXPECT_EQ(mixer.ResyncCount(), 0);

    mixer.Stop(id);
    Frame(0.01);
    EXPECT_EQ(MaxAbs(Frame(0.01)), 0.0f);
    // After a stop, unlike a pause, the audio side lets go of the source and has no position to
    // report.
    EXPECT_FALSE(mixer.HeardPosition(id).has_value());
}

TEST_F(MixerTest, TimeStandingStillHoldsTheSoundAfterAMoment) {
    const SourceId id = Playing(RampClip(44100 * 4, 44100), true);
    for (int i = 0; i < 10; ++i) Frame(0.01);
    // A few frames of zero game time (the clock runs on): the sound plays on, nothing jumps.
    for (int i = 0; i < 5; ++i) {
        now += 0.01;
        mixer.Advance(0.0);
        EXPECT_GT(MaxAbs(Render()), 0.0f);
    }
    EXPECT_EQ(mixer.ResyncCount(), 0);
    // Still zero time: what is heard holds.
    for (int i = 0; i < 10; ++i) {
        now += 0.01;
        mixer.Advance(0.0);
        Render();
    }
    // Fifteen blocks without game time have passed. The sound has come to rest, and one more block
    // must neither be heard nor move it.
    const std::optional<double> held = mixer.HeardPosition(id);
    now += 0.01;
    mixer.Advance(0.0);
    EXPECT_EQ(MaxAbs(Render()), 0.0f);
    EXPECT_EQ(mixer.HeardPosition(id), held);
    // Ten frames of 0.01 s ran before time stood still, and the game's own position has stayed
    // there.
    EXPECT_DOUBLE_EQ(mixer.PlayPosition(id), 0.1);
    // Time moves again: the sound comes back at the game's position.
    for (int i = 0; i < 3; ++i) Frame(0.01);
    EXPECT_GT(MaxAbs(Frame(0.01)), 0.0f);
    // Picking up again may or may not take a resync; more than one would mean the sound is hunting
    // for its place.
    EXPECT_LE(mixer.ResyncCount(), 1);
    EXPECT_NEAR(*mixer.HeardPosition(id), mixer.PlayPosition(id), 0.002);
}

TEST_F(MixerTest, AClipThatEndedOnTheAudioThreadIsNotPlayedAgain) {
    const SourceId id = Playing(ConstantClip(0.05, 0.5f));
    Frame(0.01);
    for (int i = 0; i < 10; ++i) {
        // Ten blocks cover 0.1 s, twice the clip's 0.05 s, while the game still stands at 0.01 s.
        now += 0.01;
        Render();  // the game lags; the audio thread reaches the end first
    }
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_EQ(MaxAbs(Render()), 0.0f);
    mixer.Advance(0.01);  // still "playing" for the game, by a clamped frame
    // Following the game's position of 0.02 s here would play the clip's tail a second time.
    EXPECT_EQ(MaxAbs(Render()), 0.0f);
}

TEST_F(MixerTest, RenderRefusesNonsenseWithoutTouchingMemoryItShouldNot) {
    Playing(ConstantClip(1.0), true);
    std::vector<float> out(8, 7.0f);
    // With no buffer, no frames or no channels there is nothing to fill, so the samples keep their
    // 7.
    mixer.Render(nullptr, 4, 2, kRate);
    mixer.Render(out.data(), 0, 2, kRate);
    mixer.Render(out.data(), 4, 0, kRate);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 7.0f; }));
    // Here the buffer is usable and just the rate is not, so it is filled with silence.
    mixer.Render(out.data(), 4, 2, 0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
}

TEST(MixerThreadTest, GameAndAudioThreadsRunTogether) {
    Mixer mixer;  // the real clock
    const auto a = ConstantClip(0.05, 0.3f);
    const auto b = ConstantClip(0.5, 0.2f, 44100);
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    // The audio side: renders without a pause until told to stop. At 48000 Hz both clips, at 22050
    // and 44100 Hz, have to be resampled.
    std::thread audio([&] {
        std::vector<float> out(256 * 2);
        while (!done.load()) {
            mixer.Render(out.data(), 256, 2, 48000);
            for (const float v : out) {
                // Written as a negated range so that NaN, which fails every comparison, is caught
                // as well.
                if (!(v >= -1.0f && v <= 1.0f)) std::abort();
            }
            ++blocks;
        }
    });
    std::vector<SourceId> ids;
    for (int frame = 0; frame < 3000; ++frame) {
        // Sources are added faster than they are removed below, about 429 against 60, so the
        // number to mix keeps growing.
        if (frame % 7 == 0) ids.push_back(mixer.CreateSource());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const SourceId id = ids[i];
            // Changing to the other clip stops the source, and the check below starts it again, so
            // stops and starts are mixed in with the rendering.
            mixer.SetClip(id, (frame + static_cast<int>(i)) % 11 == 0 ? b : a);
            mixer.SetSpatial(id, i % 2 == 0);
            mixer.SetWorldPosition(id, {static_cast<float>(frame % 13), 0.0f, 1.0f});
            if (!mixer.IsPlaying(id)) mixer.Play(id);
            if (frame % 5 == 0) mixer.PlayOneShot(id, a, 0.5f);
        }
        if (frame % 50 == 0 && !ids.empty()) {
            mixer.DestroySource(ids.front());
            ids.erase(ids.begin());
        }
        // Flips the master volume every 50 frames, so its ramps run during the other changes.
        mixer.SetMasterVolume(frame % 100 < 50 ? 1.0f : 0.0f);
        mixer.Advance(0.001);
    }
    // Let the audio thread see the final state at least once.
    const int seen = blocks.load();
    while (blocks.load() < seen + 2) std::this_thread::yield();
    // Has to be set before the join, as the audio loop ends on nothing else.
    done = true;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
}

}  // namespace
}  // namespace hh
