// Sliders: the range, change listeners, dragging, and the fill that follows.
#include "engine/ui/Slider.h"

#include "engine/ui/RectLayout.h"
#include "engine/ui/UiFixture.h"

namespace hh::test {
namespace {

// The track covers x 440..840, y 340..380 on the 1280×720 screen.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Sensitivity", "components": [
      {"type": "RectLayout", "sizeDelta": [400, 40]},
      {"type": "Slider", "maxValue": 40, "value": 5, "fillRect": "./Fill", "handleRect": "./Handle"}],
     "children": [
      {"name": "Fill", "components": [{"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                       "sizeDelta": [0, 0]}, {"type": "Image"}]},
      {"name": "Handle", "components": [{"type": "RectLayout", "sizeDelta": [20, 40]}, {"type": "Image"}]}]}]}]})";

// Each test starts from a loaded slider at 5 in a range up to 40, with a listener that appends to
// changes. The listener is added after the load, so changes holds only what the test itself
// causes.
class SliderTest : public UiFixture {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(TryLoad(kScene, &err)) << err;
        slider = Get<Slider>("Canvas/Sensitivity");
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
    Slider* slider = nullptr;
    std::vector<float> changes;
};

// If value were applied and clamped before maxValue raised the limit, 5 could be cut to a smaller
// default maximum; both must come out as written.
TEST_F(SliderTest, SceneValuesHoldWhateverOrderTheyAreApplied) {
    EXPECT_FLOAT_EQ(slider->MaxValue(), 40.0f);
    EXPECT_FLOAT_EQ(slider->Value(), 5.0f);
}

TEST_F(SliderTest, TheValueIsClampedToTheRangeAndListenersFireOnRealChangesOnly) {
    struct Step {
        const char* what;
        std::function<void()> act;
        float value;
        size_t changes;
    };
    // The steps share one slider, so their order matters: each starts from the value the last one
    // left, and changes is the running total of notifications. The NaN step ends on 1.0 because
    // that is the minimum set just before it.
    std::vector<Step> steps = {
        {"a new value", [&] { slider->SetValue(10.0f); }, 10.0f, 1},
        {"the same value", [&] { slider->SetValue(10.0f); }, 10.0f, 1},
        {"above the range", [&] { slider->SetValue(99.0f); }, 40.0f, 2},
        {"above again: no change", [&] { slider->SetValue(50.0f); }, 40.0f, 2},
        {"below the range", [&] { slider->SetValue(-3.0f); }, 0.0f, 3},
        {"silently", [&] { slider->SetValueWithoutNotify(20.0f); }, 20.0f, 3},
        {"a maximum below the value pulls it in", [&] { slider->SetMaxValue(2.3f); }, 2.3f, 4},
        {"a minimum above the value pushes it up", [&] { slider->SetMinValue(1.0f); }, 2.3f, 4},
        {"not a number", [&] { slider->SetValue(std::nanf("")); }, 1.0f, 5},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        const size_t before = changes.size();
        s.act();
        EXPECT_FLOAT_EQ(slider->Value(), s.value);
        EXPECT_EQ(changes.size(), s.changes);
        // Looks at the last entry only after a step that notified; the silent step moves the value
        // to 20 while the last entry stays at 0.
        if (changes.size() > before) {
            EXPECT_FLOAT_EQ(changes.back(), slider->Value());  // listeners hear the clamped value
        }
    }
}

TEST_F(SliderTest, WholeNumbersRound) {
    slider->wholeNumbers = true;
    slider->SetValue(7.6f);
    EXPECT_FLOAT_EQ(slider->Value(), 8.0f);
    slider->SetValue(7.7f);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SliderTest, AFingerSetsTheValueWhereItTouchesAndDragsIt) {
    // (540 − 440) / 400 is 0.25 of the track, and 0.25 * 40 gives 10.
    Down(1, Vec2(540.0f, 360.0f));  // a quarter along the track
    Frame();
    EXPECT_NEAR(slider->Value(), 10.0f, 1e-4);
    // The finger went down on the slider, so it keeps driving it outside the track's height; only
    // x counts: 300 / 400 * 40 = 30.
    Move(1, Vec2(740.0f, 500.0f));  // off the track, three quarters along
    Frame();
    EXPECT_NEAR(slider->Value(), 30.0f, 1e-4);
    Move(1, Vec2(2000.0f, 360.0f));  // far past the end
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 40.0f);
    Up(1, Vec2(2000.0f, 360.0f));
    Frame();
    // One change per distinct value, 10, 30 and 40; lifting the finger at the same spot adds none.
    EXPECT_EQ(changes.size(), 3u);
    Move(1, Vec2(440.0f, 360.0f));  // the lifted finger drives nothing
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 40.0f);
}

TEST_F(SliderTest, ANonInteractableSliderIgnoresFingersButNotCode) {
    slider->interactable = false;
    Tap(Vec2(540.0f, 360.0f));
    EXPECT_FLOAT_EQ(slider->Value(), 5.0f);
    slider->SetValue(6.0f);
    EXPECT_FLOAT_EQ(slider->Value(), 6.0f);
}

TEST_F(SliderTest, TheFillAndHandleFollowTheValue) {
    slider->SetValue(10.0f);
    Frame();
    const Rect& fill = Get<RectLayout>("Canvas/Sensitivity/Fill")->ScreenRect();
    EXPECT_FLOAT_EQ(fill.x, 440.0f);
    // 10 of 40 fills a quarter of the 400-pixel track, and the handle centres on the same point,
    // 440 + 100 = 540.
    EXPECT_FLOAT_EQ(fill.w, 100.0f);
    EXPECT_FLOAT_EQ(fill.h, 40.0f);
    const Rect& handle = Get<RectLayout>("Canvas/Sensitivity/Handle")->ScreenRect();
    EXPECT_FLOAT_EQ(handle.Center().x, 540.0f);
}

}  // namespace
}  // namespace hh::test
