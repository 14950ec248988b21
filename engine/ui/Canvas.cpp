/*
 * Works out how many pixels a canvas unit covers, and adds the canvas to the engine's UiSystem
 * while it is enabled. Without a UiSystem, enabling and disabling do nothing.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UiSystem.h"

namespace hh {

float Canvas::ComputeScale(float screenWidth, float screenHeight) const {
    if (!scaleWithScreen) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    // Sizes of zero or less would break the division or the logarithms below, so the scale falls
    // back to 1.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenWidth <= 0.0f ||
        screenHeight <= 0.0f)
        return 1.0f;
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // For a 1280×720 reference on a 2400×1080 screen the ratios are 1.875 and 1.5; a match of 1
    // gives 1.5, and 0.5 gives their geometric mean, about 1.68.
    float byWidth = screenWidth / referenceResolution.x;
    float byHeight = screenHeight / referenceResolution.y;
    // Blending the logarithms keeps a half-way match fair to both sides: a
    // screen twice as wide and half as high scales by 1.
    return std::exp((1.0f - m) * std::log(byWidth) + m * std::log(byHeight));
}

void Canvas::OnEnable() {
    if (UiSystem* ui = UiSystem::Of(GetEngine())) ui->AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (UiSystem* ui = UiSystem::Of(GetEngine())) ui->RemoveCanvas(*this);
}

void Canvas::Register(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("scaleWithScreen", &Canvas::scaleWithScreen)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("fitSafeArea", &Canvas::fitSafeArea)
        .Field("sortOrder", &Canvas::sortOrder);
}

}  // namespace hh
