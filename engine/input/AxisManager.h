#pragma once
// Which of the two virtual input managers an on-screen control feeds: the
// virtual input manager (joysticks, touch buttons, desktop bindings) or the
// on-screen controls manager (the touch area's look deltas).
#include <utility>

#include "engine/ui/EnumField.h"

namespace hh {

enum class AxisManager { Virtual, Controls };

template <>
struct EnumNames<AxisManager> {
    static constexpr const char* kTypeName = "input manager";
    static constexpr std::pair<AxisManager, const char*> kNames[] = {
        {AxisManager::Virtual, "virtual"},
        {AxisManager::Controls, "controls"},
    };
};

}  // namespace hh
