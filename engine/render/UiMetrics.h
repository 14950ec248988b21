#pragma once
// Physical sizes for the interface: the phone we lay out for, and the check
// that every widget a finger uses is big enough to hit.
//
// Reference phone: 2400 × 1080 pixels in landscape at about 400 dpi (a 6.5"
// class screen), so 1 dp = 400 / 160 = 2.5 px, 48 dp = 120 px = 7.6 mm and
// 9 mm = 142 px. With the canvases' 1280 × 720 reference resolution matched by
// height, one canvas unit is 1080 / 720 = 1.5 px there: a finger target needs
// at least 95 canvas units on its shorter side (9 mm, the larger of the two
// limits), and text at fontSize 20 is drawn at 30 px (an em of 1.9 mm).
// Text and shapes scale with the canvas (fontSize, cornerRadius and widget
// sizes are canvas units); glyphs are baked at the resulting pixel size.
#include <string>
#include <vector>

namespace hh {

class UiSystem;

class UiMetrics {
public:
    static constexpr int kPhoneWidth = 2400;  // pixels
    static constexpr int kPhoneHeight = 1080;
    static constexpr float kPhoneDpi = 400.0f;
    static constexpr float kMinTouchMillimetres = 9.0f;
    static constexpr float kMinTouchDp = 48.0f;

    static float MillimetresToPixels(float mm, float dpi) { return mm / 25.4f * dpi; }
    static float DpToPixels(float dp, float dpi) { return dp * dpi / 160.0f; }
    /// The shorter side a finger target needs, pixels: 9 mm or 48 dp, whichever is larger.
    static float MinTouchPixels(float dpi);

    /// The shown, interactable widgets that take fingers (buttons, sliders,
    /// toggles, the on-screen controls) whose shorter side is under
    /// MinTouchPixels(dpi) as laid out now, each as "path: w x h px".
    static std::vector<std::string> SmallTouchTargets(const UiSystem& ui, float dpi);
};

}  // namespace hh
