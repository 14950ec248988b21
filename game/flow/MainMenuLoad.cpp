/*
 * Starts a delayed call on creation that loads the scene "MainMenu"; registering LoadMainMenu also
 * lets scene bindings trigger it directly.
 */
#include "game/flow/MainMenuLoad.h"

#include "engine/core/Engine.h"

namespace hh {

void MainMenuLoad::OnCreate() {
    Invoke(kDelaySeconds, [this] { LoadMainMenu(); });
}

void MainMenuLoad::LoadMainMenu() {
    GetEngine().LoadScene("MainMenu");
}

void MainMenuLoad::Register(TypeBuilder<MainMenuLoad>& t) {
    t.Method("LoadMainMenu", &MainMenuLoad::LoadMainMenu);
}

}  // namespace hh
