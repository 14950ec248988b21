#pragma once
// Gamepad buttons and axes, laid out like the common console pad (the
// platform layer maps its controller API onto these).
#include <cstdint>
#include <string_view>

namespace hh {

// clang-format off
enum class GamepadButton : uint8_t {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};
// clang-format on

/// Sticks read −1..1 with +x right and +y up (pushed away from the player);
/// triggers read 0..1.
enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

inline constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);
inline constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::Count);

/// Mouse buttons as the input events number them.
enum class MouseButton : uint8_t { Left, Right, Middle, Count };
inline constexpr int kMouseButtonCount = static_cast<int>(MouseButton::Count);

std::string_view GamepadButtonName(GamepadButton b);  // "a", "left shoulder", ...
bool GamepadButtonFromName(std::string_view name, GamepadButton& out);

}  // namespace hh
