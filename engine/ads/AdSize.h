#pragma once
// Banner sizes and screen positions of the mobile-ads SDK.
#include <utility>

#include "engine/ui/EnumField.h"

namespace hh {

/// A banner's size in density-independent pixels (the overlay's canvas units).
struct AdSize {
    int width = 320;
    int height = 50;
    /// The SDK's standard banner.
    static constexpr AdSize Banner() { return {320, 50}; }
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

template <>
struct EnumNames<AdPosition> {
    static constexpr const char* kTypeName = "ad position";
    static constexpr std::pair<AdPosition, const char*> kNames[] = {
        {AdPosition::Top, "top"},
        {AdPosition::Bottom, "bottom"},
        {AdPosition::TopLeft, "top-left"},
        {AdPosition::TopRight, "top-right"},
        {AdPosition::BottomLeft, "bottom-left"},
        {AdPosition::BottomRight, "bottom-right"},
        {AdPosition::Center, "center"},
    };
};

}  // namespace hh
