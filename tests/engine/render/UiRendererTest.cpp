// The interface drawn into a real (offscreen) GL framebuffer and read back:
// widgets at their rectangles, button states, slider fills, text, the overlay
// on top, render targets in Images, and how few draw calls it takes.
#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Joystick.h"
#include "engine/render/GlTestContext.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFixture.h"

namespace hh::test {
namespace {

using Rgba = GlTestContext::Rgba;
constexpr int W = GlTestContext::kWidth;
constexpr int H = GlTestContext::kHeight;

/// A RectLayout placing an object at (x, y) from its parent's top-left, w × h canvas units.
std::string Box(int x, int y, int w, int h) {
    return R"({"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) + ", " +
           std::to_string(h) + "]}";
}

/// A scene with one canvas of the test window's size (one unit is one pixel) holding `children`.
std::string Scene(const std::string& children, int refW = W, int refH = H) {
    // The default reference resolution equals the window, giving a scale of 1. Passing a larger
    // one shrinks everything on screen, as the scaling test does.
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [)" +
           std::to_string(refW) + ", " + std::to_string(refH) + R"(]}], "children": [)" + children + "]}]}";
}

// Compares red, green and blue and leaves out alpha. The tolerance absorbs rounding in blending
// and in the 8-bit framebuffer.
bool Near(Rgba a, Rgba b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Show(Rgba c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Must match the colour Render clears to, since InkIn counts whatever differs from it.
const Rgba kBackground{0, 0, 0, 255};

/// Pixels within `r` (inclusive-exclusive) that differ from the background.
int InkIn(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1) {
    int n = 0;
    // The region is clipped to the window, so callers may pass bounds beyond the screen. The wider
    // tolerance of 8 keeps barely visible antialiasing from counting as ink.
    for (int y = std::max(0, y0); y < std::min(H, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(W, x1); ++x)
            if (!Near(GlTestContext::At(px, x, y), kBackground, 8)) ++n;
    return n;
}

// Draws through a real GL context. Where there is none, SetUp returns early and leaves the
// renderer without Init, so every test has to begin with HH_REQUIRE_GL() before it draws anything.
// A new test without that line would use a renderer that was not set up.
class UiRendererTest : public UiFixture {
protected:
    void SetUp() override {
        if (!GlTestContext::Get().Ok()) return;
        // Screen, framebuffer and default canvas share one size, so pointer positions, canvas
        // units and pixels read back are the same numbers.
        ui->SetScreenSize(W, H);
        std::string error;
        ASSERT_TRUE(renderer.Init(&error)) << error;
    }

    void Load(const std::string& json) {
        te.LoadText("scene", json);
        // Runs a frame before anything is drawn. Later changes in the tests, such as SetValue or
        // SetActive, are mostly rendered without another frame, so the drawing has to pick them up
        // by itself.
        Frame();
    }

    /// One frame of the interface over a black screen, read back.
    std::vector<uint8_t> Render(const TextureLookup& textures = {}) {
        GlTestContext::Get().Clear(0.0f, 0.0f, 0.0f);
        renderer.Draw(*te, W, H, textures);
        // GL keeps an error until it is asked for, so this also catches one raised by earlier
        // calls of the test, such as a texture upload.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return GlTestContext::Get().Read();
    }

    UiRenderer renderer;
};

TEST_F(UiRendererTest, PanelsFillExactlyTheirRectanglesAndHiddenOnesDrawNothing) {
    HH_REQUIRE_GL();
    Load(Scene(R"({"name": "Red", "components": [)" + Box(10, 10, 60, 40) +
               R"(, {"type": "Panel", "color": [1, 0, 0, 1]}]},
                  {"name": "Hidden", "active": false, "components": [)" +
               Box(80, 10, 30, 30) + R"(, {"type": "Panel", "color": [0, 1, 0, 1]}]},
                  {"name": "Off", "components": [)" +
               Box(120, 10, 30, 30) + R"(, {"type": "Panel", "color": [0, 0, 1, 1]}]})"));
    // Switches off the component while its object stays active, a different case from "Hidden",
    // whose whole object is inactive.
    Get<Panel>("Canvas/Off")->SetEnabled(false);
    const auto px = Render();
    const Rgba red{255, 0, 0, 255};
    struct Probe {
        int x, y;
        Rgba want;
        const char* what;
    };
    // The panel covers x from 10 up to but not including 70, and y from 10 up to 50. The last red
    // pixel is therefore 69, 49, and the probes one step outside each side must be black. An error
    // of one pixel in position or size shows up in at least one of them.
    const Probe probes[] = {
        {40, 30, red, "the panel's centre"},
        {10, 10, red, "its top-left pixel"},
        {69, 49, red, "its bottom-right pixel"},
        {9, 10, kBackground, "left of it"},
        {10, 9, kBackground, "above it"},
        {70, 30, kBackground, "right of it"},
        {40, 50, kBackground, "below it"},
        {95, 25, kBackground, "the hidden panel"},
        {135, 25, kBackground, "the disabled panel"},
        {300, 200, kBackground, "empty screen"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(GlTestContext::At(px, p.x, p.y), p.want))
            << p.what << " at " << p.x << "," << p.y << ": " << Show(GlTestContext::At(px, p.x, p.y));
    // One quad shows that the other two panels are left out of the batch, not merely drawn
    // invisibly.
    EXPECT_EQ(renderer.LastStats().quads, 1);
    EXPECT_EQ(renderer.LastStats().drawCalls, 1);

    Obj("Canvas/Red")->SetActive(false);
    Render();
    EXPECT_EQ(renderer.LastStats().quads, 0);
    // With no quads there is no draw call either, not an empty one.
    EXPECT_EQ(renderer.LastStats().drawCalls, 0);
}

TEST_F(UiRendererTest, ShapesAndSizesFollowTheCanvasScale) {
    HH_REQUIRE_GL();
    // A layout made for 640 × 480 on a 320 × 240 screen: everything at half size.
    Load(Scene(R"({"name": "Red", "components": [)" + Box(20, 20, 120, 80) +
                   R"(, {"type": "Panel", "color": [1, 0, 0, 1]}]},
                  {"name": "Dot", "components": [)" +
                   Box(200, 20, 100, 100) +
                   R"(, {"type": "Image", "shape": "circle", "color": [0, 1, 0, 1]}]})",
               640, 480));
    const auto px = Render();
    // Halved, the panel runs from 20 / 2 = 10 to (20 + 120) / 2 = 70 across and to (20 + 80) / 2 =
    // 50 down. Pixel 69, 49 is the last inside and 70, 49 the first outside.
    EXPECT_TRUE(Near(GlTestContext::At(px, 10, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(GlTestContext::At(px, 69, 49), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(GlTestContext::At(px, 70, 49), kBackground));
    // The circle (centre 125, 35, radius 25): inside, near the edge, and the rectangle's corner outside it.
    EXPECT_TRUE(Near(GlTestContext::At(px, 125, 35), {0, 255, 0, 255}));
    // 23 px above the centre, so still inside the radius of 25.
    EXPECT_TRUE(Near(GlTestContext::At(px, 125, 12), {0, 255, 0, 255}));
    // 23 px left and 23 px up is about 32.5 px from the centre: within the rectangle but outside
    // the circle. The next probe does the same for the opposite corner.
    EXPECT_TRUE(Near(GlTestContext::At(px, 102, 12), kBackground)) << Show(GlTestContext::At(px, 102, 12));
    EXPECT_TRUE(Near(GlTestContext::At(px, 147, 58), kBackground));
}

TEST_F(UiRendererTest, APressedButtonIsDarkerAndADisabledOneFainter) {
    HH_REQUIRE_GL();
    Load(Scene(R"({"name": "Play", "components": [)" + Box(100, 10, 80, 40) +
               R"(, {"type": "Image", "color": [0.2, 0.6, 1, 1]}, {"type": "Button"}]})"));
    // 0.2, 0.6 and 1 times 255 give 51, 153 and 255. The first reading also serves as the
    // reference for the state after release.
    const Rgba normal = GlTestContext::At(Render(), 140, 30);
    EXPECT_TRUE(Near(normal, {51, 153, 255, 255})) << Show(normal);

    ui->PointerDown(1, Vec2(140, 30));
    // Confirms that the press reached the button, so that a wrong colour below points at the
    // drawing and not at the input.
    ASSERT_TRUE(Get<Button>("Canvas/Play")->IsPressed());
    const Rgba pressed = GlTestContext::At(Render(), 140, 30);
    EXPECT_TRUE(Near(pressed, {40, 119, 199, 255})) << Show(pressed);  // × the pressed colour, 0.78
    ui->PointerUp(1, Vec2(140, 30));
    // Letting go must bring back the original colour: the tint is applied while drawing and not
    // written into the Image.
    EXPECT_TRUE(Near(GlTestContext::At(Render(), 140, 30), normal));

    Get<Button>("Canvas/Play")->interactable = false;
    const Rgba disabled = GlTestContext::At(Render(), 140, 30);
    EXPECT_TRUE(Near(disabled, {20, 60, 99, 255})) << Show(disabled);  // × 0.78 at half opacity over black
}

TEST_F(UiRendererTest, ASliderFillReachesItsValue) {
    HH_REQUIRE_GL();
    // "NoHandle" stands in for the handle, so the fill's end is in plain view.
    Load(Scene(R"({"name": "Volume", "components": [)" + Box(10, 80, 200, 30) +
               R"(, {"type": "Slider", "handleRect": "./NoHandle"}], "children": [{"name": "NoHandle"}]},
                  {"name": "Music", "components": [)" +
               Box(10, 150, 200, 30) + R"(, {"type": "Slider"}]})"));
    auto* volume = Get<Slider>("Canvas/Volume");
    auto* music = Get<Slider>("Canvas/Music");
    for (float value : {0.1f, 0.5f, 0.9f}) {
        volume->SetValue(value);
        music->SetValue(value);
        const auto px = Render();
        // Two pixels in from the left end and halfway down the bar (80 to 110). Even at the lowest
        // value, 0.1, the fill is 20 px long, so this pixel belongs to it and gives the colour to
        // count.
        const Rgba fill = GlTestContext::At(px, 12, 95);
        int filled = 0;
        // Counts the pixels of the fill's colour along the whole 200 px bar: 20, 100 and 180 for
        // the three values. The 1.5 px of slack allow for a blended pixel at the end.
        for (int x = 10; x < 210; ++x) filled += Near(GlTestContext::At(px, x, 95), fill, 6) ? 1 : 0;
        EXPECT_NEAR(filled, 200 * value, 1.5) << "value " << value;
        EXPECT_GT(fill.r, 150) << "the fill is light";
        // Near the right end at 210. The longest fill, at 0.9, stops at 190, so this pixel shows
        // the track for all three values.
        const Rgba track = GlTestContext::At(px, 208, 95);
        EXPECT_LT(track.r, 60) << "the track is dark, value " << value;
        // The default handle sits at the value.
        const int at = 10 + static_cast<int>(200 * value);
        EXPECT_TRUE(Near(GlTestContext::At(px, at, 165), {255, 255, 255, 255})) << "value " << value;
        // The slider without a handle must show just fill or track at its value. The looser
        // tolerance of 40 is for a pixel in which the fill's edge is blended with the track.
        EXPECT_TRUE(Near(GlTestContext::At(px, at, 95), fill, 6) ||
                    Near(GlTestContext::At(px, at, 95), track, 40));
    }
}

TEST_F(UiRendererTest, AToggleShowsItsCheckOnlyWhileOn) {
    HH_REQUIRE_GL();
    Load(Scene(R"({"name": "Mute", "components": [)" + Box(10, 10, 40, 40) + R"(, {"type": "Toggle"}]})"));
    auto* mute = Get<Toggle>("Canvas/Mute");
    // Counts dark pixels in the square from 18 to 42. It stays 8 px inside the box, which spans 10
    // to 50, so the box's edge is not mistaken for the check mark.
    auto darkInside = [&](const std::vector<uint8_t>& px) {
        int n = 0;
        for (int y = 18; y < 42; ++y)
            for (int x = 18; x < 42; ++x) n += GlTestContext::At(px, x, y).r < 100 ? 1 : 0;
        return n;
    };
    const auto off = Render();
    EXPECT_TRUE(Near(GlTestContext::At(off, 30, 30), {242, 242, 242, 255})) << "the box";
    EXPECT_EQ(darkInside(off), 0);
    mute->SetIsOn(true);
    // The square has 24 × 24 = 576 pixels; more than 60 dark ones ask for a real mark without
    // fixing its exact shape.
    EXPECT_GT(darkInside(Render()), 60) << "the check mark";
}

TEST_F(UiRendererTest, TextDrawsInsideItsRectangleAndWraps) {
    HH_REQUIRE_GL();
    Load(Scene(
        R"({"name": "Title", "components": [)" + Box(10, 20, 300, 40) +
        R"(, {"type": "Text", "text": "Zażółć gęślą Привіт", "fontSize": 20, "color": [1, 1, 1, 1]}]},
                  {"name": "Long", "components": [)" +
        Box(10, 100, 120, 130) +
        R"(, {"type": "Text", "text": "Öffne die Tür mit dem Schlüssel", "fontSize": 20, "color": [1, 1, 1, 1]}]})"));
    const auto px = Render();
    // Column 160 divides the line between the Latin and the Cyrillic words. They are counted
    // apart, so letters missing from one script cannot be made up for by the other.
    EXPECT_GT(InkIn(px, 10, 20, 160, 60), 150) << "the Latin words";
    EXPECT_GT(InkIn(px, 160, 20, 310, 60), 80) << "the Cyrillic word";
    // The title's rectangle covers rows 20 to 60 and the next text starts at row 100, so any ink
    // in these two bands would have left its rectangle.
    EXPECT_EQ(InkIn(px, 0, 0, W, 20) + InkIn(px, 0, 60, W, 100), 0) << "nothing above or below one line";
    // 120 px holds two short words a line: at least three lines of 23 px.
    int lastInkRow = 0;
    // Goes through the rows one by one and keeps the last that has ink. Past row 146 means that a
    // third line was reached.
    for (int y = 100; y < H; ++y)
        if (InkIn(px, 0, y, W, y + 1) > 0) lastInkRow = y;
    EXPECT_GT(lastInkRow, 100 + 2 * 23) << "wrapped into lines";
    // The rectangle ends at 10 + 120 = 130, so a line that failed to wrap would leave ink to the
    // right of it.
    EXPECT_EQ(InkIn(px, 130, 100, W, H), 0) << "kept within its width";
}

TEST_F(UiRendererTest, AMissingGlyphDrawsABoxAndIsLoggedOnce) {
    HH_REQUIRE_GL();
    Load(Scene(R"({"name": "Sign", "components": [)" + Box(10, 10, 100, 40) +
               R"(, {"type": "Text", "text": "中", "fontSize": 30, "color": [1, 1, 1, 1]}]})"));
    // Empties the log, so the count below covers just the two renders that follow.
    Log::TakeLines();
    const auto px = Render();
    // The second draw meets the same missing letter again and must not log it a second time, or
    // the log would fill up frame by frame.
    Render();
    int logged = 0;
    for (const std::string& line : Log::TakeLines())
        logged += line.find("U+4E2D") != std::string::npos ? 1 : 0;
    EXPECT_EQ(logged, 1);
    // A hollow box: ink on its outline, none in its middle.
    EXPECT_GT(InkIn(px, 10, 10, 40, 50), 40);
    const Rect box{12, 15, 15, 22};  // about 0.5 em × 0.8 ascent at 30 px, standing on the baseline at 38
    // The area tested is x 17 to 23 and y 22 to 31, well inside the outline. A filled box would
    // fail here although it passes the ink check above.
    EXPECT_EQ(InkIn(px, static_cast<int>(box.x) + 5, static_cast<int>(box.y) + 7,
                    static_cast<int>(box.x) + 11, static_cast<int>(box.y) + 16),
              0);
}

// A component that draws one label in the overlay pass. Its text is the full block character,
// which gives a solid green area to probe instead of thin strokes a pixel might miss.
struct Stamp : Component {
    // Asks for the overlay tick, by which OnOverlay gets called.
    Stamp() { SetTicks(kTickOverlay); }
    void OnOverlay(Overlay& overlay) override {
        overlay.Label(Rect{10, 10, 100, 60}, "\u2588", Style{40, Color(0, 1, 0, 1), TextAnchor::UpperLeft});
    }
    // Left empty because the scene sets no properties on a Stamp.
    static void Register(TypeBuilder<Stamp>&) {}
};

TEST_F(UiRendererTest, TheOverlayIsDrawnOverEveryCanvas) {
    HH_REQUIRE_GL();
    // The type must be known before the scene is loaded, because the JSON refers to it by name.
    te->Types().Add<Stamp>("Stamp");
    // The red canvas is listed first and has the higher sort order. Drawn in scene order alone,
    // the blue one would cover it, so red on top proves that sortOrder decides.
    te.LoadText("scene", R"({"objects": [
      {"name": "Top", "components": [{"type": "Canvas", "referenceResolution": [320, 240], "sortOrder": 5}], "children": [
        {"name": "Red", "components": [)" +
                             Box(0, 0, 120, 80) + R"(, {"type": "Panel", "color": [1, 0, 0, 1]}]}]},
      {"name": "Bottom", "components": [{"type": "Canvas", "referenceResolution": [320, 240]}], "children": [
        {"name": "Blue", "components": [)" +
                             Box(0, 0, 200, 200) + R"(, {"type": "Panel", "color": [0, 0, 1, 1]}]}]},
      {"name": "Label", "components": [{"type": "Stamp"}]}]})");
    Frame();  // runs the overlay pass
    const auto px = Render();
    // This pixel lies in both panels, red up to 120 × 80 and blue up to 200 × 200; the next probe
    // is covered by blue alone.
    EXPECT_TRUE(Near(GlTestContext::At(px, 100, 70), {255, 0, 0, 255})) << "the higher sort order on top";
    EXPECT_TRUE(Near(GlTestContext::At(px, 150, 150), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(GlTestContext::At(px, 25, 35), {0, 255, 0, 255})) << "the label's full block over both";
}

TEST_F(UiRendererTest, AnImageShowsARenderTargetCutToItsShape) {
    HH_REQUIRE_GL();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // 2 × 2: green bottom row, yellow top row (GL's first row is the bottom).
    const uint8_t texels[] = {0, 255, 0, 255, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Nearest filtering keeps the two halves in flat colours with no blend between them. GL's
    // default minifying filter also expects mipmaps, and this texture has none, so it would count
    // as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unbound again, so the picture can appear only if the renderer binds the texture itself.
    glBindTexture(GL_TEXTURE_2D, 0);
    Load(Scene(R"({"name": "Back", "components": [)" + Box(0, 0, 320, 240) +
               R"(, {"type": "Panel", "color": [0.5, 0.5, 0.5, 1]}]},
                  {"name": "Map", "components": [)" +
               Box(100, 60, 120, 120) +
               R"(, {"type": "Image", "texture": "minimap", "shape": "circle"}]},
                  {"name": "Front", "components": [)" +
               Box(10, 10, 20, 20) + R"(, {"type": "Panel", "color": [1, 0, 0, 1]}]},
                  {"name": "Nowhere", "components": [)" +
               Box(250, 10, 20, 20) + R"(, {"type": "Image", "texture": "mirror"}]})"));
    // Returns the texture for "minimap" and 0 for other names, which makes "mirror" the missing
    // render target.
    const TextureLookup lookup = [tex](std::string_view name) { return name == "minimap" ? tex : 0u; };
    Log::TakeLines();
    const auto px = Render(lookup);
    EXPECT_TRUE(Near(GlTestContext::At(px, 160, 80), {255, 255, 0, 255}))
        << "the picture's top is at the top";
    // The picture spans rows 60 to 180 with its middle at 120, so row 80 above shows the yellow
    // half and row 160 the green one.
    EXPECT_TRUE(Near(GlTestContext::At(px, 160, 160), {0, 255, 0, 255}));
    // 57 px left of and 57 px above the centre at 160, 120 is about 81 px away, outside the radius
    // of 60.
    EXPECT_TRUE(Near(GlTestContext::At(px, 103, 63), {128, 128, 128, 255}))
        << "the circle's corner shows the back";
    EXPECT_TRUE(Near(GlTestContext::At(px, 260, 20), {128, 128, 128, 255}))
        << "a missing render target draws nothing";
    EXPECT_TRUE(Near(GlTestContext::At(px, 20, 20), {255, 0, 0, 255}));
    // The atlas, the render target, the atlas again.
    EXPECT_EQ(renderer.LastStats().drawCalls, 3);
    int logged = 0;
    for (const std::string& line : Log::TakeLines())
        logged += line.find("\"mirror\"") != std::string::npos ? 1 : 0;
    // The missing target is reported by name, and once for this draw.
    EXPECT_EQ(logged, 1);
    glDeleteTextures(1, &tex);
}

TEST_F(UiRendererTest, FillAmountCutsImagesAsTheirMethodSays) {
    HH_REQUIRE_GL();
    // Makes a white 60 × 60 Image at the given x with its top at 10. The four boxes do not
    // overlap, so a probe sees one image only.
    auto image = [](const char* name, int x, const char* method, float amount) {
        return std::string(R"({"name": ")") + name + R"(", "components": [)" + Box(x, 10, 60, 60) +
               R"(, {"type": "Image", "color": [1, 1, 1, 1], "fillMethod": ")" + method +
               R"(", "fillAmount": )" + std::to_string(amount) + "}]}";
    };
    Load(Scene(image("Across", 10, "horizontal", 0.25f) + "," + image("Up", 90, "vertical", 0.5f) + "," +
               image("Round", 170, "radial", 0.25f) + "," + image("None", 250, "radial", 0.0f)));
    const auto px = Render();
    auto lit = [&](int x, int y) { return GlTestContext::At(px, x, y).r > 200; };
    // A quarter of 60 is 15 px, so the fill covers x 10 to 25: 23 is lit and 26 is not.
    EXPECT_TRUE(lit(12, 40));
    EXPECT_TRUE(lit(23, 40));
    EXPECT_FALSE(lit(26, 40)) << "a quarter from the left";
    // Half of the height ends at row 40. Row 38 is dark and row 42 lit, so a vertical fill grows
    // from the bottom up.
    EXPECT_FALSE(lit(120, 38));
    EXPECT_TRUE(lit(120, 42)) << "the lower half";
    // The image's centre is 200, 40. The three probes lie 15 px from it diagonally: upper right is
    // lit, while upper left and lower right are not, which fixes both the starting point and the
    // direction.
    EXPECT_TRUE(lit(215, 25)) << "the first quarter clockwise from the top";
    EXPECT_FALSE(lit(185, 25));
    EXPECT_FALSE(lit(215, 55));
    EXPECT_EQ(InkIn(px, 250, 10, 310, 70), 0) << "an empty fill";
}

TEST_F(UiRendererTest, TheJoystickKnobFollowsTheFinger) {
    HH_REQUIRE_GL();
    Load(Scene(R"({"name": "Stick", "components": [)" + Box(20, 40, 160, 160) +
               R"(, {"type": "Joystick"}]})"));
    // Tells the bright knob from the darker parts of the stick by the red channel.
    auto knobAt = [&](const std::vector<uint8_t>& px, int x, int y) {
        return GlTestContext::At(px, x, y).r > 120;
    };
    const auto rest = Render();
    EXPECT_TRUE(knobAt(rest, 100, 120)) << "the knob rests in the middle";
    EXPECT_GT(InkIn(rest, 20, 40, 180, 200), 0);
    // 50 px to the right of the centre is clear of the resting knob, which shows that the
    // threshold does not pick up the stick's background.
    EXPECT_FALSE(knobAt(rest, 150, 120));
    ui->PointerDown(1, Vec2(100, 120));
    // The stick spans x 20 to 180 with its centre at 100, so the finger moves 70 px of the 80 px
    // to the edge.
    ui->PointerMove(1, Vec2(170, 120), Vec2(70, 0));
    ASSERT_TRUE(Get<Joystick>("Canvas/Stick")->IsHeld());
    const auto pushed = Render();
    EXPECT_TRUE(knobAt(pushed, 170, 120)) << "pushed right to the edge of its range";
    // The middle must be empty now: the knob has moved and has not been drawn twice.
    EXPECT_FALSE(knobAt(pushed, 100, 120));
    ui->PointerUp(1, Vec2(170, 120));
}

TEST_F(UiRendererTest, ATypicalLevelInterfaceIsOneDrawCall) {
    HH_REQUIRE_GL();
    // About thirty widgets: buttons with labels, a stamina bar, sliders, a
    // toggle, the joystick set and the look area, a hidden options window.
    std::string children;
    // Puts a comma before every entry but the first, as JSON allows none at either end of a list.
    auto add = [&](const std::string& c) { children += (children.empty() ? "" : ",") + c; };
    const char* labels[] = {"Pick up", "Open", "Hide", "Eat", "Drop", "Jump"};
    // Rows 38 px apart put the last button at 5 + 5 × 38 = 195 to 229, still on the 240 px screen.
    for (int i = 0; i < 6; ++i)
        add(R"({"name": "B)" + std::to_string(i) + R"(", "components": [)" + Box(200, 5 + i * 38, 110, 34) +
            R"(, {"type": "Image", "shape": "rounded", "color": [0.1, 0.1, 0.1, 0.7]}, {"type": "Button"}],
               "children": [{"name": "Label", "components": [{"type": "Text", "text": ")" +
            labels[i] + R"(", "fontSize": 16, "alignment": "middleCenter", "color": [1, 1, 1, 1]}]}]})");
    add(R"({"name": "Stamina", "components": [)" + Box(10, 5, 150, 12) +
        R"(, {"type": "Image", "color": [0, 0, 0, 0.5]}], "children": [{"name": "Fill", "components": [{"type": "Image",
           "color": [0.9, 0.8, 0.2, 1], "fillMethod": "horizontal", "fillAmount": 0.6}]}]})");
    add(R"({"name": "Key", "components": [)" + Box(165, 5, 24, 24) +
        R"(, {"type": "Image", "sprite": "circle"}]})");
    add(R"({"name": "Force", "components": [)" + Box(10, 25, 150, 20) + R"(, {"type": "Slider"}]})");
    add(R"({"name": "Look", "components": [)" + Box(0, 0, 320, 240) + R"(, {"type": "TouchArea"}]})");
    add(R"({"name": "Stick", "components": [)" + Box(10, 130, 100, 100) + R"(, {"type": "Joystick"}]})");
    add(R"({"name": "Run", "components": [)" + Box(120, 180, 50, 50) + R"(, {"type": "TouchButton"}]})");
    add(R"({"name": "Mute", "components": [)" + Box(10, 50, 24, 24) +
        R"(, {"type": "Toggle", "isOn": true}]})");
    add(R"({"name": "Hint", "components": [)" + Box(10, 80, 180, 40) +
        R"(, {"type": "Text", "text": "Найди ключ, чтобы открыть дверь", "fontSize": 14, "color": [1, 1, 1, 1]}]})");
    add(R"({"name": "Options", "active": false, "components": [)" + Box(0, 0, 320, 240) +
        R"(, {"type": "Panel"}], "children": [{"name": "Title", "components": [{"type": "Text", "text": "Options"}]}]})");
    Load(Scene(children));
    const auto px = Render();
    // Makes sure the scene really loaded: an interface with most of its widgets missing could
    // reach one draw call too.
    EXPECT_GE(ui->DrawOrder().size(), 25u);
    // Holds because shapes, sprites and letters all come from the one atlas texture. A widget with
    // a texture of its own in the middle of this scene would split the batch.
    EXPECT_EQ(renderer.LastStats().drawCalls, 1);
    EXPECT_GT(renderer.LastStats().quads, 60);  // every glyph is a quad
    // Writes the number into the test report, where a growing quad count can be seen even while
    // the test passes.
    RecordProperty("quads", renderer.LastStats().quads);
    EXPECT_GT(InkIn(px, 200, 5, 310, 230), 0);
}

}  // namespace
}  // namespace hh::test
