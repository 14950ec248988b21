#pragma once
// Loads the main menu 2.8 seconds of game time after its object is created.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class MainMenuLoad : public Component {
public:
    static constexpr double kDelaySeconds = 2.8;  // game seconds

    void OnCreate() override;
    void LoadMainMenu();

    static void Register(TypeBuilder<MainMenuLoad>& t);
};

}  // namespace hh
