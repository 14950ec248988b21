#pragma once
// UTF-8 to code points, for laying out and drawing text.
#include <string>
#include <string_view>

namespace hh {

/// Appends the code points of `utf8` to `out`. Each malformed sequence (a
/// stray continuation byte, a cut-off sequence, an overlong form, a surrogate,
/// past U+10FFFF) becomes one U+FFFD (Text::ToUtf16 decodes with it too).
void DecodeUtf8(std::string_view utf8, std::u32string& out);
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace hh
