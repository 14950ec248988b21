// What the interface turns into before any GL: quads in drawing order, their
// colours and the textures that split them into draw commands.
#include "engine/render/UiPainter.h"

#include <string>

#include "engine/input/TouchButton.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/UiSprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFixture.h"

namespace hh::test {
namespace {

// Builds the JSON of one RectLayout component, without a comma after it: the caller's next piece
// has to begin with one. With anchors and pivot at zero, x and y count from the parent's top-left
// corner, y downwards.
std::string Box(int x, int y, int w, int h) {
    return R"({"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) + ", " +
           std::to_string(h) + "]}";
}

// Runs the painter on a loaded scene and inspects the resulting batch, with no GL context needed.
// The screen has the size of the canvas's reference resolution, so one canvas unit is one pixel
// and the boxes in the JSON can be compared directly with vertex positions.
class UiPainterTest : public UiFixture {
protected:
    UiPainterTest() {
        std::string error;
        // EXPECT_TRUE and not ASSERT_TRUE, because the fatal assertions return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(atlas.LoadDefaultFonts(&error)) << error;
        // The shapes go into the same atlas as the letters, which is what lets panels and text
        // share one draw command.
        AddBuiltinSprites(atlas);
        ui->SetScreenSize(640, 480);
    }
    void Load(const std::string& children) {
        te.LoadText("scene", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas",
            "referenceResolution": [640, 480]}], "children": [)" +
                                 children + "]}]}");
        Frame();
    }
    const UiBatch& Build(const TextureLookup& textures = {}) {
        // The one batch member is refilled and returned by reference, so a result kept from an
        // earlier call shows the newer contents after the next Build. Read what you need from it
        // before building again.
        painter.Build(*te, textures, batch);
        return batch;
    }
    /// The colour of a quad, 0..255.
    static Vec4 ColourOf(const UiBatch& b, size_t quad) {
        // A quad is four vertices in a row, so quad n starts at vertex 4n. The first corner's
        // colour stands for the whole quad.
        const UiVertex& v = b.Vertices()[quad * 4];
        return Vec4(v.r, v.g, v.b, v.a);
    }

    GlyphAtlas atlas;
    // Built from the atlas, so it has to stay declared after it: members are constructed in order
    // of declaration.
    UiPainter painter{atlas};
    UiBatch batch;
};

TEST_F(UiPainterTest, QuadsFollowTheHierarchyBackToFront) {
    Load(R"({"name": "Back", "components": [)" + Box(0, 0, 200, 200) +
         R"(, {"type": "Panel", "color": [1, 0, 0, 1]}],
             "children": [{"name": "Child", "components": [)" +
         Box(10, 10, 50, 50) + R"(, {"type": "Panel", "color": [0, 1, 0, 1]}]}]},
            {"name": "Front", "components": [)" +
         Box(20, 20, 50, 50) + R"(, {"type": "Panel", "color": [0, 0, 1, 1]}]})");
    const UiBatch& b = Build();
    ASSERT_EQ(b.QuadCount(), 3u);
    EXPECT_EQ(ColourOf(b, 0), Vec4(255, 0, 0, 255));
    EXPECT_EQ(ColourOf(b, 1), Vec4(0, 255, 0, 255)) << "a child over its parent";
    EXPECT_EQ(ColourOf(b, 2), Vec4(0, 0, 255, 255)) << "a later sibling over an earlier one";
    // Vertex 8 is the first corner of quad 2, the Front panel at 20, and vertex 10 is its opposite
    // corner at 20 + 50 = 70.
    EXPECT_EQ(b.Vertices()[8].x, 20.0f);
    EXPECT_EQ(b.Vertices()[10].y, 70.0f);
    ASSERT_EQ(b.Commands().size(), 1u);
}

TEST_F(UiPainterTest, WhatIsHiddenOrInvisibleMakesNoQuads) {
    // Each object is empty for a different reason: inactive, fully transparent, zero width,
    // nothing filled, no text, and a touch area whose hint is not shown by default.
    Load(R"({"name": "Hidden", "active": false, "components": [)" + Box(0, 0, 50, 50) +
         R"(, {"type": "Panel"}]},
            {"name": "Clear", "components": [)" +
         Box(0, 0, 50, 50) + R"(, {"type": "Panel", "color": [1, 1, 1, 0]}]},
            {"name": "Flat", "components": [)" +
         Box(0, 0, 0, 50) + R"(, {"type": "Panel"}]},
            {"name": "Empty", "components": [)" +
         Box(0, 0, 50, 50) + R"(, {"type": "Image", "fillMethod": "vertical", "fillAmount": 0}]},
            {"name": "Blank", "components": [)" +
         Box(0, 0, 50, 50) + R"(, {"type": "Text", "text": ""}]},
            {"name": "Look", "components": [)" +
         Box(0, 0, 640, 480) + R"(, {"type": "TouchArea"}]})");
    EXPECT_EQ(Build().QuadCount(), 0u);
    // Raising the hint's opacity above zero makes the touch area the one object with something to
    // draw; the other five still add nothing.
    painter.touchAreaHintAlpha = 0.1f;
    EXPECT_EQ(Build().QuadCount(), 1u) << "the look area's hint";
}

TEST_F(UiPainterTest, AButtonTintsTheGraphicsOnItsObject) {
    Load(R"({"name": "Play", "components": [)" + Box(0, 0, 100, 50) +
         R"(, {"type": "Image", "color": [1, 0.5, 0, 1]},
             {"type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1], "disabledColor": [1, 1, 1, 0.25]}],
             "children": [{"name": "Label", "components": [{"type": "Text", "text": "Go", "color": [1, 1, 1, 1]}]}]})");
    auto* button = Get<Button>("Canvas/Play");
    // Half of 255 is 127.5, which is rounded up to 128.
    EXPECT_EQ(ColourOf(Build(), 0), Vec4(255, 128, 0, 255));
    ui->PointerDown(1, Vec2(50, 25));
    const UiBatch& pressed = Build();
    // The pressed colour multiplies the Image's own: red 1 × 0.5 gives 128, green 0.5 × 0.5 = 0.25
    // gives 64.
    EXPECT_EQ(ColourOf(pressed, 0), Vec4(128, 64, 0, 255));
    EXPECT_EQ(ColourOf(pressed, 1), Vec4(255, 255, 255, 255)) << "its label's own colour";
    ui->PointerUp(1, Vec2(50, 25));
    button->interactable = false;
    // The disabled tint leaves the colour and cuts the opacity to 0.25 × 255, rounded to 64. No
    // frame runs after the flag is changed, so the painter has to read the button's state while
    // building. The pointer was lifted first, so the pressed tint is out of play.
    EXPECT_EQ(ColourOf(Build(), 0), Vec4(255, 128, 0, 64));
}

TEST_F(UiPainterTest, DefaultLooksGiveWayToTheScenesOwnParts) {
    // A bare slider: track, fill and handle. One with its own graphic and
    // child parts: only what the scene gives (its Image, the fill and handle children).
    Load(R"({"name": "Bare", "components": [)" + Box(0, 0, 200, 20) + R"(, {"type": "Slider", "value": 0.5}]},
            {"name": "Dressed", "components": [)" +
         Box(0, 40, 200, 20) + R"(, {"type": "Image", "color": [0, 0, 0, 1]},
               {"type": "Slider", "value": 0.5, "fillRect": "./Fill", "handleRect": "./Handle"}], "children": [
               {"name": "Fill", "components": [{"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [0, 1]}, {"type": "Image"}]},
               {"name": "Handle", "components": [{"type": "RectLayout", "sizeDelta": [20, 20]}, {"type": "Image"}]}]},
            {"name": "Check", "components": [)" +
         Box(0, 80, 30, 30) + R"(, {"type": "Toggle", "isOn": true}]},
            {"name": "Stick", "components": [)" +
         Box(300, 300, 100, 100) + R"(, {"type": "Joystick"}]},
            {"name": "Jump", "components": [)" +
         Box(500, 300, 80, 80) + R"(, {"type": "TouchButton"}]})");
    const UiBatch& b = Build();
    // bare slider 3, dressed slider 3 (its image, fill, handle), toggle 3 (box, edge, check),
    // joystick 3 (fill, ring, knob), touch button 2 (fill, ring).
    EXPECT_EQ(b.QuadCount(), 14u);
    // Quad 0 is the track, so the fill starts at vertex 4. Vertex 5 is the next corner along the
    // same horizontal edge, and the distance between them is the fill's width: 200 × 0.5 = 100.
    const UiVertex& fill = b.Vertices()[4];  // the bare slider's fill: half the track
    EXPECT_FLOAT_EQ(b.Vertices()[5].x - fill.x, 100.0f);
}

TEST_F(UiPainterTest, ATouchButtonsOwnGraphicDarkensWhileHeld) {
    Load(R"({"name": "Jump", "components": [)" + Box(0, 0, 80, 80) +
         R"(, {"type": "Image", "shape": "circle", "color": [1, 1, 1, 1]}, {"type": "TouchButton"}]})");
    // The Image replaces both parts of the default look, the fill and the ring, so one quad is
    // left.
    EXPECT_EQ(Build().QuadCount(), 1u);
    EXPECT_EQ(ColourOf(batch, 0), Vec4(255, 255, 255, 255));
    ui->PointerDown(1, Vec2(40, 40));
    ASSERT_TRUE(Get<TouchButton>("Canvas/Jump")->IsHeld());
    // The held tint is 0.78: 255 × 0.78 = 198.9, rounded to 199. The opacity is unchanged.
    EXPECT_EQ(ColourOf(Build(), 0), Vec4(199, 199, 199, 255));
}

TEST_F(UiPainterTest, RenderTargetsSplitTheDrawCommands) {
    // The order is atlas, minimap, minimap, atlas. Commands must keep the drawing order, so the
    // two atlas quads cannot be merged across the minimap ones.
    Load(R"({"name": "A", "components": [)" + Box(0, 0, 50, 50) + R"(, {"type": "Panel"}]},
            {"name": "Map", "components": [)" +
         Box(0, 0, 50, 50) + R"(, {"type": "Image", "texture": "minimap"}]},
            {"name": "Map2", "components": [)" +
         Box(60, 0, 50, 50) + R"(, {"type": "Image", "texture": "minimap"}]},
            {"name": "B", "components": [)" +
         Box(0, 0, 50, 50) + R"(, {"type": "Text", "text": "N"}]})");
    // The lookup answers with a GL texture number, and 0 means there is no such render target.
    const UiBatch& b = Build([](std::string_view name) { return name == "minimap" ? 7u : 0u; });
    ASSERT_EQ(b.Commands().size(), 3u);
    EXPECT_EQ(b.Commands()[0].texture, UiBatch::kAtlas);
    EXPECT_EQ(b.Commands()[1].texture, 7u);
    EXPECT_EQ(b.Commands()[1].quadCount, 2u) << "two Images of one render target in a row share a draw";
    EXPECT_EQ(b.Commands()[2].texture, UiBatch::kAtlas);
    // The picture's top row is the texture's last.
    EXPECT_EQ(b.Vertices()[4].v, 1.0f);
    // Vertex 4 is a top corner of the first minimap quad and vertex 6 a bottom one, so v runs from
    // 1 down to 0. GL stores the bottom row first; without this flip the picture would be upside
    // down.
    EXPECT_EQ(b.Vertices()[6].v, 0.0f);
    // With an empty lookup both minimap Images drop out, the panel and the text become neighbours
    // and fit in one command.
    EXPECT_EQ(Build().Commands().size(), 1u) << "without the render target, nothing in its place";
}

TEST_F(UiPainterTest, AnUnknownSpriteFallsBackToThePlainShape) {
    Load(R"({"name": "Icon", "components": [)" + Box(0, 0, 40, 40) +
         R"(, {"type": "Image", "sprite": "padlock"}]},
            {"name": "Check", "components": [)" +
         Box(50, 0, 40, 40) + R"(, {"type": "Image", "sprite": "check"}]})");
    const UiBatch& b = Build();
    ASSERT_EQ(b.QuadCount(), 2u);
    const AtlasRegion& white = atlas.White();
    // Texture coordinates are in atlas pixels here, not 0..1. An unknown sprite samples the white
    // patch two pixels in from its left edge, while the known one below starts at its region's own
    // x.
    EXPECT_EQ(b.Vertices()[0].u, white.x + 2.0f);
    EXPECT_EQ(b.Vertices()[4].u, static_cast<float>(atlas.Sprite("check")->x));
}

TEST_F(UiPainterTest, TextScalesWithTheCanvas) {
    Load(R"({"name": "Label", "components": [)" + Box(0, 0, 400, 100) +
         R"(, {"type": "Text", "text": "H", "fontSize": 20}]})");
    const float small = Build().Vertices()[2].y - batch.Vertices()[0].y;
    ui->SetScreenSize(1280, 960);  // twice the reference: 40 px text
    const float large = Build().Vertices()[2].y - batch.Vertices()[0].y;
    // The slack is there because glyphs are placed on whole pixels, so the heights at 20 and 40 px
    // need not differ by exactly two.
    EXPECT_NEAR(large, 2.0f * small, 1.5f);
}

}  // namespace
}  // namespace hh::test
