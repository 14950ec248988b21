// Finger targets measured on the phone the interface is laid out for.
#include "engine/render/UiMetrics.h"

#include <string>

#include "engine/ui/UiFixture.h"

namespace hh::test {
namespace {

TEST(UiMetricsSizes, NineMillimetresIsTheLargerLimitOnTheReferencePhone) {
    // The expected values follow from 400 dots per inch: 48 × 400 / 160 = 120 px, and 9 / 25.4 ×
    // 400 = 141.73 px.
    EXPECT_NEAR(UiMetrics::DpToPixels(48.0f, UiMetrics::kPhoneDpi), 120.0f, 0.01f);
    EXPECT_NEAR(UiMetrics::MillimetresToPixels(9.0f, UiMetrics::kPhoneDpi), 141.73f, 0.01f);
    EXPECT_NEAR(UiMetrics::MinTouchPixels(UiMetrics::kPhoneDpi), 141.73f, 0.01f);
    // At 160 dpi 48 dp is 48 px and 9 mm is 56.69 px. Both limits grow in proportion to the
    // density, so the millimetres stay the larger one.
    EXPECT_NEAR(UiMetrics::MinTouchPixels(160.0f), 56.69f, 0.01f);
}

class UiMetricsTest : public UiFixture {};

TEST_F(UiMetricsTest, SmallFingerTargetsAreNamed) {
    ui->SetScreenSize(UiMetrics::kPhoneWidth, UiMetrics::kPhoneHeight);
    // 1280 × 720 units on 2400 × 1080: 1.5 px a unit; 9 mm needs 95 units.
    te.LoadText("scene", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Big", "components": [{"type": "RectLayout", "sizeDelta": [200, 96]}, {"type": "Button"}]},
      {"name": "Small", "components": [{"type": "RectLayout", "sizeDelta": [200, 60]}, {"type": "Button"}]},
      {"name": "Off", "components": [{"type": "RectLayout", "sizeDelta": [20, 20]}, {"type": "Button", "interactable": false}]},
      {"name": "Label", "components": [{"type": "RectLayout", "sizeDelta": [20, 20]}, {"type": "Text"}]},
      {"name": "Thin", "components": [{"type": "RectLayout", "sizeDelta": [400, 40]}, {"type": "Slider"}]},
      {"name": "Gone", "active": false, "components": [{"type": "RectLayout", "sizeDelta": [10, 10]}, {"type": "Toggle"}]}]}]})");
    te.Frames(1);
    // Big is 96 × 1.5 = 144 px high and just passes the 141.73 px limit. Small (90 px) and Thin
    // (60 px) fail by their height alone. Off is not interactable, Label takes no touches and Gone
    // is inactive, so they are not reported although they are smaller still.
    const auto small = UiMetrics::SmallTouchTargets(*ui, UiMetrics::kPhoneDpi);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0], "Canvas/Small: 300 x 90 px");
    EXPECT_EQ(small[1], "Canvas/Thin: 600 x 60 px");
}

}  // namespace
}  // namespace hh::test
