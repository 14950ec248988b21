/*
 * Builds a complete WAV image in memory and writes it with a single call, so the sizes in the
 * header are known before any byte reaches the disk. The small helpers append fields byte by byte,
 * low byte first, whatever the machine's own byte order.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace hh {

namespace {

void PutU16(std::vector<unsigned char>& b, std::uint32_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void PutU32(std::vector<unsigned char>& b, std::uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

void PutTag(std::vector<unsigned char>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

}  // namespace

bool WriteWav(const AudioClip& clip, const std::string& path) {
    const std::uint32_t channels = static_cast<std::uint32_t>(clip.Channels());
    const std::uint32_t rate = static_cast<std::uint32_t>(clip.SampleRate());
    const std::size_t count = clip.Samples().size();
    // RIFF sizes are 32-bit.
    if (count * 2 > 0xFFFFFF00u) return false;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(count * 2);

    std::vector<unsigned char> bytes;
    bytes.reserve(44 + dataBytes);
    PutTag(bytes, "RIFF");
    // The size counts what follows this field: the 44-byte header less its first 8, plus the data.
    PutU32(bytes, 36 + dataBytes);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutU32(bytes, 16);
    PutU16(bytes, 1);  // PCM
    PutU16(bytes, channels);
    PutU32(bytes, rate);
    PutU32(bytes, rate * channels * 2);
    PutU16(bytes, channels * 2);
    PutU16(bytes, 16);
    PutTag(bytes, "data");
    PutU32(bytes, dataBytes);
    for (const float s : clip.Samples()) {
        // A NaN would pass through clamp and has no valid integer value, so non-finite samples
        // become silence.
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        const auto v = static_cast<std::int16_t>(std::lround(c * 32767.0f));
        PutU16(bytes, static_cast<std::uint16_t>(v));
    }

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may only reach the disk on closing, so a failed close counts as a failed
    // write.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace hh
