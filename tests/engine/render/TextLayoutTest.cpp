// Text placed in rectangles: wrapping, explicit lines, alignment, scaling.
#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace hh::test {
namespace {

// Holds the font atlas and one layout that the tests rebuild as often as they like. The atlas is
// loaded in SetUp with ASSERT_TRUE, so without fonts a test stops before its body runs and does
// not go on to measure text with an empty atlas.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(atlas.LoadDefaultFonts(&error)) << error << " (install fonts-dejavu-core)";
    }
    /// The width of a text on one line, screen pixels.
    float Width(const std::string& text, float px = 20.0f) {
        TextLayout probe;
        TextLayout::Settings s;
        s.pixels = px;
        s.wrap = false;
        probe.Build(atlas, text, Rect{0, 0, 0, 0}, s);
        return probe.LineWidth(0);
    }
    void Build(const std::string& text, const Rect& rect, TextAnchor anchor = TextAnchor::UpperLeft,
               float px = 20.0f) {
        // The wrap setting is left at its default, and the wrapping tests depend on that default
        // being on.
        TextLayout::Settings s;
        s.pixels = px;
        s.anchor = anchor;
        layout.Build(atlas, text, rect, s);
    }
    GlyphAtlas atlas;
    TextLayout layout;
};

TEST_F(TextLayoutTest, WrapsAtSpacesBeforeTheRightEdge) {
    // Box widths are derived from measured text, not written as pixel numbers, so the cases stay
    // right at the border between fitting and breaking whatever the font's exact advances are.
    const float two = Width("open the");
    struct Case {
        const char* what;
        std::string text;
        float width;
        int lines;
    };
    const Case cases[] = {
        {"fits on one line", "open the door", 1000.0f, 1},
        {"exactly as wide as its box", "open the", two, 1},
        {"breaks before the word that does not fit", "open the door", two + 5.0f, 2},
        {"one word a line", "open the door", std::max(Width("open"), Width("door")) + 2.0f, 3},
        {"a word too long for the box breaks between letters", "Schlüsselbund", Width("Schlü") + 1.0f, 3},
        {"explicit lines", "one\ntwo\n\nfour", 1000.0f, 4},
        {"a CR LF ends one line", "one\r\ntwo", 1000.0f, 2},
        {"no room at all: one letter a line", "abc", 1.0f, 3},
        {"trailing spaces never wrap", "open      ", Width("open") + 1.0f, 1},
    };
    for (const Case& c : cases) {
        Build(c.text, Rect{0, 0, c.width, 500});
        EXPECT_EQ(layout.LineCount(), c.lines) << c.what;
        // A box narrower than a letter still gets one letter a line, so in the 1 px case the limit
        // is the width of a letter and not of the box. In the trailing spaces case the same check
        // shows that the spaces are left out of LineWidth, since the box is just 1 px wider than
        // "open".
        for (int i = 0; i < layout.LineCount(); ++i)
            EXPECT_LE(layout.LineWidth(i), std::max(c.width, Width("a")) + 0.5f) << c.what << ", line " << i;
    }
}

TEST_F(TextLayoutTest, DroppedSpacesDoNotCountAtABreak) {
    Build("open   door", Rect{0, 0, Width("open") + 2.0f, 500});
    ASSERT_EQ(layout.LineCount(), 2);
    EXPECT_NEAR(layout.LineWidth(0), Width("open"), 0.01f);
    EXPECT_NEAR(layout.LineWidth(1), Width("door"), 0.01f);
    ASSERT_FALSE(layout.Glyphs().empty());
    // The last glyph is the "r" of "door", whose pen position is the width of "doo". The 3 px
    // allow for the gap before the letter's ink and for pixel rounding; three spaces carried over
    // to the second line would shift it further than that.
    EXPECT_NEAR(layout.Glyphs().back().quad.x, Width("doo") + 0.0f, 3.0f)
        << "the second line starts at the left";
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInTheRectangle) {
    // The right edge is 100 + 300 = 400 and the bottom edge 50 + 200 = 250; the expected positions
    // below are worked out from these.
    const Rect r{100, 50, 300, 200};
    const float w = Width("Hide");
    struct Case {
        TextAnchor anchor;
        float x, y;  // the lines' box's top-left
    };
    Build("Hide", r);
    // The height comes from a first build with the default anchor. The anchor moves the block
    // without resizing it, so one height serves all the cases.
    const float h = layout.Bounds().h;
    const Case cases[] = {
        {TextAnchor::UpperLeft, 100, 50},
        {TextAnchor::UpperCenter, 100 + (300 - w) / 2, 50},
        {TextAnchor::UpperRight, 400 - w, 50},
        {TextAnchor::MiddleLeft, 100, 50 + (200 - h) / 2},
        {TextAnchor::MiddleCenter, 100 + (300 - w) / 2, 50 + (200 - h) / 2},
        {TextAnchor::LowerRight, 400 - w, 250 - h},
    };
    for (const Case& c : cases) {
        Build("Hide", r, c.anchor);
        EXPECT_NEAR(layout.Bounds().x, c.x, 0.01f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(layout.Bounds().y, c.y, 0.01f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(layout.Bounds().w, w, 0.01f);
    }
    // Each line of a centred block is centred on its own.
    Build("a\nwide line", r, TextAnchor::UpperCenter);
    ASSERT_EQ(layout.LineCount(), 2);
    // If the block were moved as a whole, "a" would start at the left end of "wide line" instead
    // of in the middle of the rectangle. The 2 px cover the letter's own left gap and rounding.
    EXPECT_NEAR(layout.Glyphs().front().quad.x, 100 + (300 - Width("a")) / 2, 2.0f);
}

TEST_F(TextLayoutTest, LinesStackAtTheLineHeightAndRunPastAShortBox) {
    Build("one\ntwo\nthree", Rect{0, 0, 400, 10}, TextAnchor::UpperLeft, 20.0f);
    ASSERT_EQ(layout.LineCount(), 3);
    EXPECT_NEAR(layout.LineHeight(), 20.0f * 1.164f, 0.1f);  // DejaVu Sans: ascent + descent = 1.164 em
    EXPECT_NEAR(layout.Bounds().h, 3 * layout.LineHeight(), 0.01f);
    // Lines are about 23.3 px high, so the third starts near 46.6, well below a box that ends at
    // 10.
    EXPECT_GT(layout.Glyphs().back().quad.y, 40.0f) << "the third line is drawn below the box";
}

TEST_F(TextLayoutTest, GlyphsSitOnWholePixelsAndScaleFromTheirBakeSize) {
    // The rectangle starts at a fraction of a pixel on purpose: with whole coordinates the
    // rounding checks would prove less.
    Build("Tür", Rect{0.3f, 0.6f, 400, 100}, TextAnchor::UpperLeft, 20.0f);
    for (const PlacedGlyph& g : layout.Glyphs()) {
        EXPECT_EQ(g.quad.x, std::round(g.quad.x));
        EXPECT_EQ(g.quad.y, std::round(g.quad.y));
        EXPECT_EQ(g.quad.w, static_cast<float>(g.region.w)) << "drawn 1:1 at its bake size";
    }
    // 70 px is baked at 72 and drawn 70/72 as large.
    Build("W", Rect{0, 0, 400, 100}, TextAnchor::UpperLeft, 70.0f);
    ASSERT_EQ(layout.Glyphs().size(), 1u);
    EXPECT_NEAR(layout.Glyphs()[0].quad.w, layout.Glyphs()[0].region.w * 70.0f / 72.0f, 0.01f);
}

TEST_F(TextLayoutTest, NothingToDrawGivesNoGlyphs) {
    const std::pair<std::string, float> cases[] = {
        {"", 20.0f}, {"text", 0.0f}, {"text", -4.0f}, {"   ", 20.0f}, {"\x01\x02", 20.0f}};
    for (const auto& [text, px] : cases) {
        Build(text, Rect{0, 0, 100, 100}, TextAnchor::UpperLeft, px);
        EXPECT_TRUE(layout.Glyphs().empty()) << '"' << text << "\" at " << px;
    }
}

TEST_F(TextLayoutTest, AMissingLetterKeepsItsPlace) {
    Build("a\u4E2Db", Rect{0, 0, 400, 100});
    ASSERT_EQ(layout.Glyphs().size(), 3u);
    EXPECT_FALSE(layout.Glyphs()[0].missing);
    EXPECT_TRUE(layout.Glyphs()[1].missing);
    EXPECT_GT(layout.Glyphs()[2].quad.x, layout.Glyphs()[1].quad.x + layout.Glyphs()[1].quad.w);
}

TEST_F(TextLayoutTest, KerningPullsPairsTogether) {
    // DejaVu Sans kerns "AV"; no pair of the same letters is kerned.
    EXPECT_LT(Width("AV", 40.0f), Width("A", 40.0f) + Width("V", 40.0f) - 0.5f);
}

}  // namespace
}  // namespace hh::test
