#pragma once
// Keyboard keys by position-independent meaning; the platform layer maps its
// key codes to these, and game code names them as text ("escape", "space",
// "w", "left shift", "up", "f1", "[0]" for the keypad's 0).
#include <cstdint>
#include <string_view>

namespace hh {

// clang-format off
enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Return, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    Up, Down, Left, Right,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Minus, Equals, LeftBracket, RightBracket, Semicolon, Quote, Comma, Period, Slash, Backslash, BackQuote,
    CapsLock,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, KeypadEnter,
    Count
};
// clang-format on

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

/// The key's name as game code writes it ("left shift"); "" for None.
std::string_view KeyName(Key key);
/// The key with that name (letters in either case); Key::None when unknown.
Key KeyFromName(std::string_view name);

}  // namespace hh
