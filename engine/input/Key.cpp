/*
 * Maps keys to text names and back through one table indexed by the Key value. The table must
 * follow the enum's order, since a missing entry would shift every name after it.
 */
#include "engine/input/Key.h"

#include <array>
#include <cctype>

namespace hh {

namespace {
// clang-format off
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "space", "return", "escape", "tab", "backspace", "delete", "insert", "home", "end", "page up", "page down",
    "up", "down", "left", "right",
    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "-", "=", "[", "]", ";", "'", ",", ".", "/", "\\", "`",
    "caps lock",
    "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]", "enter",
};
// clang-format on

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because std::tolower is undefined for negative values other than EOF, and a
    // plain char may be negative.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

std::string_view KeyName(Key key) {
    int i = static_cast<int>(key);
    // Values outside the table, Key::Count included, give an empty name.
    return i >= 0 && i < kKeyCount ? kNames[static_cast<size_t>(i)] : std::string_view();
}

Key KeyFromName(std::string_view name) {
    if (name.empty()) return Key::None;
    // Starts at 1 because entry 0 belongs to None. This is a linear search, repeated on each
    // lookup by name.
    for (int i = 1; i < kKeyCount; ++i)
        if (SameIgnoringCase(kNames[static_cast<size_t>(i)], name)) return static_cast<Key>(i);
    return Key::None;
}

}  // namespace hh
