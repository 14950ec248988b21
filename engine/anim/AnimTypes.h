#pragma once
// Registers the animation module's component types ("Animator").
namespace hh {

class TypeRegistry;

void RegisterAnimTypes(TypeRegistry& registry);

}  // namespace hh
