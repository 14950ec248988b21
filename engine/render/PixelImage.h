#pragma once
// An RGBA8 picture in memory, rows top to bottom: generated textures, frames
// read back from the screen, screenshots.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace hh {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    PixelImage() = default;
    PixelImage(int w, int h)
        : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}

    bool Empty() const { return width <= 0 || height <= 0; }
    /// The pixel at (x, y) from the top-left corner as 0..1 RGBA; black outside.
    Color At(int x, int y) const;
    void Set(int x, int y, Color c);
    /// Turns the rows upside down (GL reads the bottom row first).
    void FlipRows();

    /// Writes a PNG file (the alpha channel forced opaque); false with a message on failure.
    bool WritePng(const std::filesystem::path& file, std::string* error) const;
    /// Reads a PNG (or any picture stb_image reads) as RGBA8.
    static bool ReadFile(const std::filesystem::path& file, PixelImage& out, std::string* error);
};

}  // namespace hh
