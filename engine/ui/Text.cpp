/*
 * Turns a label's UTF-8 string into UTF-16 code units and lists the label's fields under their
 * scene-data names.
 */
#include "engine/ui/Text.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/Utf8.h"

namespace hh {

std::u16string Text::ToUtf16(std::string_view s) {
    std::u16string out;
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so this one reservation is enough.
    out.reserve(s.size());
    for (char32_t cp : DecodeUtf8(s)) {
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xF600 here; its upper bits 0x3D give 0xD83D and its low ten bits
            // 0x200 give 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

void Text::Register(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("color", &Text::color)
        .Field("bold", &Text::bold)
        .Field("raycastTarget", &Text::raycastTarget);
}

}  // namespace hh
