#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/platform/AutomationOps.h"
#include "game/player/FirstPersonController.h"
#include "game/player/HidingCam.h"
#include "game/world/DoorContrScript.h"
#include "game/world/LockControl.h"
#include "game/world/SoundContr.h"

namespace hh {

void RegisterGameTypes(TypeRegistry& types) {
    types.Add<FirstPersonController>("FirstPersonController");
    types.Add<HidingCam>("HidingCam");
    types.Add<DoorContrScript>("DoorContrScript");
    types.Add<LockControl>("LockControl");
    types.Add<SoundContr>("SoundContr");
}

void RegisterGameAutomation(Engine& engine, AutomationOps& ops) {
    (void)engine;
    (void)ops;
}

}  // namespace hh
