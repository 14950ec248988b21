#pragma once
// Floats as text that reads back bit-identical, with std::to_chars' and
// std::from_chars' rules, also where the standard library lacks their
// floating-point forms (the web toolchain's libc++ 13).
#include <string_view>

namespace hh {

/// Room for any float FormatFloat writes ("-1.17549435e-38", "-nan").
inline constexpr int kFloatTextMax = 32;

/// Writes the shortest text of `value` that ReadFloat turns back into the same
/// bits ("0.8", "1e+10", "-0", "inf", "nan") into `out`; returns its end.
char* FormatFloat(char (&out)[kFloatTextMax], float value);

/// Reads all of `text` as a float in std::from_chars' general format: an
/// optional '-', digits with an optional point and exponent, or inf, infinity,
/// nan. No leading space or '+', no hexadecimal. False (and `value` untouched)
/// on anything else, or on a number too large for a float.
bool ReadFloat(std::string_view text, float& value);

}  // namespace hh
