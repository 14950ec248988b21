/*
 * Measures synthesised clips as sound, then checks the name lookup, the cache and determinism
 * around them. The parameterised suite runs once per catalogue entry against one shared SynthClips
 * object, filled before the first of those tests and freed after the last. The other tests call
 * the static functions or build their own SynthClips, so their cache counts start from empty and
 * do not depend on test order.
 */
#include "engine/audio/SynthClips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace hh {

// Failure messages name the clip rather than dumping its bytes.
void PrintTo(const SynthClipInfo& info, std::ostream* os) {
    *os << info.name;
}

namespace {

// All clips are made once for the suite, on all cores: it is the slow part.
class SynthClipsTest : public testing::TestWithParam<SynthClipInfo> {
protected:
    static void SetUpTestSuite() {
        clips = new SynthClips;
        clips->PreloadAll();
    }
    static void TearDownTestSuite() {
        delete clips;
        clips = nullptr;
    }
    // Static because gtest builds a new fixture object for each parameter; an ordinary member
    // would mean making the clips again for each one.
    static SynthClips* clips;
};

SynthClips* SynthClipsTest::clips = nullptr;

TEST_P(SynthClipsTest, SoundsLikeItShould) {
    const SynthClipInfo& info = GetParam();
    const std::shared_ptr<const AudioClip> clip = clips->Get(info.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), info.name);
    EXPECT_GE(clip->Length(), info.minLength);
    EXPECT_LE(clip->Length(), info.maxLength);

    const std::vector<float>& s = clip->Samples();
    double sum = 0.0, energy = 0.0;
    float peak = 0.0f;
    for (const float v : s) {
        // Has to come before the peak: std::max(peak, NaN) keeps the old peak, so a NaN would not
        // show up there.
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::abs(v));
        sum += v;
        energy += static_cast<double>(v) * v;
    }
    // Ten times the log of the mean square equals twenty times the log of the RMS, so -35 dB is an
    // RMS near 0.018 and -10 dB one near 0.32. The mean runs over the samples of all channels
    // together.
    const double rmsDb = 10.0 * std::log10(energy / static_cast<double>(s.size()));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.3f);    // made to be heard: normalised, not faint
    EXPECT_GT(rmsDb, -35.0);  // and not a click in a second of silence
    EXPECT_LT(rmsDb, -10.0);  // nor a wall of noise
    EXPECT_LT(std::abs(sum / static_cast<double>(s.size())), 1e-3);  // no DC

    const int ch = clip->Channels();
    const std::int64_t last = clip->FrameCount() - 1;
    for (int c = 0; c < ch; ++c) {
        SCOPED_TRACE(c);
        if (info.loops) {
            // The seam, last frame to first, is a step like any other in the clip.
            double steps = 0.0;
            for (std::int64_t i = 1; i <= last; ++i) {
                const double d = clip->At(i, c) - clip->At(i - 1, c);
                steps += d * d;
            }
            // RMS of the frame-to-frame steps; a clip of last + 1 frames has exactly last of them.
            // The added 1e-3 below keeps the limit above zero for a channel that barely moves.
            const double typicalStep = std::sqrt(steps / static_cast<double>(last));
            EXPECT_LE(std::abs(clip->At(0, c) - clip->At(last, c)), 4.0 * typicalStep + 1e-3);
        } else {
            // An effect starts and ends at silence: it can never click on or off.
            EXPECT_LT(std::abs(clip->At(0, c)), 0.01f);
            EXPECT_LT(std::abs(clip->At(last, c)), 0.01f);
        }
    }
}

// The clip name becomes the test name, so it must be unique and hold only letters, digits and
// underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(Catalogue, SynthClipsTest, testing::ValuesIn(SynthClips::Catalogue()),
                         [](const testing::TestParamInfo<SynthClipInfo>& p) { return p.param.name; });

TEST(SynthClipsNamesTest, EveryClipTheGameNamesExists) {
    for (const char* name :
         {"footstep_player", "footstep_enemy", "door_open", "door_close", "lock_open", "pick", "throw", "eat",
          "land", "jump", "catch_sting", "menu_music", "level_music", "chase_music", "loading_music"}) {
        EXPECT_NE(SynthClips::Find(name), nullptr) << name;
    }
    EXPECT_EQ(SynthClips::Find("footstep_ghost"), nullptr);
    EXPECT_EQ(SynthClips::Generate("footstep_player_9"), nullptr);
    EXPECT_EQ(SynthClips::Generate(""), nullptr);
    EXPECT_TRUE(SynthClips::Variants("nope").empty());
    // A clip without numbered variants is its own single variant.
    EXPECT_EQ(SynthClips::Variants("door_open"), std::vector<std::string>{"door_open"});
    EXPECT_EQ(SynthClips::Variants("footstep_player").size(), 4u);
    EXPECT_EQ(SynthClips::Variants("footstep_enemy").size(), 3u);
    for (const std::string& v : SynthClips::Variants("footstep_enemy"))
        EXPECT_NE(SynthClips::Find(v), nullptr) << v;
}

TEST(SynthClipsCacheTest, GetMakesOnceAndAliasesShareTheClip) {
    SynthClips clips;
    const auto first = clips.Get("footstep_player");
    ASSERT_NE(first, nullptr);
    // Comparing shared_ptrs compares addresses, so this proves one shared clip and not two equal
    // ones.
    EXPECT_EQ(clips.Get("footstep_player_1"), first);
    EXPECT_EQ(clips.Get("footstep_player"), first);
    EXPECT_EQ(clips.CachedCount(), 1);
    EXPECT_EQ(clips.Get("unknown"), nullptr);
    EXPECT_EQ(clips.CachedCount(), 1);
    EXPECT_EQ(clips.MemoryBytes(), first->MemoryBytes());
}

TEST(SynthClipsCacheTest, PreloadMakesExactlyTheNamedClips) {
    SynthClips clips;
    const std::vector<std::string> effects = SynthClips::EffectNames();
    // Four names give two clips: the unknown one is skipped and the repeat adds nothing.
    clips.Preload({"door_open", "nonsense", "door_open", "footstep_enemy"}, 2);
    EXPECT_EQ(clips.CachedCount(), 2);
    clips.Preload(effects, 3);
    // Equality also shows that the two clips cached above belong to the effects; one from outside
    // that list would push the count higher.
    EXPECT_EQ(clips.CachedCount(), static_cast<int>(effects.size()));
    for (const std::string& music : SynthClips::MusicNames())
        EXPECT_TRUE(SynthClips::Find(music)->loops) << music;
    EXPECT_EQ(effects.size() + SynthClips::MusicNames().size(), SynthClips::Catalogue().size());
}

TEST(SynthClipsCacheTest, GenerationIsDeterministicAndVariantsDiffer) {
    const auto a = SynthClips::Generate("footstep_player_2");
    const auto b = SynthClips::Generate("footstep_player_2");
    const auto other = SynthClips::Generate("footstep_player_3");
    ASSERT_TRUE(a && b && other);
    EXPECT_EQ(a->Samples(), b->Samples());
    EXPECT_NE(a->Samples(), other->Samples());
    EXPECT_EQ(SynthClips::Generate("lock_open")->Samples(), SynthClips::Generate("lock_open")->Samples());
}

}  // namespace
}  // namespace hh
