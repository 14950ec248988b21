/*
 * Adds the Animator component to the type registry under that name.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

void RegisterAnimTypes(TypeRegistry& registry) {
    registry.Add<Animator>("Animator");
}

}  // namespace hh
