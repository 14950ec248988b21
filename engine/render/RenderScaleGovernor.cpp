/*
 * Keeps a drawing scale between a floor and a ceiling and moves it by the frame intervals fed in.
 * Reset derives both bounds from the screen; Frame then sums intervals into a window, judges their
 * mean once it is full, and begins the next.
 */
#include "engine/render/RenderScaleGovernor.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderSystem.h"

namespace hh {

void RenderScaleGovernor::Reset(int width, int height, float pixelsPerPoint) {
    const double pixels = std::max(1.0, static_cast<double>(width) * static_cast<double>(height));
    const float ratio = std::max(1.0f, pixelsPerPoint);
    minScale_ = std::clamp(limits_.minScale / ratio, RenderSystem::kMinRenderScale, 1.0f);
    // With the default budget, 1920 x 1080 gives sqrt(921600 / 2073600) = 0.667. Where the floor
    // is higher the floor wins, which keeps the clamp's bounds in order.
    maxScale_ = std::clamp(static_cast<float>(std::sqrt(limits_.pixelBudget / pixels)), minScale_, 1.0f);
    scale_ = maxScale_;
    windowTime_ = 0.0;
    windowFrames_ = 0;
    fastTime_ = 0.0;
    longFrames_ = 0;
}

float RenderScaleGovernor::Frame(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0.0)) return scale_;
    if (seconds > limits_.hitchSeconds) {
        // One long frame is a hitch; two in a row are a device this slow at this scale.
        if (++longFrames_ < 2) return scale_;
        scale_ = std::max(minScale_, scale_ * 0.7f);
        longFrames_ = 0;
        windowTime_ = 0.0;
        windowFrames_ = 0;
        fastTime_ = 0.0;
        return scale_;
    }
    longFrames_ = 0;
    windowTime_ += seconds;
    ++windowFrames_;
    if (windowTime_ < limits_.window) return scale_;

    const double mean = windowTime_ / windowFrames_;
    if (mean > limits_.slowSeconds) {
        // A mean of 1/16 s gives sqrt(0.5) = 0.707.
        const double step = std::clamp(std::sqrt(limits_.slowSeconds / mean), 0.7, 0.95);
        scale_ = std::max(minScale_, static_cast<float>(scale_ * step));
        fastTime_ = 0.0;
    } else if (mean < limits_.fastSeconds) {
        fastTime_ += windowTime_;
        if (fastTime_ >= limits_.raiseAfter) {
            scale_ = std::min(maxScale_, scale_ * 1.1f);
            fastTime_ = 0.0;
        }
    } else {
        fastTime_ = 0.0;
    }
    windowTime_ = 0.0;
    windowFrames_ = 0;
    return scale_;
}

}  // namespace hh
