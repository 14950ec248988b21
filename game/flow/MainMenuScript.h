#pragma once
// The main menu: first-start defaults, music volume, language, control type,
// the level buttons earned so far, and the menu's links. It holds the level
// the loading scene loads next.
//
// Widget conventions of the scene data: a level button's first child is shown
// while the level is open; a language button's first child marks the chosen
// language; a control type button's second child is the sign of the chosen type.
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
    // Set in the scene data (all but musicSource), in this order.
    Ref<Slider> musicVolumeSlider;             // music volume 0..1 ("MusicVolume")
    Ref<Toggle> muteMusicToggle;               // while on, holds the music slider at 0; off on every creation
    Ref<SceneObject> optionsWindow;            // the options window
    Ref<SceneObject> generalMenu;              // the first panel: play, options, links, quit
    std::vector<Ref<Button>> levelButtons;     // index 0 is level 1; at least 15
    std::vector<Ref<Button>> languageButtons;  // index = language index 0..9
    Ref<AudioSource> musicSource;              // on this object, found on creation
    Ref<Button> joystickButton;                // chooses joystick control
    Ref<Button> swipeButton;                   // chooses swipe control

    /// The level the loading scene loads; 0 until first set; survives scene loads.
    static int selectedLevel;

    static constexpr int kLevelCount = 15;

    MainMenuScript();

    void OnCreate() override;
    void OnUpdate() override;

    void CheckStartSettings();
    void LoadLevel(int level);
    void OpenStartGameWindow();
    void OpenGeneralMenu();
    void OpenOptionsWindow();
    void CloseOptionsWindow();
    void SetLanguage(int index);
    void UpdateLanguage();
    void ChangeContr();
    void SetActiveContrTypeSign();
    void ChooseJoystContr();
    void ChooseSwContr();
    void VoteApp();
    void OtherApps();
    void QuitGame();
    /// Opens the level buttons earned by "CompletedLevels" (run on creation).
    void UnlockCompletedLevels();

    static void Register(TypeBuilder<MainMenuScript>& t);
};

}  // namespace hh
