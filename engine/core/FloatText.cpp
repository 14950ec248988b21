#include "engine/core/FloatText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace hh {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

char* FormatFloat(char (&out)[kFloatTextMax], float value) {
    // Without a precision, to_chars gives the shortest text that reads back bit-identical.
    return std::to_chars(out, out + kFloatTextMax, value).ptr;
}

bool ReadFloat(std::string_view text, float& value) {
    const char* end = text.data() + text.size();
    float v = 0.0f;
    auto [stop, error] = std::from_chars(text.data(), end, v);
    if (error != std::errc{} || stop != end) return false;
    value = v;
    return true;
}

#else

namespace {
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// strtof accepts more than from_chars does; keep to what from_chars reads.
bool FromCharsShape(std::string_view t) {
    if (!t.empty() && t.front() == '-') t.remove_prefix(1);
    if (t.empty()) return false;
    const char c = t.front();
    if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return true;  // inf, infinity, nan(...)
    if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
    return t.find_first_of("xXpP") == std::string_view::npos;
}
}  // namespace

char* FormatFloat(char (&out)[kFloatTextMax], float value) {
    int n = 0;
    for (int precision = 1; precision <= 9; ++precision) {
        n = std::snprintf(out, kFloatTextMax, "%.*g", precision, static_cast<double>(value));
        if (std::isnan(value) || SameBits(std::strtof(out, nullptr), value)) break;
    }
    return out + n;
}

bool ReadFloat(std::string_view text, float& value) {
    if (!FromCharsShape(text)) return false;
    std::string copy(text);
    char* stop = nullptr;
    errno = 0;
    float v = std::strtof(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size()) return false;
    // Too large for a float; tiny values round to a subnormal or zero, as from_chars does.
    if (errno == ERANGE && std::isinf(v)) return false;
    value = v;
    return true;
}

#endif

}  // namespace hh
