// Anchored layout on different screens, the safe area and canvas scaling.
#include "engine/ui/RectLayout.h"

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

namespace hh::test {
namespace {

// Y grows downwards, so anchor y 0 is the top edge. Pause hangs in the top right corner, Stick in
// the bottom left, Bar stretches along the top and Window in both directions. On a stretched axis
// sizeDelta is added to the parent's size: Bar is 1280 - 40 = 1240 wide.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [
    {"name": "Pause", "components": [{"type": "RectLayout", "anchorMin": [1, 0], "anchorMax": [1, 0],
        "pivot": [1, 0], "anchoredPosition": [-20, 20], "sizeDelta": [100, 60]}, {"type": "Panel"}],
     "children": [{"name": "Label", "components": [{"type": "Text", "text": "II", "fontSize": 20}]}]},
    {"name": "Stick", "components": [{"type": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1],
        "pivot": [0, 1], "anchoredPosition": [40, -40], "sizeDelta": [200, 200]}, {"type": "Panel"}]},
    {"name": "Bar", "components": [{"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 0],
        "pivot": [0.5, 0], "sizeDelta": [-40, 30]}, {"type": "Panel"}]},
    {"name": "Window", "components": [{"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 1],
        "offsetMin": [100, 50], "offsetMax": [-100, -50]}, {"type": "Panel"}]}]}]})";

// A screen and the rectangles expected on it, in real pixels as x, y, width, height.
struct Screen {
    const char* what;
    int w, h;
    Rect safe;  // w 0: the whole screen
    Rect pause, stick, bar, window;
};

class LayoutTest : public UiFixture {};

TEST_F(LayoutTest, AnchoredWidgetsKeepTheirCornersOnEveryScreen) {
    // In the last case the scale is 1080 / 720 = 1.5 and the canvas spans x 80..2320. Pause ends
    // 20 × 1.5 = 30 before the right edge and is 150 wide, so it starts at 2320 - 30 - 150 = 2140.
    // Window starts at 80 + 150 = 230 and is 2240 - 300 = 1940 wide.
    const Screen screens[] = {
        {"1280x720, the reference",
         1280,
         720,
         {},
         {1160, 20, 100, 60},
         {40, 480, 200, 200},
         {20, 0, 1240, 30},
         {100, 50, 1080, 620}},
        {"1920x1080: everything 1.5 times",
         1920,
         1080,
         {},
         {1740, 30, 150, 90},
         {60, 720, 300, 300},
         {30, 0, 1860, 45},
         {150, 75, 1620, 930}},
        {"2400x1080 with 80 px notches left and right",
         2400,
         1080,
         {80, 0, 2240, 1080},
         {2140, 30, 150, 90},
         {140, 720, 300, 300},
         {110, 0, 2180, 45},
         {230, 75, 1940, 930}},
    };
    std::string err;
    ASSERT_TRUE(TryLoad(kScene, &err)) << err;
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.what);
        // The same scene goes through all the sizes, so a change of screen must lead to a new
        // layout. The size is set first because it resets the safe area to the whole screen; the
        // other order would lose the notches.
        ui->SetScreenSize(s.w, s.h);
        if (s.safe.w > 0) ui->SetSafeArea(s.safe);
        Frame();
        EXPECT_EQ(Get<RectLayout>("Canvas/Pause")->ScreenRect(), s.pause);
        EXPECT_EQ(Get<RectLayout>("Canvas/Stick")->ScreenRect(), s.stick);
        EXPECT_EQ(Get<RectLayout>("Canvas/Bar")->ScreenRect(), s.bar);
        EXPECT_EQ(Get<RectLayout>("Canvas/Window")->ScreenRect(), s.window);
        // An object without a RectLayout fills its parent.
        EXPECT_EQ(Get<Text>("Canvas/Pause/Label")->ScreenRect(), s.pause);
        // Text scales with the canvas: size 20 becomes 30 pixels at a height of 1080.
        EXPECT_FLOAT_EQ(Get<Text>("Canvas/Pause/Label")->FontPixels(),
                        20.0f * static_cast<float>(s.h) / 720.0f);
    }
}

// With the safe area ignored, Pause is measured from the real right edge: 2400 - 30 - 150 = 2220,
// which is 80 further right than with the notches respected.
TEST_F(LayoutTest, ACanvasMayIgnoreTheSafeArea) {
    std::string err;
    ASSERT_TRUE(TryLoad(kScene, &err)) << err;
    Get<Canvas>("Canvas")->fitSafeArea = false;
    ui->SetScreenSize(2400, 1080);
    ui->SetSafeArea(Rect{80, 0, 2240, 1080});
    Frame();
    EXPECT_EQ(Get<Canvas>("Canvas")->ScreenRect(), (Rect{0, 0, 2400, 1080}));
    EXPECT_EQ(Get<RectLayout>("Canvas/Pause")->ScreenRect(), (Rect{2220, 30, 150, 90}));
}

TEST_F(LayoutTest, TheSafeAreaIsClippedToTheScreen) {
    ui->SetScreenSize(800, 600);
    // Sticks out on three sides. X -10..890 is cut to 0..800 and y 20..1020 to 20..600, which
    // leaves a height of 580.
    ui->SetSafeArea(Rect{-10, 20, 900, 1000});
    EXPECT_EQ(ui->SafeArea(), (Rect{0, 20, 800, 580}));
    // A new screen size drops the old safe area instead of clipping it again.
    ui->SetScreenSize(1024, 768);
    EXPECT_EQ(ui->SafeArea(), (Rect{0, 0, 1024, 768}));
}

TEST_F(LayoutTest, TheScaleFollowsTheMatchBetweenWidthAndHeight) {
    // Needs no scene: the scale is worked out from the canvas's own fields and the size passed in.
    // The reference resolution is left at its default, which the expected values take to be
    // 1280×720.
    Canvas c;
    struct Case {
        float match;
        bool withScreen;
        float expected;
    };
    const Case cases[] = {
        {1.0f, true, 1.5f},                      // by height: 1080 / 720
        {0.0f, true, 1.875f},                    // by width: 2400 / 1280
        {0.5f, true, std::sqrt(1.5f * 1.875f)},  // half way, geometrically
        {1.0f, false, 2.0f},                     // a constant scale factor
    };
    for (const Case& k : cases) {
        c.matchWidthOrHeight = k.match;
        c.scaleWithScreen = k.withScreen;
        // Set in every case, yet it may count just where scaleWithScreen is off.
        c.scaleFactor = 2.0f;
        EXPECT_NEAR(c.ComputeScale(2400.0f, 1080.0f), k.expected, 1e-5f) << k.match;
    }
}

TEST_F(LayoutTest, HiddenObjectsAreNotDrawnAndLaterSiblingsDrawOnTop) {
    std::string err;
    ASSERT_TRUE(TryLoad(kScene, &err)) << err;
    Obj("Canvas/Stick")->SetActive(false);
    Frame();
    std::vector<std::string> drawn;
    for (Widget* w : ui->DrawOrder()) drawn.push_back(w->Object().Name());
    // A parent comes before its children and siblings follow scene order, so Label stands between
    // Pause and Bar. Stick is gone, and the canvas itself is not listed.
    EXPECT_EQ(drawn, (std::vector<std::string>{"Pause", "Label", "Bar", "Window"}));
}

TEST_F(LayoutTest, MovingAnObjectToAnotherParentIsNoticed) {
    std::string err;
    ASSERT_TRUE(TryLoad(kScene, &err)) << err;
    // Lays the label out under its old parent first, so that the move has to replace a rectangle
    // already worked out.
    Frame();
    Obj("Canvas/Pause/Label")->SetParent(Obj("Canvas/Stick"), false);
    Frame();
    EXPECT_EQ(Get<Text>("Canvas/Stick/Label")->ScreenRect(), Get<RectLayout>("Canvas/Stick")->ScreenRect());
}

// Offsets on one side, anchored position and size on the other, are two views of one rectangle.
// Writing back what was read must change nothing, and the off-centre pivot of 0.25 exposes a
// conversion that leaves the pivot out.
TEST_F(LayoutTest, OffsetsAndSizeDescribeTheSameRectangle) {
    RectLayout r;
    r.anchorMin = Vec2(0.0f);
    r.anchorMax = Vec2(1.0f);
    r.pivot = Vec2(0.25f, 0.5f);
    r.SetOffsetMin(Vec2(10.0f, 20.0f));
    r.SetOffsetMax(Vec2(-30.0f, -40.0f));
    Rect parent{0, 0, 400, 300};
    Rect byOffsets = r.Compute(parent, 2.0f);
    // Offsets are scaled by 2 before use: left 20, top 40, right 400 - 60 = 340, bottom 300 - 80 =
    // 220, hence a size of 320×180.
    EXPECT_EQ(byOffsets, (Rect{20, 40, 320, 180}));
    // Both are read before either is written, so the second value cannot be affected by the first
    // setter.
    Vec2 ap = r.AnchoredPosition(), sd = r.SizeDelta();
    r.SetSizeDelta(sd);
    r.SetAnchoredPosition(ap);
    EXPECT_EQ(r.Compute(parent, 2.0f), byOffsets);
    EXPECT_EQ(r.OffsetMin(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(r.OffsetMax(), Vec2(-30.0f, -40.0f));
}

}  // namespace
}  // namespace hh::test
