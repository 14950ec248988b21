#pragma once
// Registers the on-screen controls: Joystick, TouchArea, TouchButton.
namespace hh {

class TypeRegistry;

void RegisterInputTypes(TypeRegistry& registry);

}  // namespace hh
