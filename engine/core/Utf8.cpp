/*
 * The lead byte sets the expected length and first bits, and continuation bytes add six bits each.
 * The value is checked once the sequence is read, so a bad one yields a single replacement.
 */
#include "engine/core/Utf8.h"

namespace hh {

void DecodeUtf8(std::string_view s, std::u32string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t len = 0;
        char32_t cp = 0;
        // C0 and C1 are left out because they could only begin overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        }
        if (len == 0) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        size_t k = 1;
        // E2 82 AC goes 0x2, 0x82, 0x20AC.
        for (; k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
        const bool complete = k == len;
        const bool bad = !complete || (len == 3 && cp < 0x800) ||
                         (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(bad ? U'\uFFFD' : cp);
        i += k;  // a cut-off sequence ends where its continuation bytes stop
    }
}

std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is enough room.
    out.reserve(utf8.size());
    DecodeUtf8(utf8, out);
    return out;
}

}  // namespace hh
