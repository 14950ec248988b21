#pragma once
// The sound card: SDL2's audio device, pulling blocks from a Mixer on SDL's audio thread.
// Not having one is normal (servers, CI, a phone with audio taken by a call): Open() then reports
// why, logs it once per device object, and the game runs on silently, its Mixer state unchanged.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace hh {

class Mixer;

struct AudioDeviceOptions {
    bool headless = false;    // open nothing at all, touch no SDL
    int sampleRate = 44100;   // Hz asked for; the device may choose another and the mixer follows
#if defined(__EMSCRIPTEN__)
    // A browser asks for sound on the page's main thread, between frames: at 20 frames a second
    // a block of 23 ms would run dry between two of them. 4096 frames is about 93 ms.
    int bufferFrames = 4096;
#else
    int bufferFrames = 1024;  // frames per callback asked for (about 23 ms at 44.1 kHz)
#endif
    std::string deviceName;   // empty: the system's default output
};

enum class AudioDeviceState {
    Closed,    // not opened yet, or closed
    Open,      // playing
    Headless,  // asked to open nothing
    Failed,    // no device could be opened; see the message
};

struct AudioDeviceStatus {
    AudioDeviceState state = AudioDeviceState::Closed;
    std::string message;  // what opened ("pulseaudio, 44100 Hz, 2 channels, 1024 frames") or why not
};

class AudioDevice {
public:
    using LogSink = std::function<void(const std::string&)>;  // standard error when empty

    // The mixer must outlive the device (Close() or the destructor stops the callbacks).
    explicit AudioDevice(Mixer& mixer, LogSink log = {});
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Closes any open device first. Never throws; a failure is the returned status.
    AudioDeviceStatus Open(const AudioDeviceOptions& options = {});
    void Close();

    const AudioDeviceStatus& Status() const { return status; }
    bool IsOpen() const { return status.state == AudioDeviceState::Open; }
    int SampleRate() const { return sampleRate; }      // Hz as opened; 0 when not open
    int Channels() const { return channels; }          // as opened; 0 when not open
    int BufferFrames() const { return bufferFrames; }  // as opened; 0 when not open
    // Blocks rendered so far (read from any thread).
    std::uint64_t CallbackCount() const { return callbacks.load(std::memory_order_relaxed); }

private:
    static void Callback(void* self, unsigned char* stream, int bytes);
    AudioDeviceStatus Fail(std::string message);

    Mixer& mixer;
    LogSink log;
    AudioDeviceStatus status;
    std::uint32_t device = 0;  // SDL_AudioDeviceID
    bool subsystemUp = false;
    bool failureLogged = false;
    int sampleRate = 0;
    int channels = 0;
    int bufferFrames = 0;
    std::atomic<std::uint64_t> callbacks{0};
};

}  // namespace hh
