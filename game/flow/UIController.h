#pragma once
// The in-level interface: holds every widget of a level's interface (the
// player controller shows, hides and fills them itself), carries the
// operations the interface's buttons are bound to (pause windows, restart,
// exit, continue, store link), and asks for ads at fixed points. It sits on
// the level's interface root, named "Canvas", next to ControlTypeScript.
// Pausing is the time scale: 0 while a window is open, 1 otherwise.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Button.h"

namespace hh {

class ControlTypeScript;
class FirstPersonController;

class UIController : public Component {
public:
    // Set in the scene data, in this order.
    Ref<Slider> sensitivitySlider;      // look sensitivity ("Sensitivity"); the player sets its maximum to 40
    Ref<Slider> soundVolumeSlider;      // "Volume"; maximum 1
    Ref<Slider> musicVolumeSlider;      // "MusicVolume"; maximum 1
    Ref<Slider> staminaSlider;          // stamina as a fraction 0..1
    Ref<SceneObject> staminaBar;        // shown while stamina is below its maximum
    Ref<Slider> throwForceSlider;       // the force being charged for a throw, maximum 2.3
    Ref<SceneObject> spawnTemplate;     // copied once when the interface is created
    Ref<SceneObject> spawnPoint;        // where that copy goes (position and rotation)
    Ref<SceneObject> optionsWindow;     // in-level options
    Ref<SceneObject> tasksWindow;       // the level's current tasks
    Ref<SceneObject> helpWindow;
    Ref<SceneObject> startNotice;       // removed 6 s of game time after the first frame
    Ref<SceneObject> playControl1, playControl2, playControl3;  // on-screen play controls
    Ref<SceneObject> gameOverPanel;
    Ref<SceneObject> levelCompletePanel;
    Ref<SceneObject> pickupNotice;      // an item for (de)activation or the loot was picked up
    Ref<SceneObject> eatButton;         // shown while food is carried
    Ref<SceneObject> keyIcon;           // shown once the key is picked up
    Ref<SceneObject> lockButton;        // opens the lock at the screen centre
    Ref<SceneObject> hideButton;        // shown inside a hiding-place zone
    Ref<SceneObject> leaveHidingButton; // shown while hiding
    Ref<SceneObject> doorButton;        // opens or closes the door at the screen centre
    Ref<Button> pickButton;             // picks up the item at the screen centre
    Ref<Button> dropButton;             // throws the carried item
    Ref<SceneObject> activateButton;    // in an activation zone with the item for activation
    Ref<SceneObject> deactivateButton;  // in a deactivation zone with the item for deactivation
    Ref<SceneObject> playControl4, playControl5, playControl6, playControl7;
    Ref<Text> foodCountText;            // food carried, in decimal
    // Looked up on the first frame.
    Ref<ControlTypeScript> controlTypeScript;  // on this same object
    Ref<FirstPersonController> player;         // of the object tagged "Player"

    static constexpr double kFirstCommercialDelay = 120.0;  // game seconds after the first frame
    static constexpr double kCommercialPeriod = 300.0;      // game seconds between later ones
    static constexpr double kStartNoticeSeconds = 6.0;      // game seconds the start notice stays
    static constexpr int kLastLevel = 15;                   // continuing after it goes to the menu

    UIController();

    void OnCreate() override;
    void OnStart() override;

    void OpenCurrentTasksWindow();
    void CloseTasks();
    void OpenHelpWindow();
    void CloseHelpWindow();
    void OpenOptionsWindow();
    void CloseOptionsWindow();
    void RestartGame();
    void ExitToMenu();
    void ContinueGame();
    void RateAppLink();
    void ShowCommercial();
    void Show();

    static void Register(TypeBuilder<UIController>& t);

private:
    /// An interstitial, unless the remote switch page turned advertising off.
    void InterstitialUnlessSwitchedOff();
};

}  // namespace hh
