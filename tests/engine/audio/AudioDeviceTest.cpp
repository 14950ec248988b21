/*
 * Opens the audio device under a missing driver, in headless mode and under SDL's dummy driver,
 * and checks the status reported each time. The driver is chosen through an environment variable,
 * which has to be set before Open() and is put back when the test ends. A Mixer is handed to each
 * device but keeps its own state, so it goes on working when no device opens.
 */
#include "engine/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"

namespace hh {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name_, const char* value) : name(name_) {
        // Copied into a string at once, because setenv may invalidate the pointer getenv returned.
        // The name itself is kept as a bare pointer and must outlive this object, as a literal
        // does.
        if (const char* old = std::getenv(name)) previous = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (previous) {
            setenv(name, previous->c_str(), 1);
        } else {
            // A variable that did not exist is removed again; an empty value would not be the same
            // thing.
            unsetenv(name);
        }
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

TEST(AudioDeviceTest, NoDriverIsAReportedFailureLoggedOnce) {
    // Declared before the device, so it is destroyed after it and the variable holds for the
    // device's whole life.
    const ScopedEnv driver("SDL_AUDIODRIVER", "hh_no_such_driver");
    Mixer mixer;
    std::vector<std::string> log;
    AudioDevice device(mixer, [&log](const std::string& line) { log.push_back(line); });
    const AudioDeviceStatus first = device.Open();
    EXPECT_EQ(first.state, AudioDeviceState::Failed);
    EXPECT_FALSE(first.message.empty());
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.SampleRate(), 0);
    // The second attempt reports the failure again but adds no second line to the log.
    EXPECT_EQ(device.Open().state, AudioDeviceState::Failed);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("without sound"), std::string::npos);

    // The game goes on: the mixer's state is the game's, device or not.
    const SourceId id = mixer.CreateSource();
    // 1000 frames at 1000 Hz last 1 s, so the second Advance of 0.5 reaches the end.
    mixer.SetClip(id, std::make_shared<AudioClip>("c", 1000, 1, std::vector<float>(1000, 0.1f)));
    mixer.Play(id);
    mixer.Advance(0.5);
    EXPECT_TRUE(mixer.IsPlaying(id));
    mixer.Advance(0.5);
    EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST(AudioDeviceTest, HeadlessOpensNothing) {
    Mixer mixer;
    int logged = 0;
    AudioDevice device(mixer, [&logged](const std::string&) { ++logged; });
    AudioDeviceOptions options;
    options.headless = true;
    EXPECT_EQ(device.Open(options).state, AudioDeviceState::Headless);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.CallbackCount(), 0u);
    EXPECT_EQ(logged, 0);
}

TEST(AudioDeviceTest, DummyDriverOpensAndCloses) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Mixer mixer;
    AudioDevice device(mixer, [](const std::string&) {});
    AudioDeviceOptions options;
    options.sampleRate = 48000;
    options.bufferFrames = 512;
    const AudioDeviceStatus status = device.Open(options);
    ASSERT_EQ(status.state, AudioDeviceState::Open) << status.message;
    EXPECT_TRUE(device.IsOpen());
    // The driver may settle on other values than those asked for, so the test requires just usable
    // ones.
    EXPECT_GT(device.SampleRate(), 0);
    EXPECT_GE(device.Channels(), 1);
    EXPECT_GT(device.BufferFrames(), 0);
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.Status().state, AudioDeviceState::Closed);
    // And again: the subsystem was shut down cleanly and comes back.
    EXPECT_EQ(device.Open(options).state, AudioDeviceState::Open);
}

}  // namespace
}  // namespace hh
