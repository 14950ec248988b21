#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/platform/AutomationOps.h"
#include "game/enemy/CurFloorScript.h"
#include "game/enemy/EnemyControl.h"
#include "game/enemy/EnemyOpenDoor.h"
#include "game/enemy/MinimapCameraScript.h"

namespace hh {

void RegisterGameTypes(TypeRegistry& types) {
    types.Add<EnemyControl>("EnemyControl");
    types.Add<EnemyOpenDoor>("EnemyOpenDoor");
    types.Add<CurFloorScript>("CurFloorScript");
    types.Add<MinimapCameraScript>("MinimapCameraScript");
}

void RegisterGameAutomation(Engine& engine, AutomationOps& ops) {
    (void)engine;
    (void)ops;
}

}  // namespace hh
