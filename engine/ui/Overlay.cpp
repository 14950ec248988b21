/*
 * Writes each label into the next slot, reusing entries kept from earlier passes.
 */
#include "engine/ui/Overlay.h"

namespace hh {

void Overlay::Label(const Rect& rect, std::string_view text, const Style& style) {
    if (count_ == labels_.size()) labels_.emplace_back();
    OverlayLabel& l = labels_[count_++];
    l.rect = rect;
    l.text.assign(text);
    l.style = style;
}

}  // namespace hh
