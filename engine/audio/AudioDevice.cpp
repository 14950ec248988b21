/*
 * Opens an SDL output device and lets its audio thread pull blocks from the mixer. Open() first
 * closes whatever was open, then goes headless, starts playback or ends in Fail(), which cleans up
 * through Close(). The callback reads the stream format too, so it is written before the device
 * exists, under SDL's device lock, or once the device is closed.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/audio/Mixer.h"

namespace hh {

AudioDevice::AudioDevice(Mixer& mixer_, LogSink log_) : mixer(mixer_), log(std::move(log_)) {}

AudioDevice::~AudioDevice() {
    Close();
}

AudioDeviceStatus AudioDevice::Fail(std::string message) {
    // The message already holds SDL's error as text, so the SDL calls in Close() cannot change it.
    Close();
    status = {AudioDeviceState::Failed, std::move(message)};
    if (!failureLogged) {
        failureLogged = true;
        const std::string line = "audio: " + status.message + "; the game goes on without sound";
        if (log) {
            log(line);
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    return status;
}

AudioDeviceStatus AudioDevice::Open(const AudioDeviceOptions& options) {
    Close();
    if (options.headless) {
        status = {AudioDeviceState::Headless, "headless: no audio device opened"};
        return status;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Fail(std::string("no audio driver (") + SDL_GetError() + ")");
    }
    // From here on Close() has to balance the init, even if no device opens.
    subsystemUp = true;

    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = std::clamp(options.sampleRate, 8000, 192000);
    want.format = AUDIO_F32SYS;  // not allowed to change: SDL converts to the device for us
    want.channels = 2;
    // Clamped before the cast, because Uint16 would wrap: 70000 becomes 8192, not 4464.
    want.samples = static_cast<Uint16>(std::clamp(options.bufferFrames, 64, 8192));
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have;
    SDL_zero(have);
    const char* name = options.deviceName.empty() ? nullptr : options.deviceName.c_str();
    const int allowed =
        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
    // The callback may run as soon as the device opens; it reads these.
    sampleRate = want.freq;
    channels = want.channels;
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &want, &have, allowed);
    if (id == 0) {
        const char* driver = SDL_GetCurrentAudioDriver();
        return Fail(std::string("no audio device on driver '") + (driver ? driver : "?") + "' (" +
                    SDL_GetError() + ")");
    }
    // Holds the callback off, so it cannot pair the new rate with the old channel count.
    SDL_LockAudioDevice(id);
    device = id;
    sampleRate = have.freq;
    channels = have.channels;
    bufferFrames = have.samples;
    SDL_UnlockAudioDevice(id);
    // SDL opens a device paused; passing 0 starts it.
    SDL_PauseAudioDevice(id, 0);

    const char* driver = SDL_GetCurrentAudioDriver();
    status = {AudioDeviceState::Open, std::string(driver ? driver : "?") + ", " + std::to_string(sampleRate) +
                                          " Hz, " + std::to_string(channels) + " channels, " +
                                          std::to_string(bufferFrames) + " frames"};
    return status;
}

void AudioDevice::Close() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);  // waits for a running callback
        device = 0;
    }
    if (subsystemUp) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
    }
    // Cleared only after the device is closed, since a running callback reads the rate and
    // channels.
    sampleRate = channels = bufferFrames = 0;
    // Failed and Headless are kept, so Status() still tells why there is no sound.
    if (status.state == AudioDeviceState::Open) status = {AudioDeviceState::Closed, "closed"};
}

void AudioDevice::Callback(void* userdata, unsigned char* stream, int bytes) {
    auto* self = static_cast<AudioDevice*>(userdata);
    const int channels = std::max(1, self->channels);
    // bytes covers all channels: 8192 bytes of stereo are 1024 frames of 8 bytes.
    const int frames = bytes / static_cast<int>(sizeof(float) * channels);
    // Nothing may unwind into SDL's C code; a failed block is a silent block.
    try {
        self->mixer.Render(reinterpret_cast<float*>(stream), frames, channels, self->sampleRate);
    } catch (...) {
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
    }
    // Relaxed is enough for a plain counter that publishes no other data.
    self->callbacks.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace hh
