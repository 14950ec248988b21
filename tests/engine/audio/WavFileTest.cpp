/*
 * Writes small clips to the temp folder and compares the resulting WAV file with expected bytes,
 * read back through little-endian helpers of its own. A second test expects a failed write to
 * report false and leave no file.
 */
#include "engine/audio/WavFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace hh {
namespace {

std::vector<unsigned char> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each byte is promoted to int, so the top one is made unsigned first: 128 or more shifted by 24
// would not fit an int.
std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::int16_t S16(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}

TEST(WavFileTest, WritesPcmHeaderAndClampedSamples) {
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "hh_wav_test.wav";
    const AudioClip clip("c", 22050, 2, {0.0f, 1.5f, -0.5f, -2.0f, 0.25f, 0.0f});
    ASSERT_TRUE(WriteWav(clip, path.string()));
    const std::vector<unsigned char> b = ReadAll(path);
    ASSERT_EQ(b.size(), 44u + 6 * 2);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes: 44 + 12 - 8 = 48.
    EXPECT_EQ(U32(b, 4), 36u + 12u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(b[20], 1);  // PCM
    EXPECT_EQ(b[22], 2);  // channels
    EXPECT_EQ(U32(b, 24), 22050u);
    EXPECT_EQ(U32(b, 28), 22050u * 4);
    EXPECT_EQ(b[34], 16);  // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(U32(b, 40), 12u);
    EXPECT_EQ(S16(b, 44), 0);
    EXPECT_EQ(S16(b, 46), 32767);   // 1.5 clamped
    // Samples scale by 32767 and round to nearest: -0.5 gives -16383.5, stored as -16384, and 0.25
    // gives 8191.75, stored as 8192.
    EXPECT_EQ(S16(b, 48), -16384);  // -0.5
    EXPECT_EQ(S16(b, 50), -32767);  // -2 clamped
    EXPECT_EQ(S16(b, 52), 8192);
    std::filesystem::remove(path);
}

TEST(WavFileTest, UnwritablePathFailsCleanly) {
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / "hh_no_such_folder" / "deeper" / "x.wav";
    const AudioClip clip("c", 8000, 1, {0.0f, 0.1f});
    EXPECT_FALSE(WriteWav(clip, path.string()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace hh
