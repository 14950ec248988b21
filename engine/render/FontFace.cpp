/*
 * Loads a TrueType file into memory and answers glyph, metric and bitmap questions about it
 * through stb_truetype. Load comes first: it fills data_, sets up info_ over those bytes and keeps
 * the vertical metrics. The lookups test info_ and, without a font, give 0, a blank box or leave
 * the output untouched. A caller turns a code point into a glyph index, gets a scale, sizes the
 * bitmap with BitmapBox and then calls Rasterize.
 */
#include "engine/render/FontFace.h"

#include <stb/stb_truetype.h>

#include <fstream>

namespace hh {

FontFace::FontFace() = default;
FontFace::~FontFace() = default;

bool FontFace::Load(const std::filesystem::path& file, std::string* error) {
    // info_ points into data_, so it is dropped before the bytes it reads.
    info_.reset();
    data_.clear();
    file_ = file;
    auto fail = [&](const std::string& why) {
        if (error) *error = "font " + file.string() + ": " + why;
        data_.clear();
        return false;
    };
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return fail("cannot be opened");
    // The stream was opened at its end, so tellg gives the file's size; the cap below is 64 MiB.
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > (std::streamoff{64} << 20)) return fail("is empty or too large to be a font");
    data_.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data_.data()), size)) return fail("cannot be read");
    if (data_.size() < 12) return fail("too short to be a font");
    // stb_truetype trusts the offsets in the file; a plain .ttf starts at 0.
    const int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
    if (offset < 0) return fail("not a TrueType font");
    auto info = std::make_unique<stbtt_fontinfo>();
    if (!stbtt_InitFont(info.get(), data_.data(), offset)) return fail("not a TrueType font");
    stbtt_GetFontVMetrics(info.get(), &ascent_, &descent_, &lineGap_);
    if (ascent_ - descent_ <= 0) return fail("has no vertical metrics");
    // Set only after the last check, so Loaded stays false on every failing path.
    info_ = std::move(info);
    // Either a kern or a GPOS table counts; with neither, Kerning returns 0 without a lookup.
    hasKerning_ = info_->kern != 0 || info_->gpos != 0;
    return true;
}

int FontFace::FindGlyph(char32_t codePoint) const {
    return info_ ? stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codePoint)) : 0;
}

float FontFace::ScaleForEm(float emPixels) const {
    return info_ ? stbtt_ScaleForMappingEmToPixels(info_.get(), emPixels) : 0.0f;
}

int FontFace::Advance(int glyph) const {
    if (!info_) return 0;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(info_.get(), glyph, &advance, &lsb);
    return advance;
}

int FontFace::Kerning(int glyphBefore, int glyphAfter) const {
    if (!info_ || !hasKerning_) return 0;
    return stbtt_GetGlyphKernAdvance(info_.get(), glyphBefore, glyphAfter);
}

void FontFace::BitmapBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const {
    x0 = y0 = x1 = y1 = 0;
    if (!info_ || stbtt_IsGlyphEmpty(info_.get(), glyph)) return;
    stbtt_GetGlyphBitmapBox(info_.get(), glyph, scale, scale, &x0, &y0, &x1, &y1);
}

void FontFace::Rasterize(int glyph, float scale, uint8_t* out, int w, int h, int stride) const {
    if (!info_ || w <= 0 || h <= 0) return;
    stbtt_MakeGlyphBitmap(info_.get(), out, w, h, stride, scale, scale, glyph);
}

}  // namespace hh
