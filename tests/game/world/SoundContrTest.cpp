// The level's music player, called once a frame as the player controller does:
// the music runs on without restarts, a switch plays the other clip from its
// beginning, and a clip that ended starts again in the next frame.
#include "game/world/SoundContr.h"

#include "engine/audio/AudioSource.h"
#include "game/player/PlayerFixture.h"

namespace hh::test {
namespace {

class SoundContrTest : public PlayerFixture {
protected:
    // "pick" (0.4 s) and "throw" (0.55 s) stand in for the music: short clips end soon.
    void LoadMusic(bool loop = false) {
        te.LoadText("t", std::string(R"({"objects": [{"name": "Music", "components": [
            {"type": "AudioSource", "loop": )") +
                             (loop ? "true" : "false") + R"(},
            {"type": "SoundContr", "musicClip": "pick", "catchClip": "throw"}]}]})");
        music = Get<SoundContr>("Music");
        source = Get<AudioSource>("Music");
    }
    /// One frame of the player calling the music (or the chase music).
    void Frame(bool chased = false) {
        if (chased)
            music->PlayCatchSound();
        else
            music->PlayMusicSound();
        Frames(1);
    }
    SoundContr* music = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(SoundContrTest, OnCreationTheSourceTakesTheStoredSoundVolume) {
    LoadMusic();
    EXPECT_EQ(music->audioSource.Get(), source);
    EXPECT_EQ(source->volume, 0.0f);  // a fresh installation: no "Volume" yet
    Prefs().SetFloat("Volume", 0.4f);
    LoadMusic();
    EXPECT_EQ(source->volume, 0.4f);
}

TEST_F(SoundContrTest, CalledEveryFrameTheMusicNeverRestarts) {
    LoadMusic();
    double last = -1.0;
    for (int i = 0; i < 20; ++i) {
        Frame();
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_GT(source->Time(), last);
        last = source->Time();
    }
    EXPECT_EQ(source->clip.name, "pick");
}

TEST_F(SoundContrTest, AChaseSwitchesToItsClipFromTheBeginningAndBack) {
    LoadMusic(true);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_GT(source->Time(), 0.1);
    Frame(true);
    EXPECT_EQ(source->clip.name, "throw");
    EXPECT_NEAR(source->Time(), 1.0 / 60.0, 1e-3);
    for (int i = 0; i < 10; ++i) Frame(true);
    EXPECT_NEAR(source->Time(), 11.0 / 60.0, 1e-3);
    Frame();
    EXPECT_EQ(source->clip.name, "pick");
    EXPECT_NEAR(source->Time(), 1.0 / 60.0, 1e-3);
}

TEST_F(SoundContrTest, AFinishedClipStartsAgainInTheNextFrame) {
    LoadMusic(false);
    bool restarted = false;
    double last = 0.0;
    for (int i = 0; i < 40 && !restarted; ++i) {  // 0.4 s of clip in 0.67 s of frames
        Frame();
        ASSERT_TRUE(source->IsPlaying() || source->Time() == 0.0);
        restarted = source->Time() < last;
        last = source->Time();
    }
    EXPECT_TRUE(restarted);
    Frame();
    EXPECT_TRUE(source->IsPlaying());
}

}  // namespace
}  // namespace hh::test
