/*
 * Smooths the real frame time on each update and draws it as text scaled to the screen height.
 */
#include "game/flow/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/UiSystem.h"

namespace hh {

FPSDisplay::FPSDisplay() {
    SetTicks(kTickUpdate | kTickOverlay);
}

void FPSDisplay::OnUpdate() {
    // Real frame time: a paused game still draws frames.
    float frame = static_cast<float>(GetEngine().GetTime().unscaledDeltaTime);
    // Moves a tenth of the way towards the new frame: from 0, steady frames of 0.02 s give 0.002
    // and then 0.0038, so the reading needs some dozens of frames to settle.
    smoothedDeltaTime += (frame - smoothedDeltaTime) * kSmoothing;
}

// For 0.0167 s the product is 167, which gives 16.7 ms, and 1 / 0.0167 = 59.9 rounds to 60 fps.
std::string FPSDisplay::FormatText(float smoothedSeconds) {
    // Halves round away from zero, as the game's number format does.
    double ms = std::round(static_cast<double>(smoothedSeconds) * 10000.0) / 10.0;
    char buffer[64];
    if (smoothedSeconds > 0.0f)
        std::snprintf(buffer, sizeof buffer, "%.1f ms (%.0f fps)", ms,
                      std::round(1.0 / static_cast<double>(smoothedSeconds)));
    else
        std::snprintf(buffer, sizeof buffer, "%.1f ms (\u221e fps)", ms);
    return buffer;
}

void FPSDisplay::OnOverlay(Overlay& overlay) {
    const UiSystem* ui = UiSystem::Of(GetEngine());
    int w = ui ? ui->ScreenWidth() : UiSystem::kDefaultWidth;
    int h = ui ? ui->ScreenHeight() : UiSystem::kDefaultHeight;
    // Whole-number arithmetic: a height of 1080 gives 2160 / 100 = 21 pixels.
    int s = FontSizeFor(h);
    Style style{s, Color(1.0f, 1.0f, 1.0f, 1.0f), TextAnchor::UpperLeft};
    overlay.Label(Rect{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(s)}, CurrentText(), style);
}

void FPSDisplay::Register(TypeBuilder<FPSDisplay>& t) {
    t.Field("smoothedDeltaTime", &FPSDisplay::smoothedDeltaTime)
        .Method("CurrentText", &FPSDisplay::CurrentText);
}

}  // namespace hh
