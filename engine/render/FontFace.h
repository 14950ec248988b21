#pragma once
// One TrueType font file held in memory (stb_truetype over it). Font units are
// the file's own design units; ScaleForEm turns them into pixels.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct stbtt_fontinfo;

namespace hh {

class FontFace {
public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    /// Reads and checks the file; false with the file and the reason. A failed
    /// load leaves the face empty (not Loaded).
    bool Load(const std::filesystem::path& file, std::string* error);
    bool Loaded() const { return info_ != nullptr; }
    const std::filesystem::path& File() const { return file_; }

    /// The font's glyph for a code point; 0 when it has none (its "missing" glyph).
    int FindGlyph(char32_t codePoint) const;
    bool HasGlyph(char32_t codePoint) const { return FindGlyph(codePoint) != 0; }

    /// Pixels per font unit for an em of `emPixels`.
    float ScaleForEm(float emPixels) const;
    /// Font units; descent is negative (below the baseline).
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int LineGap() const { return lineGap_; }
    /// Font units.
    int Advance(int glyph) const;
    int Kerning(int glyphBefore, int glyphAfter) const;
    /// The pixel box a glyph's bitmap covers at `scale`, relative to the pen on
    /// the baseline, y down; x1 <= x0 or y1 <= y0 for a blank glyph.
    void BitmapBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const;
    /// Coverage 0..255 into `out` (w × h, rows `stride` bytes apart), as placed by BitmapBox.
    void Rasterize(int glyph, float scale, uint8_t* out, int w, int h, int stride) const;

private:
    std::filesystem::path file_;
    std::vector<unsigned char> data_;
    std::unique_ptr<stbtt_fontinfo> info_;
    int ascent_ = 0;
    int descent_ = 0;
    int lineGap_ = 0;
    bool hasKerning_ = false;
};

}  // namespace hh
