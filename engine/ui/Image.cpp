/*
 * Turns an image's fill settings into the fraction to show, and registers its fields.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeRegistry.h"

namespace hh {

float Image::FillFraction() const {
    if (fillMethod == FillMethod::None) return 1.0f;
    // std::clamp would let NaN through, so a non-finite amount shows nothing; 1.5 reads as 1.
    return std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0.0f;
}

void Image::Register(TypeBuilder<Image>& t) {
    t.Field("color", &Image::color)
        .Field("sprite", &Image::sprite)
        .Field("texture", &Image::texture)
        .Field("shape", &Image::shape)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("raycastTarget", &Image::raycastTarget);
}

}  // namespace hh
