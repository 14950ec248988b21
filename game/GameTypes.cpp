#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/platform/AutomationOps.h"

namespace hh {

void RegisterGameTypes(TypeRegistry& types) { (void)types; }

void RegisterGameAutomation(Engine& engine, AutomationOps& ops) {
    (void)engine;
    (void)ops;
}

}  // namespace hh
