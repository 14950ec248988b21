#pragma once
// The on-screen controls manager: the touch area's look axes ("Horizontal1",
// "Vertical1"), read as raw per-frame movement in canvas reference units
// (not limited to −1..1; 0 in a frame when no finger moves). Kept apart from
// the virtual input manager: swipe look reads this one, joystick look the other.
#include "engine/input/VirtualAxisSet.h"

namespace hh {

class ControlsInput : public VirtualAxisSet {
public:
    ControlsInput() : VirtualAxisSet(false) {}
};

}  // namespace hh
