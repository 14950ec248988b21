#pragma once
// What a player's fingers must do now for the bot, when its hands only say it
// (BotHands::Mode::Say) and a driver outside does it with real touches: a
// browser test through the page's touch events, a desktop test through the
// automation protocol's `touch` op. Everything is in screen pixels, as the
// `widget` op's rectangles: x from the left edge, y from the top, growing down.
//
// The held fingers (move, look, run) describe the state to keep from now on;
// the taps are what to do once, before the next frame. docs/automation.md
// ("Autoplay through fingers") says how a driver applies them.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/AutomationOps.h"
#include "engine/ui/Rect.h"

namespace hh {

/// A finger on a joystick: down at `at` (the joystick's centre), then held at `to`.
struct BotStickFinger {
    Vec2 at{0.0f};
    Vec2 to{0.0f};
};

/// A finger on the look area: it must travel `by` during the next frame. A finger that goes
/// down (first, or again once it would leave `area`) goes down at `start`, a point of the area
/// that nothing lies over.
struct BotSwipeFinger {
    Rect area;
    Vec2 start{0.0f};
    Vec2 by{0.0f};
};

struct BotTap {
    /// Tap: a finger down and up at `at` in one frame. Down: put down and kept there until the
    /// Up of the same path (a press held across frames, as the throw button's charge).
    enum class Phase { Tap, Down, Up };
    std::string path;
    Vec2 at{0.0f};
    Phase phase = Phase::Tap;
};

class BotFingers {
public:
    std::optional<BotStickFinger> move;       // the movement joystick; none: no finger on it
    std::optional<BotSwipeFinger> look;       // swipe control's look area
    std::optional<BotStickFinger> lookStick;  // joystick control's look joystick
    std::optional<Vec2> run;                  // the run button's centre, while it must be held
    std::vector<BotTap> taps;                 // in the order the bot made them

    /// {"move": {"at", "to"} | null, "look": {"area", "start", "by"} | {"at", "to"} | null,
    ///  "run": [x, y] | null}; pixels rounded to 0.01.
    Json HeldJson() const;
    /// [{"path", "at"} with "phase": "down" | "up" for a held press], in order.
    Json TapsJson() const;
};

}  // namespace hh
