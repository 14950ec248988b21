#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/platform/AutomationOps.h"
#include "game/controls_ads/ADSControl.h"

namespace hh {

void RegisterGameTypes(TypeRegistry& types) {
    types.Add<ADSControl>("ADSControl");
}

void RegisterGameAutomation(Engine& engine, AutomationOps& ops) {
    (void)engine;
    (void)ops;
}

}  // namespace hh
