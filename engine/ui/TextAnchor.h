/*
 * Defines the nine anchor positions and the table that pairs each with its spelling as text.
 */
#pragma once
// Where text sits in its rectangle (widgets' alignment, overlay labels).
#include <utility>

#include "engine/ui/EnumField.h"

namespace hh {

// clang-format off
enum class TextAnchor {
    // Values run row by row from 0, so value / 3 is the row and value % 3 the column: MiddleRight
    // is 5, row 1, column 2.
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
// clang-format on

template <>
struct EnumNames<TextAnchor> {
    static constexpr const char* kTypeName = "text anchor";
    // Pairs are explicit, so their order is free, but a new anchor needs its own entry.
    static constexpr std::pair<TextAnchor, const char*> kNames[] = {
        {TextAnchor::UpperLeft, "upperLeft"},       {TextAnchor::UpperCenter, "upperCenter"},
        {TextAnchor::UpperRight, "upperRight"},     {TextAnchor::MiddleLeft, "middleLeft"},
        {TextAnchor::MiddleCenter, "middleCenter"}, {TextAnchor::MiddleRight, "middleRight"},
        {TextAnchor::LowerLeft, "lowerLeft"},       {TextAnchor::LowerCenter, "lowerCenter"},
        {TextAnchor::LowerRight, "lowerRight"},
    };
};

}  // namespace hh
