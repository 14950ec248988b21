#pragma once
// The interface's one texture (8-bit coverage): a white block for plain
// shapes, named sprites, and glyphs of DejaVu Sans baked on demand for each
// pixel size that is drawn, so text is drawn 1:1 and stays crisp at phone
// densities. Sizes are quantised (BakeSize) and drawn scaled by at most a few
// per cent. The texture starts at kInitialSize² texels and doubles up to
// kMaxSize²; when even that is full, Full() says so and ClearGlyphs() starts
// over (the renderer then builds the frame again).
//
// A code point the font lacks is drawn as a hollow box and logged once.
// Texel coordinates stay valid when the texture grows; ClearGlyphs
// invalidates every region handed out before.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/FontFace.h"

namespace hh {

enum class FontWeight : uint8_t { Regular, Bold };

/// A rectangle of the atlas, in texels; empty for nothing to draw.
struct AtlasRegion {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};

/// A glyph at one bake size; pixels at that size.
struct BakedGlyph {
    AtlasRegion region;    // empty for a blank glyph (space), or when the atlas had no room
    float left = 0.0f;     // from the pen to the bitmap's left edge
    float top = 0.0f;      // from the baseline to the bitmap's top edge (negative: above it)
    float advance = 0.0f;  // pen movement
    int index = 0;         // the font's glyph index (for kerning); 0 when missing
    bool missing = false;  // the font has no glyph for it: region holds a box
};

/// Pixels at one bake size; descent below the baseline, positive.
struct FontMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float lineHeight = 0.0f;  // baseline to baseline
};

class GlyphAtlas {
public:
    static constexpr int kInitialSize = 512;  // texels per side
    static constexpr int kMaxSize = 2048;     // the largest texture every GLES 3.0 device takes
    static constexpr int kMinPixels = 4;      // bake sizes (em pixels); smaller and larger text is scaled
    static constexpr int kMaxPixels = 200;
    static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    /// DejaVu Sans from the system's font folder (package fonts-dejavu-core);
    /// the bold face is optional. False with a message when the regular face is
    /// missing: text then draws nothing.
    bool LoadDefaultFonts(std::string* error);
    bool LoadFont(FontWeight weight, const std::filesystem::path& file, std::string* error);
    /// The face for a weight: bold falls back to regular; null when neither is loaded.
    const FontFace* Face(FontWeight weight) const;
    bool HasGlyph(char32_t codePoint, FontWeight weight = FontWeight::Regular) const;

    /// The size glyphs for `pixels` (em pixels) are baked at: whole pixels,
    /// even above 32, multiples of 4 above 64, within kMinPixels..kMaxPixels;
    /// 0 when nothing should be drawn (not a positive number).
    static int BakeSize(float pixels);
    FontMetrics Metrics(int bakePixels, FontWeight weight) const;
    /// The glyph at a bake size, baked now if it is new. The reference stays
    /// valid until ClearGlyphs.
    const BakedGlyph& Glyph(char32_t codePoint, int bakePixels, FontWeight weight);
    /// Pixels at the bake size to add between two glyphs.
    float Kerning(const BakedGlyph& before, const BakedGlyph& after, int bakePixels, FontWeight weight) const;
    size_t GlyphCount() const { return glyphs_.size(); }

    /// A 4×4 white block: sample its centre for plain colour.
    const AtlasRegion& White() const { return white_; }
    /// Adds (or replaces) a coverage image under a name; false when it does not fit.
    bool AddSprite(std::string name, int w, int h, std::span<const uint8_t> alpha);
    /// Null when there is no sprite of that name.
    const AtlasRegion* Sprite(std::string_view name) const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// Row-major, Width() bytes per row.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    /// What changed since the last call: a new size (upload it all) or rows y0..y1-1.
    struct Changes {
        bool resized = false;
        int y0 = 0;
        int y1 = 0;  // y0 == y1: nothing
    };
    Changes TakeChanges();

    /// A glyph found no room even at kMaxSize since the last ClearGlyphs.
    bool Full() const { return full_; }
    /// Forgets every glyph; the white block and the sprites are packed again.
    void ClearGlyphs();

private:
    struct Shelf {
        int y = 0;
        int h = 0;
        int x = 0;  // used width
    };
    struct SpriteImage {
        int w = 0;
        int h = 0;
        std::vector<uint8_t> alpha;
        AtlasRegion region;
    };
    bool Allocate(int w, int h, AtlasRegion& out);
    bool Grow();
    void MarkRows(int y0, int y1);
    void ClearArea(const AtlasRegion& r);
    void PackFixed();
    bool PackSprite(SpriteImage& s);
    BakedGlyph BakeBox(int bakePixels, FontWeight weight);

    int width_ = kInitialSize;
    int height_ = kInitialSize;
    std::vector<uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    int nextY_ = 0;
    bool full_ = false;
    bool resized_ = true;
    int dirtyY0_ = 0;
    int dirtyY1_ = 0;

    AtlasRegion white_;
    std::map<std::string, SpriteImage, std::less<>> sprites_;
    std::unique_ptr<FontFace> faces_[2];
    std::unordered_map<uint64_t, BakedGlyph> glyphs_;
    std::unordered_set<char32_t> loggedMissing_;
};

}  // namespace hh
