/*
 * Turns UTF-8 text into positioned glyph quads. Build decodes the string, records a glyph, an
 * advance and a kerning value for each code point, splits the text into lines, then places them by
 * the anchor. Those arrays share one index with the text, and a line is a range of that index.
 * Breaking works in bake pixels; scale_ converts to screen pixels when lines are placed.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Utf8.h"

namespace hh {

namespace {

// Break opportunities; a no-break space (U+00A0) is not one.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

bool TakesNoRoom(char32_t c) {
    return (c < 0x20 && c != U'\t') || (c >= 0x7F && c <= 0x9F);
}

// Relies on TextAnchor running row by row, three to a row: value 5 gives 5 % 3 = 2, right, and 5 /
// 3 = 1, middle.
int HorizontalPart(TextAnchor a) {
    return static_cast<int>(a) % 3;  // 0 left, 1 centre, 2 right
}

int VerticalPart(TextAnchor a) {
    return static_cast<int>(a) / 3;  // 0 upper, 1 middle, 2 lower
}

}  // namespace

float TextLayout::LineWidth(int line) const {
    if (line < 0 || line >= LineCount()) return 0.0f;
    return lines_[static_cast<size_t>(line)].width * scale_;
}

// The first code point of a line drops its kerning, because its neighbour sits on the line before.
float TextLayout::Step(size_t i, size_t lineStart) const {
    return advance_[i] + (i > lineStart ? kern_[i] : 0.0f);
}

// The width stops at the last non-space, while the stored range runs on to end, so trailing spaces
// don't shift centred or right-aligned text.
void TextLayout::EmitLine(size_t begin, size_t end) {
    size_t last = end;
    while (last > begin && IsSpace(text_[last - 1])) --last;
    float w = 0.0f;
    for (size_t i = begin; i < last; ++i) w += Step(i, begin);
    lines_.push_back(Line{begin, end, w});
}

// Greedy: each line takes what fits. The final EmitLine runs even for an empty range, so a blank
// paragraph still takes up a line.
void TextLayout::BreakParagraph(size_t begin, size_t end, float maxWidth) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    // Half a pixel of slack: a text measured to fit its box exactly stays on one line.
    const float limit = maxWidth + 0.5f / scale_;
    size_t lineStart = begin;
    size_t lastSpace = kNone;  // a space after some ink on this line
    bool ink = false;
    float x = 0.0f;
    for (size_t i = begin; i < end; ++i) {
        const char32_t c = text_[i];
        if (IsSpace(c)) {
            if (ink) lastSpace = i;
            x += Step(i, lineStart);
            continue;
        }
        // Requiring ink stops leading spaces from causing a break, and a code point without
        // advance stays with the one before it. With maxWidth 100 and scale 1, x = 96 plus a step
        // of 6 is 102, past 100.5, so it breaks.
        if (maxWidth > 0.0f && i > lineStart && ink && x + Step(i, lineStart) > limit && advance_[i] > 0.0f) {
            if (lastSpace != kNone) {
                EmitLine(lineStart, lastSpace);
                lineStart = lastSpace + 1;
                while (lineStart < i && IsSpace(text_[lineStart])) ++lineStart;
            } else {
                EmitLine(lineStart, i);
                lineStart = i;
            }
            lastSpace = kNone;
            x = 0.0f;
            ink = false;
            // The start of the current word moves down with the break, so its width is summed
            // afresh; after a break between letters this loop runs zero times.
            for (size_t k = lineStart; k < i; ++k) {
                x += Step(k, lineStart);
                ink = ink || !IsSpace(text_[k]);
            }
        }
        x += Step(i, lineStart);
        ink = ink || advance_[i] > 0.0f;
    }
    EmitLine(lineStart, end);
}

void TextLayout::Build(GlyphAtlas& atlas, std::string_view utf8, const Rect& rect, const Settings& s) {
    text_.clear();
    glyphs_.clear();
    advance_.clear();
    kern_.clear();
    lines_.clear();
    placed_.clear();
    bounds_ = Rect{rect.x, rect.y, 0.0f, 0.0f};
    lineHeight_ = 0.0f;
    const int bake = GlyphAtlas::BakeSize(s.pixels);
    if (bake <= 0 || utf8.empty() || !atlas.Face(s.weight)) return;
    scale_ = s.pixels / static_cast<float>(bake);

    DecodeUtf8(utf8, text_);
    const BakedGlyph* space = &atlas.Glyph(U' ', bake, s.weight);
    const BakedGlyph* prev = nullptr;
    for (char32_t c : text_) {
        const BakedGlyph* g = nullptr;
        float adv = 0.0f;
        if (c == U'\t') {
            g = space;
            adv = space->advance * 4.0f;
        } else if (!TakesNoRoom(c)) {
            g = &atlas.Glyph(c, bake, s.weight);
            adv = g->advance;
        }
        glyphs_.push_back(g);
        advance_.push_back(adv);
        // A null glyph, from a control character, gets no kerning on either side.
        kern_.push_back(prev && g ? atlas.Kerning(*prev, *g, bake, s.weight) : 0.0f);
        prev = g;
    }

    // Zero turns wrapping off in BreakParagraph. A 200 pixel rectangle at scale 0.5 allows 400
    // bake pixels.
    const float maxWidth = s.wrap && rect.w > 0.0f ? rect.w / scale_ : 0.0f;
    size_t start = 0;
    // Runs one past the end to close the last paragraph, so "a\n" gives two lines, the second
    // empty.
    for (size_t i = 0; i <= text_.size(); ++i)
        if (i == text_.size() || text_[i] == U'\n') {
            BreakParagraph(start, i, maxWidth);
            start = i + 1;
        }

    const FontMetrics m = atlas.Metrics(bake, s.weight);
    lineHeight_ = m.lineHeight * scale_;
    const float height = lineHeight_ * static_cast<float>(lines_.size());
    float top = rect.y;
    if (VerticalPart(s.anchor) == 1)
        top = rect.y + (rect.h - height) * 0.5f;
    else if (VerticalPart(s.anchor) == 2)
        top = rect.y + rect.h - height;
    float minX = rect.x + rect.w, maxX = rect.x;
    for (size_t li = 0; li < lines_.size(); ++li) {
        const Line& line = lines_[li];
        const float width = line.width * scale_;
        float pen = rect.x;
        if (HorizontalPart(s.anchor) == 1)
            pen = rect.x + (rect.w - width) * 0.5f;
        else if (HorizontalPart(s.anchor) == 2)
            pen = rect.x + rect.w - width;
        minX = std::min(minX, pen);
        maxX = std::max(maxX, pen + width);
        // Each baseline is rounded from the exact sum, so errors don't add up: a line height of
        // 18.4 gives offsets 0, 18 and 37.
        const float baseline = std::round(top + m.ascent * scale_ + lineHeight_ * static_cast<float>(li));
        for (size_t i = line.begin; i < line.end; ++i) {
            if (i > line.begin) pen += kern_[i] * scale_;
            const BakedGlyph* g = glyphs_[i];
            if (g && !g->region.Empty() && text_[i] != U'\t') {
                PlacedGlyph p;
                p.quad =
                    Rect{std::round(pen + g->left * scale_), std::round(baseline + g->top * scale_),
                         static_cast<float>(g->region.w) * scale_, static_cast<float>(g->region.h) * scale_};
                p.region = g->region;
                p.missing = g->missing;
                placed_.push_back(p);
            }
            // The pen stays fractional; only the quad corners are rounded.
            pen += advance_[i] * scale_;
        }
    }
    if (!lines_.empty()) bounds_ = Rect{minX, top, std::max(0.0f, maxX - minX), height};
}

}  // namespace hh
