// Sound sources on scene objects, stepped by the engine's frames.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() : te(Options()) {}
    // Static because te is built from it in the constructor's initialiser list.
    static test::TestEngineOptions Options() {
        test::TestEngineOptions o;
        o.installSystems = true;
        return o;
    }
    test::TestEngine te;
};

TEST_F(AudioSourceTest, PlaysForItsClipsLengthByFrameTimeEvenWhilePaused) {
    te.LoadText("s", R"({"objects": [{"name": "Door", "components": [
        {"type": "AudioSource", "clip": "door_open", "volume": 0.5}]}]})");
    auto* src = te->FindByName("Door")->GetComponent<AudioSource>();
    auto clip = AudioSystem::Of(*te)->Clips().Get("door_open");
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    te->SetTimeScale(0.0);  // a paused game still hears its sounds out
    // Counts frames until the source stops, with a cap so that a sound which does not end fails
    // the check instead of hanging the test.
    int frames = 0;
    while (src->IsPlaying() && frames < 10000) {
        te.Frames(1);
        ++frames;
    }
    // The source stops on the first frame at or past the clip's end, so the count may exceed the
    // length by up to one frame; 1e-9 absorbs rounding.
    EXPECT_NEAR(frames / 60.0, clip->Length(), 1.0 / 60.0 + 1e-9);
}

TEST_F(AudioSourceTest, AssigningTheSameClipKeepsPlayingAndAnotherStopsIt) {
    te.LoadText("s", R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "clip": "level_music", "loop": true}]}]})");
    auto* src = te->FindByName("Music")->GetComponent<AudioSource>();
    src->Play();
    te.Run(1.0);
    // Naming the clip already in place leaves playback and position alone, so code may assign it
    // repeatedly.
    src->SetClip(AudioClipRef{"level_music"});
    EXPECT_TRUE(src->IsPlaying());
    // 0.02 s is a little more than one frame of 1/60 s.
    EXPECT_NEAR(src->Time(), 1.0, 0.02);
    src->SetClip(AudioClipRef{"chase_music"});
    EXPECT_FALSE(src->IsPlaying());
    // Play() after the change starts the new clip at 0, not at the second reached in the old one.
    src->Play();
    EXPECT_NEAR(src->Time(), 0.0, 1e-9);
}

TEST_F(AudioSourceTest, HidingTheObjectStopsItsSoundAndUnknownClipsAreRefused) {
    te.LoadText("s", R"({"objects": [{"name": "Radio", "components": [
        {"type": "AudioSource", "clip": "menu_music", "playOnAwake": true}]}]})");
    auto* src = te->FindByName("Radio")->GetComponent<AudioSource>();
    // With playOnAwake the source plays as soon as the scene is loaded, before any frame has run.
    EXPECT_TRUE(src->IsPlaying());
    te->FindByName("Radio")->SetActive(false);
    EXPECT_FALSE(src->IsPlaying());
    te->Scenes().AddSceneText("bad", R"({"objects": [{"name": "X", "components": [
        {"type": "AudioSource", "clip": "kazoo"}]}]})");
    std::string err;
    // The unknown name makes the whole load fail, and the error text quotes the clip.
    EXPECT_FALSE(te->LoadSceneNow("bad", &err));
    EXPECT_NE(err.find("unknown sound clip \"kazoo\""), std::string::npos) << err;
}

}  // namespace
}  // namespace hh
