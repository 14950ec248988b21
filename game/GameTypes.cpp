/*
 * Hands the game's behaviours to a type registry and its automation operations to the engine's
 * automation. The two functions are independent, take different registries and keep no state of
 * their own. A new behaviour needs its header and a line in the first function.
 */
#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/platform/AutomationOps.h"
#include "game/bot/AutoplayFingers.h"
#include "game/controls_ads/ADSControl.h"
#include "game/controls_ads/ControlTypeScript.h"
#include "game/enemy/CurFloorScript.h"
#include "game/enemy/EnemyControl.h"
#include "game/enemy/EnemyOpenDoor.h"
#include "game/enemy/MinimapCameraScript.h"
#include "game/flow/FPSDisplay.h"
#include "game/flow/LoadGame.h"
#include "game/flow/LocalScript.h"
#include "game/flow/Logo.h"
#include "game/flow/MainMenuLoad.h"
#include "game/flow/MainMenuScript.h"
#include "game/flow/MenuButton.h"
#include "game/flow/PanelSwitch.h"
#include "game/flow/SceneExit.h"
#include "game/flow/UIController.h"
#include "game/player/FirstPersonController.h"
#include "game/player/HidingCam.h"
#include "game/world/DoorContrScript.h"
#include "game/world/LockControl.h"
#include "game/world/SoundContr.h"

namespace hh {

// Each name is a literal apart from the class identifier, so a class can be renamed in code while
// its registered name stays as it was.
void RegisterGameTypes(TypeRegistry& types) {
    // Player, world objects and sound
    types.Add<FirstPersonController>("FirstPersonController");
    types.Add<HidingCam>("HidingCam");
    types.Add<DoorContrScript>("DoorContrScript");
    types.Add<LockControl>("LockControl");
    types.Add<SoundContr>("SoundContr");
    // Enemy
    types.Add<EnemyControl>("EnemyControl");
    types.Add<EnemyOpenDoor>("EnemyOpenDoor");
    types.Add<CurFloorScript>("CurFloorScript");
    types.Add<MinimapCameraScript>("MinimapCameraScript");
    // Game flow and menus
    types.Add<Logo>("Logo");
    types.Add<MainMenuLoad>("MainMenuLoad");
    types.Add<LoadGame>("LoadGame");
    types.Add<SceneExit>("SceneExit");
    types.Add<MenuButton>("MenuButton");
    types.Add<MainMenuScript>("MainMenuScript");
    // Widget events in scene files name a component by its type, as in "component":
    // "UIController", so a changed name has to be changed there as well.
    types.Add<UIController>("UIController");
    types.Add<LocalScript>("LocalScript");
    types.Add<FPSDisplay>("FPSDisplay");
    types.Add<PanelSwitch>("PanelSwitch");
    // Controls
    types.Add<ControlTypeScript>("ControlTypeScript");
    types.Add<ADSControl>("ADSControl");
}

void RegisterGameAutomation(Engine& engine, AutomationOps& ops) {
    (void)engine;
    // The operations are defined by AutoplayFingers itself, and it needs only ops; engine is part
    // of the signature but takes no part here.
    AutoplayFingers::Register(ops);
}

}  // namespace hh
