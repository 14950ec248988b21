/*
 * Reads, edits and writes RGBA8 pictures, using stb_image for the file formats. Pixels lie row by
 * row, four bytes each, so (x, y) starts at byte (y * width + x) * 4. At and Set convert between
 * bytes and 0..1 floats and check the bounds first.
 */
#include "engine/render/PixelImage.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace hh {

Color PixelImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color(0.0f, 0.0f, 0.0f, 1.0f);
    const uint8_t* p =
        &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

void PixelImage::Set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(std::clamp(c[i], 0.0f, 1.0f) * 255.0f + 0.5f);
}

void PixelImage::FlipRows() {
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle; with height 5, rows 0-4 and 1-3 change places
    // and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &rgba[static_cast<size_t>(y) * row];
        uint8_t* b = &rgba[static_cast<size_t>(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

bool PixelImage::WritePng(const std::filesystem::path& file, std::string* error) const {
    // The fields are public, so the buffer is checked against the size: the writer reads width *
    // height * 4 bytes.
    if (Empty() || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        if (error) *error = "the picture is empty";
        return false;
    }
    std::vector<uint8_t> opaque = rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    // A failure to create the folder is not reported here; it shows when the write below fails.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, opaque.data(), width * 4)) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool PixelImage::ReadFile(const std::filesystem::path& file, PixelImage& out, std::string* error) {
    int w = 0, h = 0, n = 0;
    // The last argument makes stb_image deliver four channels whatever the file holds, so `n` is
    // not needed.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error)
            *error = file.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
        return false;
    }
    // `out` is replaced only after decoding succeeds, and sized to match the copy.
    out = PixelImage(w, h);
    std::memcpy(out.rgba.data(), data, out.rgba.size());
    stbi_image_free(data);
    return true;
}

}  // namespace hh
