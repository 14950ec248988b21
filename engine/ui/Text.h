#pragma once
// A text label. `text` is UTF-8; Utf16() gives it as UTF-16 code units (what
// the font renderer and text measuring work in). Texts let fingers through
// unless raycastTarget is set.
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/Widget.h"

namespace hh {

template <class T>
class TypeBuilder;

class Text : public Widget {
public:
    std::string text;
    int fontSize = 14;  // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    bool bold = false;
    bool raycastTarget = false;

    std::u16string Utf16() const { return ToUtf16(text); }
    /// Pixels at this widget's canvas scale, as of the last layout.
    float FontPixels() const { return static_cast<float>(fontSize) * CanvasScale(); }
    /// Malformed UTF-8 becomes U+FFFD, one per bad sequence.
    static std::u16string ToUtf16(std::string_view utf8);

    bool CatchesPointer() const override { return raycastTarget; }
    static void Register(TypeBuilder<Text>& t);
};

}  // namespace hh
