/*
 * Bakes glyphs and sprites into one growing picture of 8-bit coverage, packed in shelves. Glyph
 * picks a face, looks in the cache and on a miss rasterises into space from Allocate, which may
 * call Grow and so change pixels_, width_ and height_. MarkRows gathers the touched rows until
 * TakeChanges hands them over. Loading a font empties the glyph cache and packs the sprites again
 * from kept copies, so regions copied earlier no longer hold.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"

namespace hh {

namespace {

constexpr int kPad = 1;  // empty texels around each image, so scaled drawing samples no neighbour

// Packs the three into separate bits: code point 65 at 20 pixels with weight value 1 gives 65 *
// 65536 + 40 + 1 = 4259881. The size must stay below 32768 to keep clear of the code point.
uint64_t GlyphKey(char32_t cp, int px, FontWeight w) {
    return (static_cast<uint64_t>(cp) << 16) | (static_cast<uint64_t>(px) << 1) | static_cast<uint64_t>(w);
}

}  // namespace

GlyphAtlas::GlyphAtlas() {
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    PackFixed();
}

GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::LoadDefaultFonts(std::string* error) {
    if (!LoadFont(FontWeight::Regular, kRegularFont, error)) return false;
    // A bold face that fails to load is only logged, since Face falls back to the regular one.
    std::string boldError;
    if (std::filesystem::exists(kBoldFont) && !LoadFont(FontWeight::Bold, kBoldFont, &boldError))
        Log::Warn(boldError + " (bold text uses the regular face)");
    return true;
}

bool GlyphAtlas::LoadFont(FontWeight weight, const std::filesystem::path& file, std::string* error) {
    auto face = std::make_unique<FontFace>();
    if (!face->Load(file, error)) return false;
    faces_[static_cast<int>(weight)] = std::move(face);
    ClearGlyphs();  // glyphs baked from the face it replaces
    return true;
}

const FontFace* GlyphAtlas::Face(FontWeight weight) const {
    const auto& f = faces_[static_cast<int>(weight)];
    if (f) return f.get();
    return faces_[0].get();
}

bool GlyphAtlas::HasGlyph(char32_t cp, FontWeight weight) const {
    const FontFace* f = Face(weight);
    return f && f->HasGlyph(cp);
}

// Rounds large sizes to coarser steps so that nearby sizes share baked glyphs: even numbers above
// 32, multiples of 4 above 64. Within the limits, 33 becomes 34, 65 becomes 64 and 66 becomes 68.
// Zero, negative and non-finite sizes give 0, which Glyph and Metrics treat as nothing to draw.
int GlyphAtlas::BakeSize(float pixels) {
    if (!(pixels > 0.0f) || !std::isfinite(pixels)) return 0;
    int px = std::clamp(static_cast<int>(std::lround(pixels)), kMinPixels, kMaxPixels);
    if (px > 64)
        px = (px + 2) / 4 * 4;
    else if (px > 32)
        px = (px + 1) / 2 * 2;
    return std::min(px, kMaxPixels);
}

FontMetrics GlyphAtlas::Metrics(int bakePixels, FontWeight weight) const {
    FontMetrics m;
    const FontFace* f = Face(weight);
    if (!f || bakePixels <= 0) return m;
    const float s = f->ScaleForEm(static_cast<float>(bakePixels));
    m.ascent = static_cast<float>(f->Ascent()) * s;
    // Flipped to a positive distance below the baseline.
    m.descent = static_cast<float>(-f->Descent()) * s;
    m.lineHeight = static_cast<float>(f->Ascent() - f->Descent() + f->LineGap()) * s;
    return m;
}

const BakedGlyph& GlyphAtlas::Glyph(char32_t cp, int bakePixels, FontWeight weight) {
    static const BakedGlyph kNothing;
    const FontFace* face = Face(weight);
    if (!face || bakePixels <= 0) return kNothing;
    bakePixels = std::min(bakePixels, kMaxPixels);
    if (!faces_[static_cast<int>(weight)]) weight = FontWeight::Regular;  // one cache entry for both
    const uint64_t key = GlyphKey(cp, bakePixels, weight);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    BakedGlyph g;
    int index = face->FindGlyph(cp);
    if (index == 0 && weight == FontWeight::Bold && faces_[0] && faces_[0]->HasGlyph(cp)) {
        face = faces_[0].get();  // a letter only the regular face has: better plain than a box
        index = face->FindGlyph(cp);
    }
    if (index == 0) {
        if (loggedMissing_.insert(cp).second) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
            Log::Warn(std::string("the font ") + face->File().filename().string() + " has no glyph for " +
                      hex + "; it is drawn as a box");
        }
        g = BakeBox(bakePixels, weight);
    } else {
        const float scale = face->ScaleForEm(static_cast<float>(bakePixels));
        // Index 0 makes Kerning skip the pair when the glyph came from the regular face in place
        // of the bold one.
        g.index = face == Face(weight) ? index : 0;  // kerning pairs are the face's own
        g.advance = static_cast<float>(face->Advance(index)) * scale;
        int x0, y0, x1, y1;
        face->BitmapBox(index, scale, x0, y0, x1, y1);
        g.left = static_cast<float>(x0);
        g.top = static_cast<float>(y0);
        const int w = x1 - x0, h = y1 - y0;
        AtlasRegion r;
        // A blank glyph such as a space, or one that finds no room, keeps an empty region but
        // still has its advance, so the text keeps its spacing.
        if (w > 0 && h > 0 && Allocate(w + 2 * kPad, h + 2 * kPad, r)) {
            ClearArea(r);
            g.region = AtlasRegion{r.x + kPad, r.y + kPad, w, h};
            // The address is worked out after Allocate, because growing replaces both the pixels
            // and the row width.
            face->Rasterize(index, scale, &pixels_[static_cast<size_t>(g.region.y) * width_ + g.region.x], w,
                            h, width_);
        }
    }
    // Boxes and glyphs without room are cached too, and stay so until ClearGlyphs.
    return glyphs_.emplace(key, g).first->second;
}

BakedGlyph GlyphAtlas::BakeBox(int px, FontWeight weight) {
    // A hollow box about the size of a capital, standing on the baseline.
    BakedGlyph g;
    g.missing = true;
    const FontMetrics m = Metrics(px, weight);
    const int w = std::max(3, static_cast<int>(std::lround(px * 0.5f)));
    const int h = std::max(4, static_cast<int>(std::lround(m.ascent * 0.8f)));
    const int t = std::max(1, static_cast<int>(std::lround(px / 14.0f)));
    const int side = std::max(1, static_cast<int>(std::lround(px * 0.08f)));
    g.left = static_cast<float>(side);
    g.top = static_cast<float>(-h);
    g.advance = static_cast<float>(w + 2 * side);
    AtlasRegion r;
    if (!Allocate(w + 2 * kPad, h + 2 * kPad, r)) return g;
    ClearArea(r);
    g.region = AtlasRegion{r.x + kPad, r.y + kPad, w, h};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < t || y < t || x >= w - t || y >= h - t)
                pixels_[static_cast<size_t>(g.region.y + y) * width_ + g.region.x + x] = 255;
    return g;
}

float GlyphAtlas::Kerning(const BakedGlyph& before, const BakedGlyph& after, int bakePixels,
                          FontWeight weight) const {
    if (before.index == 0 || after.index == 0) return 0.0f;
    const FontFace* f = Face(weight);
    if (!f) return 0.0f;
    const int k = f->Kerning(before.index, after.index);
    return k == 0 ? 0.0f : static_cast<float>(k) * f->ScaleForEm(static_cast<float>(bakePixels));
}

// Refuses an empty size or a pixel count other than w * h. The coverage is copied because
// PackFixed needs it again after each ClearGlyphs. If there is no room, an earlier sprite of that
// name stays.
bool GlyphAtlas::AddSprite(std::string name, int w, int h, std::span<const uint8_t> alpha) {
    if (w <= 0 || h <= 0 || alpha.size() != static_cast<size_t>(w) * h) return false;
    SpriteImage s;
    s.w = w;
    s.h = h;
    s.alpha.assign(alpha.begin(), alpha.end());
    if (!PackSprite(s)) return false;
    sprites_[std::move(name)] = std::move(s);
    return true;
}

const AtlasRegion* GlyphAtlas::Sprite(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second.region;
}

bool GlyphAtlas::PackSprite(SpriteImage& s) {
    AtlasRegion r;
    if (!Allocate(s.w + 2 * kPad, s.h + 2 * kPad, r)) return false;
    ClearArea(r);
    s.region = AtlasRegion{r.x + kPad, r.y + kPad, s.w, s.h};
    for (int y = 0; y < s.h; ++y)
        std::memcpy(&pixels_[static_cast<size_t>(s.region.y + y) * width_ + s.region.x],
                    &s.alpha[static_cast<size_t>(y) * s.w], static_cast<size_t>(s.w));
    return true;
}

// Runs with no shelves in use, so the white block lands at the top left corner each time, before
// the sprites. A sprite that no longer fits gets an empty region but keeps its pixels for the next
// try.
void GlyphAtlas::PackFixed() {
    AtlasRegion r;
    Allocate(4, 4, r);  // always fits: the atlas is empty
    white_ = r;
    for (int y = 0; y < 4; ++y) std::memset(&pixels_[static_cast<size_t>(r.y + y) * width_ + r.x], 255, 4);
    for (auto& [name, s] : sprites_)
        if (!PackSprite(s)) s.region = AtlasRegion{};
}

// Old pixels stay in place, as ClearArea wipes each area when it is handed out again. The shelves
// must be reset before PackFixed allocates, and the atlas keeps its grown size.
void GlyphAtlas::ClearGlyphs() {
    glyphs_.clear();
    shelves_.clear();
    nextY_ = 0;
    full_ = false;
    PackFixed();
}

// Returns the rows touched since the last call, y1 excluded, and forgets them, so one caller must
// take them all. After a resize the range is the full height; equal ends mean no rows changed.
GlyphAtlas::Changes GlyphAtlas::TakeChanges() {
    Changes c;
    c.resized = resized_;
    if (resized_) {
        c.y0 = 0;
        c.y1 = height_;
    } else {
        c.y0 = dirtyY0_;
        c.y1 = dirtyY1_;
    }
    resized_ = false;
    dirtyY0_ = dirtyY1_ = 0;
    return c;
}

// Keeps one span covering all changes: rows 10 to 20 and then 40 to 50 become 10 to 50.
void GlyphAtlas::MarkRows(int y0, int y1) {
    if (dirtyY0_ == dirtyY1_) {
        dirtyY0_ = y0;
        dirtyY1_ = y1;
    } else {
        dirtyY0_ = std::min(dirtyY0_, y0);
        dirtyY1_ = std::max(dirtyY1_, y1);
    }
}

// Wipes the padding as well, which may hold old glyphs after ClearGlyphs. It also marks the rows
// for the pixels the caller writes next.
void GlyphAtlas::ClearArea(const AtlasRegion& r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        std::memset(&pixels_[static_cast<size_t>(y) * width_ + r.x], 0, r.w);
    MarkRows(r.y, r.y + r.h);
}

bool GlyphAtlas::Allocate(int w, int h, AtlasRegion& out) {
    for (;;) {
        // The new shelf below checks only the height, so too wide an image must be dealt with
        // here.
        if (w > width_ || h > height_) {
            if (!Grow()) break;
            continue;
        }
        // First shelf tall enough without wasting more than a third of it.
        for (Shelf& s : shelves_)
            if (h <= s.h && h * 3 >= s.h * 2 && s.x + w <= width_) {
                out = AtlasRegion{s.x, s.y, w, h};
                s.x += w;
                return true;
            }
        if (nextY_ + h <= height_) {
            shelves_.push_back(Shelf{nextY_, h, w});
            out = AtlasRegion{0, nextY_, w, h};
            nextY_ += h;
            return true;
        }
        // Growing adds room to the right of existing shelves and below them, so the search starts
        // over.
        if (!Grow()) break;
    }
    full_ = true;
    return false;
}

// Doubles both sides up to kMaxSize. Texel positions stay the same, but coordinates divided by the
// atlas size must be worked out again.
bool GlyphAtlas::Grow() {
    if (width_ >= kMaxSize && height_ >= kMaxSize) return false;
    const int w = std::min(width_ * 2, kMaxSize), h = std::min(height_ * 2, kMaxSize);
    std::vector<uint8_t> grown(static_cast<size_t>(w) * h, 0);
    // Copied row by row, because each row now starts at a multiple of the new width.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&grown[static_cast<size_t>(y) * w], &pixels_[static_cast<size_t>(y) * width_],
                    static_cast<size_t>(width_));
    pixels_ = std::move(grown);
    width_ = w;
    height_ = h;
    resized_ = true;
    return true;
}

}  // namespace hh
