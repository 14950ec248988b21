// The frame-rate overlay: smoothing, its text and where it draws.
#include "game/flow/FPSDisplay.h"

#include "engine/ui/UiSystem.h"
#include "game/flow/FlowFixture.h"

namespace hh::test {
namespace {

// Drives the frame-rate overlay in a one-object scene, feeding it frames of chosen length, then
// checks the smoothed frame time, the text made from it and the label that reaches the UI overlay.
// The fixture loads the scene before each test, so smoothing starts again from zero.
const char* kScene = R"({"objects": [{"name": "Stats", "components": [{"type": "FPSDisplay"}]}]})";

class FPSDisplayTest : public FlowFixture {
protected:
    void SetUp() override {
        Load("Stats", kScene);
        fps = Get<FPSDisplay>("Stats");
    }
    // Finds the label by the " fps)" in its text; null when no label has it.
    const OverlayLabel* Label() {
        auto labels = UiSystem::Of(*te)->GetOverlay().Labels();
        for (const OverlayLabel& l : labels)
            if (l.text.find(" fps)") != std::string::npos) return &l;
        return nullptr;
    }
    FPSDisplay* fps = nullptr;
};

// The smoothed value closes a tenth of the gap each frame, so after 300 frames about 0.9^300 of
// the starting error is left, far below the tolerance.
TEST_F(FPSDisplayTest, ASteady50FpsReads20MsAnd50Fps) {
    te.Frames(300, 0.02);
    EXPECT_NEAR(fps->smoothedDeltaTime, 0.02f, 1e-6f);
    const OverlayLabel* label = Label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "20.0 ms (50 fps)");
}

// With game time stopped, a value smoothed from scaled time would stay at 0; the expected 20 ms
// needs unscaled frame time.
TEST_F(FPSDisplayTest, PausedFramesStillCount) {
    te->SetTimeScale(0.0);
    te.Frames(300, 0.02);
    EXPECT_EQ(fps->CurrentText(), "20.0 ms (50 fps)");
}

// 0.02 + (0.12 - 0.02) * 0.1 = 0.03 s, and 1 / 0.03 = 33.3 reads as 33.
TEST_F(FPSDisplayTest, OneSlowFrameMovesTheValueATenthOfTheWay) {
    te.Frames(300, 0.02);
    te.Frames(1, 0.12);
    EXPECT_NEAR(fps->smoothedDeltaTime, 0.03f, 1e-6f);
    EXPECT_EQ(Label()->text, "30.0 ms (33 fps)");
}

TEST_F(FPSDisplayTest, TheFirstFrameStartsFromZero) {
    te.Frames(1, 0.02);
    EXPECT_NEAR(fps->smoothedDeltaTime, 0.002f, 1e-7f);
    EXPECT_EQ(fps->CurrentText(), "2.0 ms (500 fps)");
}

// The size is cut down, not rounded: 1080 gives 21.6, so 21, and 49 gives 0.98, so 0. Width
// affects only the rectangle.
TEST_F(FPSDisplayTest, TextIsTwoPercentOfTheScreenHeightInTheTopLeftCorner) {
    struct Case {
        int width, height, size;
    } cases[] = {{1920, 1080, 21}, {1280, 720, 14}, {2400, 1080, 21}, {800, 49, 0}, {800, 50, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        UiSystem::Of(*te)->SetScreenSize(c.width, c.height);
        te.Frames(1);
        const OverlayLabel* label = Label();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->style.fontSize, c.size);
        EXPECT_EQ(label->rect, (Rect{0.0f, 0.0f, static_cast<float>(c.width), static_cast<float>(c.size)}));
        EXPECT_EQ(label->style.anchor, TextAnchor::UpperLeft);
        EXPECT_EQ(label->style.color, Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
}

TEST_F(FPSDisplayTest, TextRoundsMillisecondsToATenthAndTheRateToAWholeNumber) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{1.0f / 60.0f, "16.7 ms (60 fps)"},
                 {0.0333333f, "33.3 ms (30 fps)"},
                 {0.25f, "250.0 ms (4 fps)"},
                 {0.004f, "4.0 ms (250 fps)"},
                 {1.5f, "1500.0 ms (1 fps)"}};
    // The slowest case, 1.5 s, is 0.67 frames a second and rounds up to 1.
    for (const Case& c : cases) EXPECT_EQ(FPSDisplay::FormatText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace hh::test
