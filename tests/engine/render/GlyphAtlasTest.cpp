// Glyphs baked on demand into the interface's atlas: sizes, caching, boxes for
// missing letters, growth and starting over; the built-in sprites.
#include "engine/render/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/UiSprites.h"

namespace hh::test {
namespace {

// Counts the pixels with any coverage in a region, giving 0 for an empty one. Pixels are one byte
// each in rows of Width(), which is read afresh because the atlas can grow between calls.
int Ink(const GlyphAtlas& atlas, const AtlasRegion& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            n += atlas.Pixels()[static_cast<size_t>(y) * atlas.Width() + x] > 0;
    return n;
}

class GlyphAtlasTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the regular
    // face without checking for it.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(atlas.LoadDefaultFonts(&error)) << error << " (install fonts-dejavu-core)";
    }
    GlyphAtlas atlas;
};

TEST(GlyphAtlasSizes, BakeSizesAreQuantisedAboveThirtyTwoPixels) {
    // Zero and negative sizes give 0, and 1 is raised to 4. Up to 32 the size rounds to the
    // nearest whole pixel (14.4 to 14, 14.6 to 15). Above that the steps widen: 33 and 47 go to
    // the next even number, 66 and 70 to the next multiple of four, and 500 is capped at 200.
    const std::pair<float, int> cases[] = {{0.0f, 0},   {-3.0f, 0},  {1.0f, 4},    {14.0f, 14},
                                           {14.4f, 14}, {14.6f, 15}, {33.0f, 34},  {47.0f, 48},
                                           {66.0f, 68}, {70.0f, 72}, {500.0f, 200}};
    for (auto [px, want] : cases) EXPECT_EQ(GlyphAtlas::BakeSize(px), want) << px;
    EXPECT_EQ(GlyphAtlas::BakeSize(std::numeric_limits<float>::quiet_NaN()), 0);
    // Infinity gives 0 and not the cap of 200, so it has to be caught before any clamping or
    // conversion to int.
    EXPECT_EQ(GlyphAtlas::BakeSize(std::numeric_limits<float>::infinity()), 0);
}

TEST_F(GlyphAtlasTest, AGlyphIsBakedOnceAndHasInk) {
    const BakedGlyph& a = atlas.Glyph(U'A', 20, FontWeight::Regular);
    EXPECT_FALSE(a.missing);
    EXPECT_FALSE(a.region.Empty());
    EXPECT_GT(a.advance, 8.0f);
    // Offsets grow downward from the baseline, so a top above it is negative.
    EXPECT_LT(a.top, -10.0f) << "a capital stands above the baseline";
    EXPECT_GT(Ink(atlas, a.region), 40);
    const size_t count = atlas.GlyphCount();
    const BakedGlyph& again = atlas.Glyph(U'A', 20, FontWeight::Regular);
    // Comparing addresses proves a cache hit, not just an equal result. The reference must also
    // outlive later bakes, since a is read again after the 40 pixel glyph is added.
    EXPECT_EQ(&again, &a);
    EXPECT_EQ(atlas.GlyphCount(), count);
    const BakedGlyph& bigger = atlas.Glyph(U'A', 40, FontWeight::Regular);
    EXPECT_NEAR(bigger.advance, a.advance * 2.0f, 0.5f);
    EXPECT_GT(bigger.region.h, a.region.h);
}

TEST_F(GlyphAtlasTest, ASpaceTakesRoomButHasNoImage) {
    const BakedGlyph& space = atlas.Glyph(U' ', 20, FontWeight::Regular);
    EXPECT_TRUE(space.region.Empty());
    EXPECT_GT(space.advance, 3.0f);
    EXPECT_FALSE(space.missing);
}

TEST_F(GlyphAtlasTest, BoldIsItsOwnFaceWhenInstalled) {
    // An equal face pointer means bold fell back to regular, which would leave nothing to compare.
    if (!atlas.Face(FontWeight::Bold) || atlas.Face(FontWeight::Bold) == atlas.Face(FontWeight::Regular))
        GTEST_SKIP() << "DejaVuSans-Bold.ttf is not installed";
    const BakedGlyph& regular = atlas.Glyph(U'W', 30, FontWeight::Regular);
    const BakedGlyph& bold = atlas.Glyph(U'W', 30, FontWeight::Bold);
    EXPECT_NE(&regular, &bold);
    EXPECT_GT(Ink(atlas, bold.region), Ink(atlas, regular.region));
}

TEST(GlyphAtlasFallback, BoldFallsBackToTheRegularFace) {
    GlyphAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.LoadFont(FontWeight::Regular, GlyphAtlas::kRegularFont, &error)) << error;
    EXPECT_EQ(atlas.Face(FontWeight::Bold), atlas.Face(FontWeight::Regular));
    // The fallback is resolved before the cache lookup counts, so both weights share one entry and
    // the letter is not baked twice.
    EXPECT_EQ(&atlas.Glyph(U'x', 16, FontWeight::Bold), &atlas.Glyph(U'x', 16, FontWeight::Regular));
}

TEST(GlyphAtlasFallback, NoFontMeansNoGlyphsAndAClearMessage) {
    GlyphAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.LoadFont(FontWeight::Regular, "/nonexistent/Font.ttf", &error));
    EXPECT_NE(error.find("/nonexistent/Font.ttf"), std::string::npos) << error;
    EXPECT_EQ(atlas.Face(FontWeight::Regular), nullptr);
    // Asking for a glyph with no face loaded must still return a usable, empty result.
    EXPECT_TRUE(atlas.Glyph(U'A', 16, FontWeight::Regular).region.Empty());
    EXPECT_FALSE(atlas.HasGlyph(U'A'));
}

TEST(GlyphAtlasFallback, AFileThatIsNotAFontIsRefused) {
    GlyphAtlas atlas;
    std::string error;
    // This file exists and can be read, so the refusal comes from its contents, unlike the missing
    // path in the test before.
    EXPECT_FALSE(atlas.LoadFont(FontWeight::Regular, HH_SOURCE_DIR "/CMakeLists.txt", &error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
}

TEST_F(GlyphAtlasTest, AMissingLetterIsAHollowBoxLoggedOnce) {
    // Takes out lines logged earlier, so the count at the end covers this test alone.
    Log::TakeLines();
    const BakedGlyph& box = atlas.Glyph(U'\u4E2D', 30, FontWeight::Regular);
    // A second size is a separate bake, but the warning is expected once per letter, not once per
    // size.
    atlas.Glyph(U'\u4E2D', 20, FontWeight::Regular);
    EXPECT_TRUE(box.missing);
    ASSERT_FALSE(box.region.Empty());
    EXPECT_GT(box.advance, static_cast<float>(box.region.w));
    const auto& px = atlas.Pixels();
    const AtlasRegion& r = box.region;
    // The outline starts at the region's very first pixel, so the region has no padding inside it.
    EXPECT_EQ(px[static_cast<size_t>(r.y) * atlas.Width() + r.x], 255) << "a corner of the outline";
    EXPECT_EQ(px[static_cast<size_t>(r.y + r.h / 2) * atlas.Width() + r.x + r.w / 2], 0)
        << "its hollow middle";
    int lines = 0;
    for (const std::string& l : Log::TakeLines()) lines += l.find("U+4E2D") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(GlyphAtlasTest, GrowingKeepsEveryRegionAndReportsTheNewSize) {
    // Drops the changes recorded while setting up, so the next call reports only those made by
    // baking this one glyph.
    atlas.TakeChanges();
    const BakedGlyph& first = atlas.Glyph(U'g', 24, FontWeight::Regular);
    // Copied by value, so the later comparison uses the place the glyph had before the atlas grew.
    const AtlasRegion kept = first.region;
    std::vector<uint8_t> before;
    for (int y = kept.y; y < kept.y + kept.h; ++y)
        for (int x = kept.x; x < kept.x + kept.w; ++x)
            before.push_back(atlas.Pixels()[static_cast<size_t>(y) * atlas.Width() + x]);
    GlyphAtlas::Changes c = atlas.TakeChanges();
    EXPECT_FALSE(c.resized);
    EXPECT_LE(c.y0, kept.y);
    // y1 is the row after the last changed one, so it must reach at least y + h.
    EXPECT_GE(c.y1, kept.y + kept.h);

    // Big letters until the atlas has to grow.
    const int startWidth = atlas.Width();
    // Steps of 4 match the bake sizes in this range, so each pass adds a new glyph. Both loops
    // stop at the first growth.
    for (char32_t ch = U'A'; ch <= U'Z' && atlas.Width() == startWidth; ++ch)
        for (int px = 120; px <= 200 && atlas.Width() == startWidth; px += 4)
            atlas.Glyph(ch, px, FontWeight::Regular);
    ASSERT_GT(atlas.Width(), startWidth);
    EXPECT_TRUE(atlas.TakeChanges().resized);
    EXPECT_FALSE(atlas.Full());
    std::vector<uint8_t> after;
    for (int y = kept.y; y < kept.y + kept.h; ++y)
        for (int x = kept.x; x < kept.x + kept.w; ++x)
            after.push_back(atlas.Pixels()[static_cast<size_t>(y) * atlas.Width() + x]);
    // The same x and y are read with the new width as the row length, so growth must move each row
    // in memory while keeping its coordinates.
    EXPECT_EQ(after, before);
}

TEST_F(GlyphAtlasTest, AFullAtlasStartsOverWithItsSpritesKept) {
    AddBuiltinSprites(atlas);
    // Starts with the largest size to use up room quickly: 64 letters at up to 21 sizes, ending as
    // soon as a glyph finds no place.
    for (int px = 200; px >= 120 && !atlas.Full(); px -= 4)
        for (char32_t ch = 0x410; ch < 0x450 && !atlas.Full(); ++ch)  // Cyrillic capitals and small letters
            atlas.Glyph(ch, px, FontWeight::Regular);
    ASSERT_TRUE(atlas.Full());
    // The atlas may only report itself full once it has grown to its largest size.
    EXPECT_EQ(atlas.Width(), GlyphAtlas::kMaxSize);
    const BakedGlyph& late = atlas.Glyph(U'W', 200, FontWeight::Regular);
    EXPECT_TRUE(late.region.Empty()) << "no room left";
    EXPECT_GT(late.advance, 100.0f) << "but the text around it keeps its spacing";

    atlas.ClearGlyphs();
    EXPECT_FALSE(atlas.Full());
    EXPECT_EQ(atlas.GlyphCount(), 0u);
    EXPECT_FALSE(atlas.Glyph(U'A', 30, FontWeight::Regular).region.Empty());
    // Sprites are looked up after the clear, so the ink counted is what the atlas holds now, not
    // what it held before.
    for (std::string_view name : BuiltinSpriteNames()) {
        const AtlasRegion* s = atlas.Sprite(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_GT(Ink(atlas, *s), 200) << name;
    }
    const AtlasRegion& white = atlas.White();
    EXPECT_EQ(atlas.Pixels()[static_cast<size_t>(white.y + 2) * atlas.Width() + white.x + 2], 255);
}

TEST(GlyphAtlasSprites, SpritesAreFoundByNameAndBadImagesRefused) {
    GlyphAtlas atlas;
    AddBuiltinSprites(atlas);
    EXPECT_EQ(atlas.Sprite("no such sprite"), nullptr);
    const AtlasRegion* ring = atlas.Sprite("ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->w, 64);
    // The ring is 64 pixels wide, so (32, 32) is at its middle.
    EXPECT_EQ(atlas.Pixels()[static_cast<size_t>(ring->y + 32) * atlas.Width() + ring->x + 32], 0)
        << "a hole";
    const std::vector<uint8_t> two(2, 255);
    // A 2 by 2 image needs four bytes and only two are given. The same two bytes are exactly
    // enough for 2 by 1, so the next call succeeds.
    EXPECT_FALSE(atlas.AddSprite("bad", 2, 2, two));
    EXPECT_TRUE(atlas.AddSprite("dash", 2, 1, two));
    ASSERT_NE(atlas.Sprite("dash"), nullptr);
    EXPECT_EQ(atlas.Sprite("dash")->w, 2);
}

}  // namespace
}  // namespace hh::test
