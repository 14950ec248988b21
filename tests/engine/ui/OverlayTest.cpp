// The overlay pass: labels recorded by components each frame.
#include "engine/ui/Overlay.h"

#include "engine/ui/UiFixture.h"

namespace hh::test {
namespace {

// Checks that a component's overlay labels last for one frame, with Corner as the component that
// draws them. Corner asks for the overlay tick in its constructor, and on each overlay call
// records one label sized from the current screen. The tests run frames through the fixture's
// engine and then read the labels back from the UiSystem, so what they see is the last frame's
// recording.
struct Corner : Component {
    std::string text = "20.0 ms (50 fps)";
    Corner() { SetTicks(kTickOverlay); }
    void OnOverlay(Overlay& overlay) override {
        auto* ui = UiSystem::Of(GetEngine());
        int w = ui->ScreenWidth(), h = ui->ScreenHeight();
        // Integer division drops the fraction: a height of 1080 gives 2160 / 100 = 21, which is
        // both the strip's height and the font size.
        int s = h * 2 / 100;
        overlay.Label(Rect{0, 0, static_cast<float>(w), static_cast<float>(s)}, text,
                      Style{s, Color(1, 1, 1, 1), TextAnchor::UpperLeft});
    }
    static void Register(TypeBuilder<Corner>&) {}
};

class OverlayTest : public UiFixture {
protected:
    void SetUp() override {
        te->Types().Add<Corner>("Corner");
        te.LoadText("s", R"({"objects": [{"name": "Fps", "components": [{"type": "Corner"}]}]})");
    }
};

TEST_F(OverlayTest, EachFrameHoldsThatFramesLabels) {
    ui->SetScreenSize(1920, 1080);
    te.Frames(3);
    auto labels = ui->GetOverlay().Labels();
    ASSERT_EQ(labels.size(), 1u);  // cleared between frames, not piled up
    EXPECT_EQ(labels[0].text, "20.0 ms (50 fps)");
    EXPECT_EQ(labels[0].rect, (Rect{0, 0, 1920, 21}));
    EXPECT_EQ(labels[0].style.fontSize, 21);
    EXPECT_EQ(labels[0].style.anchor, TextAnchor::UpperLeft);
    EXPECT_EQ(labels[0].style.color, Color(1, 1, 1, 1));
}

TEST_F(OverlayTest, AHiddenComponentDrawsNothing) {
    Obj("Fps")->SetActive(false);
    te.Frames(1);
    EXPECT_EQ(ui->GetOverlay().LabelCount(), 0u);
    Obj("Fps")->SetActive(true);
    Get<Corner>("Fps")->text = "a longer text than fits in a short string buffer";
    te.Frames(1);
    ASSERT_EQ(ui->GetOverlay().LabelCount(), 1u);
    EXPECT_EQ(ui->GetOverlay().Labels()[0].text, "a longer text than fits in a short string buffer");
}

}  // namespace
}  // namespace hh::test
