/*
 * Applies the stored settings to the main menu's widgets and writes the player's choices back.
 * OnCreate depends on its order: the music source is found first, then the settings are loaded,
 * and the level buttons after the first are locked before the earned ones are opened. Language and
 * control type work alike: a button stores the choice, and a refresh method reads the store again
 * to mark it. The music volume instead goes from the slider to the store and the source on each
 * frame. A level's number reaches the loading scene through selectedLevel.
 */
#include "game/flow/MainMenuScript.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/platform/OpenUrl.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/controls_ads/ADSControl.h"

namespace hh {

// UIController::ContinueGame writes it too, so the next level can come from the menu or from the
// level just won.
int MainMenuScript::selectedLevel = 0;

namespace {

// Values stored under "ContrType"; changing them would give choices already saved another meaning.
constexpr int kSwipe = 0;
constexpr int kJoystick = 1;

// An unset button or a missing child is skipped, so a menu with fewer widgets still runs.
void ShowChild(const Ref<Button>& button, size_t child, bool shown) {
    if (!button) return;
    if (SceneObject* o = button->Object().Child(child)) o->SetActive(shown);
}

void SetInteractable(const Ref<Button>& button, bool interactable) {
    if (button) button->interactable = interactable;
}

void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

MainMenuScript::MainMenuScript() {
    SetTicks(kTickUpdate);
}

void MainMenuScript::OnCreate() {
    Engine& engine = GetEngine();
    engine.SetTimeScale(1.0);
    if (AudioSystem* audio = AudioSystem::Of(engine)) audio->SetMasterVolume(1.0f);
    musicSource.Reset(Object().GetComponent<AudioSource>());
    CheckStartSettings();
    UpdateLanguage();
    ChangeContr();
    // Level 1 is left as the scene has it; the rest wait for UnlockCompletedLevels.
    for (size_t i = 1; i < levelButtons.size(); ++i) {
        SetInteractable(levelButtons[i], false);
        ShowChild(levelButtons[i], 0, false);
    }
    // No language is marked until the options window opens or closes.
    for (const Ref<Button>& b : languageButtons) {
        SetInteractable(b, false);
        ShowChild(b, 0, false);
    }
    // Has to follow the loop that locks the buttons; before it, the earned levels would be locked
    // again.
    UnlockCompletedLevels();
    SetActiveContrTypeSign();
}

void MainMenuScript::OnUpdate() {
    if (!musicVolumeSlider) return;
    // Mute works through the slider: it is forced to 0 before its value is read, so the stored
    // volume and the source become 0 as well.
    if (muteMusicToggle && muteMusicToggle->IsOn()) musicVolumeSlider->SetValue(0.0f);
    float volume = musicVolumeSlider->Value();
    GetEngine().Prefs().SetFloat("MusicVolume", volume);
    if (musicSource) musicSource->SetVolume(volume);
}

void MainMenuScript::CheckStartSettings() {
    PreferenceStore& prefs = GetEngine().Prefs();
    // The flag is stored at once, so the defaults are written on the first start and later starts
    // keep the player's choices.
    if (prefs.GetInt("1stTimeInGame") == 0) {
        prefs.SetInt("1stTimeInGame", 1);
        prefs.SetFloat("Sensitivity", 4.9f);
        prefs.SetInt("Language", 0);
        prefs.SetFloat("Volume", 1.0f);
        prefs.SetFloat("MusicVolume", 1.0f);
        if (musicSource) musicSource->SetVolume(1.0f);
    }
    // Mute goes off before the stored volume is put into the slider, or the next OnUpdate would
    // set it back to 0.
    if (muteMusicToggle) muteMusicToggle->SetIsOn(false);
    float music = prefs.GetFloat("MusicVolume");
    if (musicSource) musicSource->SetVolume(music);
    if (musicVolumeSlider) musicVolumeSlider->SetValue(music);
    SetShown(optionsWindow, false);
    SetShown(generalMenu, true);
}

void MainMenuScript::LoadLevel(int level) {
    selectedLevel = level;
    GetEngine().LoadScene("Loading");
}

void MainMenuScript::OpenStartGameWindow() {
    SetShown(generalMenu, false);
}

void MainMenuScript::OpenGeneralMenu() {
    SetShown(generalMenu, true);
    if (!ADSControl::adsSwitchedOff) ADSControl::ShowSimpleAd();
    ADSControl::ShowAdMobBanner();
}

void MainMenuScript::OpenOptionsWindow() {
    SetShown(optionsWindow, true);
    UpdateLanguage();
    ADSControl::BannerHide();
}

void MainMenuScript::CloseOptionsWindow() {
    SetShown(optionsWindow, false);
    ADSControl::ShowAdMobBanner();
    UpdateLanguage();
    if (!ADSControl::adsSwitchedOff) ADSControl::ShowSimpleAd();
}

void MainMenuScript::SetLanguage(int index) {
    // Stored first, since UpdateLanguage takes the choice from the store; LocalScript labels
    // follow at their next refresh.
    GetEngine().Prefs().SetInt("Language", index);
    UpdateLanguage();
}

void MainMenuScript::UpdateLanguage() {
    // The buttons are all made clickable and unmarked first, so the old choice loses its mark.
    // With 2 stored, the third button then ends up marked and not clickable.
    for (const Ref<Button>& b : languageButtons) {
        SetInteractable(b, true);
        ShowChild(b, 0, false);
    }
    int chosen = GetEngine().Prefs().GetInt("Language");
    // Only the language buttons write the key, but an edited store can hold anything.
    if (chosen < 0 || chosen >= static_cast<int>(languageButtons.size())) return;
    const Ref<Button>& b = languageButtons[static_cast<size_t>(chosen)];
    SetInteractable(b, false);
    ShowChild(b, 0, true);
}

void MainMenuScript::ChangeContr() {
    int type = GetEngine().Prefs().GetInt("ContrType");
    // Any other stored value leaves both buttons as they are. Otherwise the chosen type's button
    // is disabled and the other one can be clicked.
    if (type != kSwipe && type != kJoystick) return;
    SetInteractable(swipeButton, type != kSwipe);
    SetInteractable(joystickButton, type != kJoystick);
    SetActiveContrTypeSign();
}

void MainMenuScript::SetActiveContrTypeSign() {
    // Both signs are cleared first, so an unknown stored value shows none. Index 1 is the button's
    // second child.
    ShowChild(swipeButton, 1, false);
    ShowChild(joystickButton, 1, false);
    int type = GetEngine().Prefs().GetInt("ContrType");
    if (type == kSwipe) ShowChild(swipeButton, 1, true);
    if (type == kJoystick) ShowChild(joystickButton, 1, true);
}

void MainMenuScript::ChooseJoystContr() {
    GetEngine().Prefs().SetInt("ContrType", kJoystick);
    ChangeContr();
}

void MainMenuScript::ChooseSwContr() {
    GetEngine().Prefs().SetInt("ContrType", kSwipe);
    ChangeContr();
}

void MainMenuScript::VoteApp() {
    // The argument is the name of the setting that holds the address.
    OpenUrl(GetEngine(), "storePageUrl");
}

void MainMenuScript::OtherApps() {
    OpenUrl(GetEngine(), "otherGamesUrl");
}

void MainMenuScript::QuitGame() {
    GetEngine().RequestQuit();
}

void MainMenuScript::UnlockCompletedLevels() {
    int completed = GetEngine().Prefs().GetInt("CompletedLevels");
    // Winning level k opens level k+1; after the last level all stay open.
    int last = completed <= kLevelCount - 1 ? completed : completed == kLevelCount ? kLevelCount - 1 : 0;
    // With 3 completed, indices 1 to 3 open, which are levels 2 to 4; with 15 the limit is 14, the
    // last level's button. A count above 15 or below 0 opens nothing here. The size test covers a
    // shorter button list.
    for (int i = 1; i <= last && i < static_cast<int>(levelButtons.size()); ++i) {
        SetInteractable(levelButtons[static_cast<size_t>(i)], true);
        ShowChild(levelButtons[static_cast<size_t>(i)], 0, true);
    }
}

void MainMenuScript::Register(TypeBuilder<MainMenuScript>& t) {
    t.Field("musicVolumeSlider", &MainMenuScript::musicVolumeSlider)
        .Field("muteMusicToggle", &MainMenuScript::muteMusicToggle)
        .Field("optionsWindow", &MainMenuScript::optionsWindow)
        .Field("generalMenu", &MainMenuScript::generalMenu)
        .Field("levelButtons", &MainMenuScript::levelButtons)
        .Field("languageButtons", &MainMenuScript::languageButtons)
        .Field("musicSource", &MainMenuScript::musicSource)
        .Field("joystickButton", &MainMenuScript::joystickButton)
        .Field("swipeButton", &MainMenuScript::swipeButton)
        .Method("CheckStartSettings", &MainMenuScript::CheckStartSettings)
        .Method("LoadLevel", &MainMenuScript::LoadLevel)
        .Method("OpenStartGameWindow", &MainMenuScript::OpenStartGameWindow)
        .Method("OpenGeneralMenu", &MainMenuScript::OpenGeneralMenu)
        .Method("OpenOptionsWindow", &MainMenuScript::OpenOptionsWindow)
        .Method("CloseOptionsWindow", &MainMenuScript::CloseOptionsWindow)
        .Method("SetLanguage", &MainMenuScript::SetLanguage)
        .Method("UpdateLanguage", &MainMenuScript::UpdateLanguage)
        .Method("ChangeContr", &MainMenuScript::ChangeContr)
        .Method("SetActiveContrTypeSign", &MainMenuScript::SetActiveContrTypeSign)
        .Method("ChooseJoystContr", &MainMenuScript::ChooseJoystContr)
        .Method("ChooseSwContr", &MainMenuScript::ChooseSwContr)
        .Method("VoteApp", &MainMenuScript::VoteApp)
        .Method("OtherApps", &MainMenuScript::OtherApps)
        .Method("QuitGame", &MainMenuScript::QuitGame)
        .Method("UnlockCompletedLevels", &MainMenuScript::UnlockCompletedLevels);
}

}  // namespace hh
