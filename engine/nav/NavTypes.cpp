/*
 * Makes NavAgent known to the type registry under its name.
 */
#include "engine/nav/NavTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavAgent.h"

namespace hh {
void RegisterNavTypes(TypeRegistry& types) { types.Add<NavAgent>("NavAgent"); }
}  // namespace hh
