/*
 * Adds the three on-screen control widgets to the caller's type registry, each under its class
 * name as text.
 */
#include "engine/input/InputTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/input/Joystick.h"
#include "engine/input/TouchArea.h"
#include "engine/input/TouchButton.h"

namespace hh {

void RegisterInputTypes(TypeRegistry& registry) {
    registry.Add<Joystick>("Joystick");
    registry.Add<TouchArea>("TouchArea");
    registry.Add<TouchButton>("TouchButton");
}

}  // namespace hh
