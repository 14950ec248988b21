#pragma once
// The main menu: first-start defaults, music volume, language, control type,
// the level buttons earned so far, and the menu's links. It holds the level
// the loading scene loads next.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace hh {

class MainMenuScript : public Component {
public:
    /// The level the loading scene loads; 0 until first set; survives scene loads.
    static int selectedLevel;

    static void Register(TypeBuilder<MainMenuScript>& t);
};

}  // namespace hh
