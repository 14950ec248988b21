#pragma once
// The immediate-mode overlay: components draw text labels in their
// OnOverlay(Overlay&) (they opt in with the kTickOverlay tick). The UiSystem
// clears it and runs the overlay pass every frame; the commands of the last
// frame stay readable until the next pass (tests, the renderer).
//
//   void FPSDisplay::OnOverlay(Overlay& overlay) {
//       overlay.Label(Rect{0, 0, w, s}, text, Style{s, Color(1, 1, 1, 1), TextAnchor::UpperLeft});
//   }
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"
#include "engine/ui/TextAnchor.h"

namespace hh {

struct Style {
    int fontSize = 14;  // pixels
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAnchor anchor = TextAnchor::UpperLeft;
};

struct OverlayLabel {
    Rect rect;         // screen pixels
    std::string text;  // UTF-8
    Style style;
};

class Overlay {
public:
    void Label(const Rect& rect, std::string_view text, const Style& style = Style{});
    /// Forgets the commands (keeps their storage, so a steady overlay allocates nothing).
    void Clear() { count_ = 0; }
    std::span<const OverlayLabel> Labels() const { return {labels_.data(), count_}; }
    size_t LabelCount() const { return count_; }

private:
    std::vector<OverlayLabel> labels_;
    size_t count_ = 0;
};

}  // namespace hh
