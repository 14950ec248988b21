#pragma once
// A diagnostic overlay: the smoothed frame time and frame rate in the top-left
// corner, e.g. "16.7 ms (60 fps)", in white text 2% of the screen height tall.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class FPSDisplay : public Component {
public:
    float smoothedDeltaTime = 0.0f;  // seconds, exponentially smoothed real frame time

    static constexpr float kSmoothing = 0.1f;  // share of each new frame's difference taken in

    FPSDisplay();
    void OnUpdate() override;
    void OnOverlay(Overlay& overlay) override;

    /// The text drawn for a smoothed frame time: "{ms, one decimal} ms ({fps, whole} fps)".
    /// Before any frame (0 s) the rate reads "∞".
    static std::string FormatText(float smoothedSeconds);
    /// The text the overlay shows now.
    std::string CurrentText() const { return FormatText(smoothedDeltaTime); }
    /// The text height in pixels for a screen height: 2% of it, truncated.
    static int FontSizeFor(int screenHeight) { return screenHeight * 2 / 100; }

    static void Register(TypeBuilder<FPSDisplay>& t);
};

}  // namespace hh
