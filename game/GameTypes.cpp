#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/platform/AutomationOps.h"
#include "game/controls_ads/ControlTypeScript.h"
#include "game/flow/MainMenuScript.h"
#include "game/flow/UIController.h"

namespace hh {

void RegisterGameTypes(TypeRegistry& types) {
    // Game flow and menus
    types.Add<MainMenuScript>("MainMenuScript");
    types.Add<UIController>("UIController");
    // Controls
    types.Add<ControlTypeScript>("ControlTypeScript");
}

void RegisterGameAutomation(Engine& engine, AutomationOps& ops) {
    (void)engine;
    (void)ops;
}

}  // namespace hh
