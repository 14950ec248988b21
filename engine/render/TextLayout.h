#pragma once
// Lines of text placed in a rectangle: UTF-8 in, glyph quads in screen pixels
// out. Lines break at '\n' and, with wrapping, before a word that would pass
// the rectangle's right edge (at spaces; a word wider than the whole
// rectangle breaks between letters). Spaces at a break are dropped. Text that
// needs more lines than the rectangle is tall runs past it (vertically
// aligned as asked): nothing is cut off. Control characters other than '\n'
// and '\t' (four spaces wide) take no room.
//
// Glyphs are baked at GlyphAtlas::BakeSize(pixels) and drawn scaled to
// `pixels`; baselines and glyph corners snap to whole pixels.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/GlyphAtlas.h"
#include "engine/ui/Rect.h"
#include "engine/ui/TextAnchor.h"

namespace hh {

struct PlacedGlyph {
    Rect quad;             // screen pixels
    AtlasRegion region;    // atlas texels
    bool missing = false;  // the font's box for a code point it lacks
};

class TextLayout {
public:
    struct Settings {
        float pixels = 14.0f;  // em size on the screen
        FontWeight weight = FontWeight::Regular;
        TextAnchor anchor = TextAnchor::UpperLeft;
        bool wrap = true;
    };

    /// Lays out `utf8` in `rect`; the results stay until the next Build. The
    /// atlas bakes any glyph not yet in it.
    void Build(GlyphAtlas& atlas, std::string_view utf8, const Rect& rect, const Settings& settings);

    std::span<const PlacedGlyph> Glyphs() const { return placed_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    /// A line's width without its trailing spaces, screen pixels.
    float LineWidth(int line) const;
    /// Baseline to baseline, screen pixels.
    float LineHeight() const { return lineHeight_; }
    /// The lines' box (advance widths, full line heights), screen pixels.
    const Rect& Bounds() const { return bounds_; }

private:
    struct Line {
        size_t begin = 0;
        size_t end = 0;
        float width = 0.0f;  // bake pixels
    };
    void BreakParagraph(size_t begin, size_t end, float maxWidth);
    void EmitLine(size_t begin, size_t end);
    float Step(size_t i, size_t lineStart) const;

    std::u32string text_;
    std::vector<const BakedGlyph*> glyphs_;
    std::vector<float> advance_;  // bake pixels, per code point
    std::vector<float> kern_;     // bake pixels, against the code point before
    std::vector<Line> lines_;
    std::vector<PlacedGlyph> placed_;
    float scale_ = 1.0f;  // screen pixels per bake pixel
    float lineHeight_ = 0.0f;
    Rect bounds_;
};

}  // namespace hh
