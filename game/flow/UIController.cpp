/*
 * Wires up a level's interface at the start and answers its buttons. OnCreate places one copy of
 * the spawn template; OnStart finds the player and the control type component, starts the
 * repeating ad timer and hides the widgets that must not show yet. Opening a window sets the time
 * scale to 0; closing it sets 1 and then asks for an interstitial. Restart, exit and continue set
 * the scale to 1 before they load a scene, since it belongs to the engine and not to this object.
 * ContinueGame passes the next level on in MainMenuScript::selectedLevel.
 */
#include "game/flow/UIController.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/OpenUrl.h"
#include "game/controls_ads/ADSControl.h"
#include "game/controls_ads/ControlTypeScript.h"
#include "game/flow/MainMenuScript.h"
#include "game/player/FirstPersonController.h"

namespace hh {

namespace {

void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

UIController::UIController() = default;

void UIController::OnCreate() {
    // The copy belongs to the scene, not to the interface: it has no parent.
    if (!spawnTemplate) return;
    // Position and rotation come from the spawn point, or from the template itself when no spawn
    // point is set.
    Vec3 position = spawnPoint ? spawnPoint->Position() : spawnTemplate->Position();
    Quat rotation = spawnPoint ? spawnPoint->Rotation() : spawnTemplate->Rotation();
    GetEngine().Instantiate(*spawnTemplate, position, rotation, nullptr);
}

void UIController::OnStart() {
    Engine& engine = GetEngine();
    SceneObject* playerObject = engine.FindWithTag("Player");
    // Looked up before the food count is filled in below. Without a player the methods here skip
    // the player's part, and ContinueGame counts from level 1.
    player.Reset(playerObject ? playerObject->GetComponent<FirstPersonController>() : nullptr);
    controlTypeScript.Reset(Object().GetComponent<ControlTypeScript>());
    if (!player)
        Log::Warn("UIController: no object tagged \"Player\" with a FirstPersonController in this level");
    if (!controlTypeScript)
        Log::Warn("UIController: no ControlTypeScript beside the interface on \"" + Object().Path() + "\"");

    // The first call comes at 120 game seconds, the next at 420 and 720; time spent paused at
    // scale 0 does not count. Show, despite its name, asks for an ad and opens no panel.
    Invoke(
        kFirstCommercialDelay, [this] { Show(); }, kCommercialPeriod);

    for (const Ref<SceneObject>* o :
         {&optionsWindow, &tasksWindow, &helpWindow, &leaveHidingButton, &hideButton, &eatButton,
          &gameOverPanel, &levelCompletePanel, &doorButton, &pickupNotice, &keyIcon, &lockButton})
        SetShown(*o, false);
    // pickButton refers to a Button rather than an object, so it is hidden through the object it
    // sits on and cannot join the list above.
    if (pickButton) pickButton->Object().SetActive(false);
    SetShown(activateButton, false);
    SetShown(deactivateButton, false);

    if (foodCountText && player) foodCountText->text = std::to_string(player->foodCount);

    if (startNotice) engine.Destroy(startNotice.Get(), kStartNoticeSeconds);
}

void UIController::InterstitialUnlessSwitchedOff() {
    // The switch is read at the moment of the request, so a change during the level takes effect
    // with the next one.
    if (!ADSControl::adsSwitchedOff) ShowCommercial();
}

void UIController::OpenCurrentTasksWindow() {
    SetShown(tasksWindow, true);
    // Scale 0 stops game time, and with it the ad timer and the start notice's countdown, until
    // CloseTasks sets it back to 1.
    GetEngine().SetTimeScale(0.0);
}

void UIController::CloseTasks() {
    SetShown(tasksWindow, false);
    GetEngine().SetTimeScale(1.0);
    InterstitialUnlessSwitchedOff();
}

void UIController::OpenHelpWindow() {
    SetShown(helpWindow, true);
    GetEngine().SetTimeScale(0.0);
}

void UIController::CloseHelpWindow() {
    SetShown(helpWindow, false);
    GetEngine().SetTimeScale(1.0);
    InterstitialUnlessSwitchedOff();
}

void UIController::OpenOptionsWindow() {
    SetShown(optionsWindow, true);
    // Stores what the sliders show and applies it to looking and music; CloseOptionsWindow calls
    // it again to save what was changed while the window was open.
    if (player) player->UpdateSensitOptions();
    if (controlTypeScript) {
        controlTypeScript->SetActiveContrTypeSign();
        controlTypeScript->ChangeContr();
    }
    ADSControl::ShowAdMobBanner();
    GetEngine().SetTimeScale(0.0);
}

void UIController::CloseOptionsWindow() {
    SetShown(optionsWindow, false);
    if (player) player->UpdateSensitOptions();
    ADSControl::BannerHide();
    GetEngine().SetTimeScale(1.0);
    InterstitialUnlessSwitchedOff();
}

void UIController::RestartGame() {
    Engine& engine = GetEngine();
    // A window may have left the scale at 0, and the reloaded level could then start paused.
    engine.SetTimeScale(1.0);
    InterstitialUnlessSwitchedOff();
    int place = engine.ActiveSceneIndex();
    // A level missing from the scene list (one loaded by a tool or a test)
    // still restarts: by its name.
    if (place >= 0)
        engine.LoadScene(place);
    else
        engine.LoadScene(engine.ActiveSceneName());
}

void UIController::ExitToMenu() {
    GetEngine().SetTimeScale(1.0);
    InterstitialUnlessSwitchedOff();
    GetEngine().LoadScene("MainMenu");
}

void UIController::ContinueGame() {
    Engine& engine = GetEngine();
    engine.SetTimeScale(1.0);
    ADSControl::ShowRewardedVideo();
    // After level 4 the loading scene gets 5; after level 15 the main menu is loaded instead.
    // Without a player the level counts as 1, so level 2 comes next.
    int level = player ? player->levelNumber : 1;
    if (level == kLastLevel) {
        engine.LoadScene("MainMenu");
        return;
    }
    // Must be set before the load, because the loading scene takes its level from here.
    MainMenuScript::selectedLevel = level + 1;
    engine.LoadScene("Loading");
}

void UIController::RateAppLink() {
    OpenUrl(GetEngine(), "storePageUrl");
}

void UIController::ShowCommercial() {
    ADSControl::ShowSimpleAd();
}

void UIController::Show() {
    InterstitialUnlessSwitchedOff();
}

void UIController::Register(TypeBuilder<UIController>& t) {
    // Scene data refers to fields and methods by these strings, so a member renamed in the code
    // must keep its string here. The fields follow the header's order.
    t.Field("sensitivitySlider", &UIController::sensitivitySlider)
        .Field("soundVolumeSlider", &UIController::soundVolumeSlider)
        .Field("musicVolumeSlider", &UIController::musicVolumeSlider)
        .Field("staminaSlider", &UIController::staminaSlider)
        .Field("staminaBar", &UIController::staminaBar)
        .Field("throwForceSlider", &UIController::throwForceSlider)
        .Field("spawnTemplate", &UIController::spawnTemplate)
        .Field("spawnPoint", &UIController::spawnPoint)
        .Field("optionsWindow", &UIController::optionsWindow)
        .Field("tasksWindow", &UIController::tasksWindow)
        .Field("helpWindow", &UIController::helpWindow)
        .Field("startNotice", &UIController::startNotice)
        .Field("playControl1", &UIController::playControl1)
        .Field("playControl2", &UIController::playControl2)
        .Field("playControl3", &UIController::playControl3)
        .Field("gameOverPanel", &UIController::gameOverPanel)
        .Field("levelCompletePanel", &UIController::levelCompletePanel)
        .Field("pickupNotice", &UIController::pickupNotice)
        .Field("eatButton", &UIController::eatButton)
        .Field("keyIcon", &UIController::keyIcon)
        .Field("lockButton", &UIController::lockButton)
        .Field("hideButton", &UIController::hideButton)
        .Field("leaveHidingButton", &UIController::leaveHidingButton)
        .Field("doorButton", &UIController::doorButton)
        .Field("pickButton", &UIController::pickButton)
        .Field("dropButton", &UIController::dropButton)
        .Field("activateButton", &UIController::activateButton)
        .Field("deactivateButton", &UIController::deactivateButton)
        .Field("playControl4", &UIController::playControl4)
        .Field("playControl5", &UIController::playControl5)
        .Field("playControl6", &UIController::playControl6)
        .Field("playControl7", &UIController::playControl7)
        .Field("foodCountText", &UIController::foodCountText)
        .Field("controlTypeScript", &UIController::controlTypeScript)
        .Field("player", &UIController::player)
        .Method("OpenCurrentTasksWindow", &UIController::OpenCurrentTasksWindow)
        .Method("CloseTasks", &UIController::CloseTasks)
        .Method("OpenHelpWindow", &UIController::OpenHelpWindow)
        .Method("CloseHelpWindow", &UIController::CloseHelpWindow)
        .Method("OpenOptionsWindow", &UIController::OpenOptionsWindow)
        .Method("CloseOptionsWindow", &UIController::CloseOptionsWindow)
        .Method("RestartGame", &UIController::RestartGame)
        .Method("ExitToMenu", &UIController::ExitToMenu)
        .Method("ContinueGame", &UIController::ContinueGame)
        .Method("RateAppLink", &UIController::RateAppLink)
        .Method("ShowCommercial", &UIController::ShowCommercial)
        .Method("Show", &UIController::Show);
}

}  // namespace hh
