#pragma once
// One finger on the screen during a frame. Positions are screen pixels from
// the top-left corner, y down.
#include <cstdint>

#include "engine/core/Math.h"

namespace hh {

struct Touch {
    int64_t id = 0;               // the mouse is finger 0
    Vec2 position{0.0f};          // now
    Vec2 previousPosition{0.0f};  // at the end of the previous frame (start position if it began now)
    Vec2 startPosition{0.0f};     // where it went down
    Vec2 delta{0.0f};             // position − previousPosition
    bool began = false;           // went down this frame
    bool moved = false;           // moved this frame
    bool ended = false;           // lifted this frame (it is gone next frame)
};

}  // namespace hh
