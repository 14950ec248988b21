/*
 * Translates gamepad buttons to lower-case text names and back through one table indexed by the
 * enum value, so table and enum must keep the same order.
 */
#include "engine/input/Gamepad.h"

#include <array>

namespace hh {

namespace {
// clang-format off
constexpr std::array<std::string_view, kGamepadButtonCount> kNames = {
    "a", "b", "x", "y", "back", "guide", "start", "left stick", "right stick", "left shoulder", "right shoulder",
    "dpad up", "dpad down", "dpad left", "dpad right",
};
// clang-format on
}  // namespace

std::string_view GamepadButtonName(GamepadButton b) {
    int i = static_cast<int>(b);
    return i >= 0 && i < kGamepadButtonCount ? kNames[static_cast<size_t>(i)] : std::string_view();
}

bool GamepadButtonFromName(std::string_view name, GamepadButton& out) {
    // The match is exact, case included: "a" is found, "A" is not, and a failed search leaves out
    // untouched.
    for (int i = 0; i < kGamepadButtonCount; ++i)
        if (kNames[static_cast<size_t>(i)] == name) {
            out = static_cast<GamepadButton>(i);
            return true;
        }
    return false;
}

}  // namespace hh
