// The main menu, on the game's own menu scene: first-start defaults, the
// level buttons earned so far, music volume and mute, language and control
// type, level choice and quitting.
#include "game/flow/MainMenuScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/SettingsSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/FlowFixture.h"

namespace hh::test {
namespace {

// Plays the shipped menu scene as a player would and checks the stored preferences against what
// the widgets show. Preferences the menu reads when it starts are written before OpenMenu, which
// loads the scene and runs one frame. After that, taps act on the buttons, while slider and mute
// changes are made on the widgets and need a further frame to reach the store and the music.
// Preferences outlive a reload, so calling OpenMenu again within a test stands for a later visit.
const std::string kOptions = "Canvas/OptionsWindow/";

class MainMenuScriptTest : public FlowFixture {
protected:
    MainMenuScriptTest() { AddEmpty("Loading"); }

    void OpenMenu() {
        LoadShipped("MainMenu");
        te.Frames(1);
    }
    MainMenuScript* Menu() { return Get<MainMenuScript>("MainMenu"); }
    Button* LevelButton(int level) { return Get<Button>("Canvas/LevelChoice/Level" + std::to_string(level)); }
    // A button counts as open only when it is interactable and its first child is switched on as
    // well.
    bool LevelOpen(int level) {
        Button* b = LevelButton(level);
        return b->interactable && b->Object().Child(0)->ActiveSelf();
    }
    // Not the negation of LevelOpen: both signs must be off, so a half-updated button fails either
    // check.
    bool LevelClosed(int level) {
        Button* b = LevelButton(level);
        return !b->interactable && !b->Object().Child(0)->ActiveSelf();
    }
    Button* LanguageButton(int i) { return Get<Button>(kOptions + "Language" + std::to_string(i)); }
    // ActiveSelf reads the mark's own switch, so the answer does not depend on whether the options
    // window around it is shown.
    bool LanguageMarked(int i) { return LanguageButton(i)->Object().Child(0)->ActiveSelf(); }
    Slider* MusicSlider() { return Get<Slider>(kOptions + "MusicSlider"); }
    Toggle* Mute() { return Get<Toggle>(kOptions + "MuteToggle"); }
    AudioSource* Music() { return Get<AudioSource>("MainMenu"); }
    // On the control buttons the sign is the second child, unlike the level and language buttons,
    // where the first child is read. Reordering the children in the scene breaks these helpers.
    bool ControlSigned(const std::string& b) { return Obj(kOptions + b)->Child(1)->ActiveSelf(); }
    bool ControlInteractable(const std::string& b) { return Get<Button>(kOptions + b)->interactable; }
    // A failed ASSERT leaves only this helper, not the test that called it, so the checks after a
    // failed tap still run and may fail in turn.
    void Tap(const std::string& path) { ASSERT_TRUE(TapAt(path)) << path << " cannot be tapped"; }
};

TEST_F(MainMenuScriptTest, AFreshInstallationWritesTheDefaultsAndOpensLevelOne) {
    OpenMenu();
    EXPECT_EQ(Prefs().GetInt("1stTimeInGame"), 1);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Sensitivity"), 4.9f);
    EXPECT_EQ(Prefs().GetInt("Language"), 0);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Volume"), 1.0f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("MusicVolume"), 1.0f);
    // Nothing else: the control type, progress and ad removal keep reading 0.
    std::vector<std::string> keys = Prefs().Keys();
    // The whole key list is compared, so a default added to the menu must be added here too, in
    // sorted order.
    EXPECT_EQ(keys, (std::vector<std::string>{"1stTimeInGame", "Language", "MusicVolume", "Sensitivity",
                                              "Volume"}));
    EXPECT_EQ(Prefs().TypeOf("Sensitivity"), PreferenceStore::Type::Float);
    EXPECT_EQ(Prefs().TypeOf("Language"), PreferenceStore::Type::Int);

    EXPECT_TRUE(Shown("Canvas/GeneralMenu"));
    EXPECT_FALSE(Shown("Canvas/OptionsWindow"));
    EXPECT_TRUE(LevelOpen(1));
    for (int level = 2; level <= 15; ++level) EXPECT_TRUE(LevelClosed(level)) << level;
    // With no control type stored the number reads 0, which is Swipe. The chosen button carries
    // the sign and cannot be pressed again.
    EXPECT_FALSE(ControlInteractable("Swipe"));
    EXPECT_TRUE(ControlSigned("Swipe"));
    EXPECT_TRUE(ControlInteractable("Joystick"));
    EXPECT_FALSE(ControlSigned("Joystick"));
    EXPECT_FLOAT_EQ(Music()->volume, 1.0f);
    EXPECT_TRUE(Music()->IsPlaying());
    EXPECT_FLOAT_EQ(MusicSlider()->Value(), 1.0f);
}

TEST_F(MainMenuScriptTest, ASecondStartWritesNoDefaults) {
    // This flag is what makes it a later start. The other values all differ from the defaults, so
    // a default written over one of them would show.
    Prefs().SetInt("1stTimeInGame", 1);
    Prefs().SetFloat("Sensitivity", 12.0f);
    Prefs().SetInt("Language", 6);
    Prefs().SetFloat("Volume", 0.3f);
    Prefs().SetFloat("MusicVolume", 0.4f);
    OpenMenu();
    te.Frames(10);
    EXPECT_EQ(Prefs().GetInt("1stTimeInGame"), 1);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Sensitivity"), 12.0f);
    EXPECT_EQ(Prefs().GetInt("Language"), 6);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Volume"), 0.3f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("MusicVolume"), 0.4f);
    EXPECT_FLOAT_EQ(MusicSlider()->Value(), 0.4f);
    EXPECT_FLOAT_EQ(Music()->volume, 0.4f);
}

TEST_F(MainMenuScriptTest, TheLevelsWonSoFarOpenTheButtons) {
    struct Case {
        // From 0 to 15 levels won, one more than that is open, up to the last: 3 opens 1 to 4,
        // while 14 and 15 both open all fifteen. A number outside that range, such as 16 or -1,
        // counts as no progress and opens level 1 only.
        int completed;
        int lastOpen;  // levels 1..lastOpen open, the rest closed
    } cases[] = {{0, 1}, {1, 2}, {3, 4}, {14, 15}, {15, 15}, {16, 1}, {-1, 1}, {1000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.completed);
        Prefs().SetInt("CompletedLevels", c.completed);
        OpenMenu();
        for (int level = 1; level <= 15; ++level) {
            if (level <= c.lastOpen)
                EXPECT_TRUE(LevelOpen(level)) << level;
            else
                EXPECT_TRUE(LevelClosed(level)) << level;
        }
    }
}

TEST_F(MainMenuScriptTest, CreationSetsNormalSpeedAndFullMasterVolume) {
    // Both are set to zero first, so the normal values found afterwards must come from the menu.
    te->SetTimeScale(0.0);
    AudioSystem::Of(*te)->SetMasterVolume(0.0f);
    OpenMenu();
    EXPECT_EQ(te->GetTime().timeScale, 1.0);
    EXPECT_FLOAT_EQ(AudioSystem::Of(*te)->MasterVolume(), 1.0f);
}

TEST_F(MainMenuScriptTest, TheMusicSliderSetsTheStoredVolumeAndTheMusic) {
    OpenMenu();
    MusicSlider()->SetValue(0.25f);
    te.Frames(1);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("MusicVolume"), 0.25f);
    EXPECT_FLOAT_EQ(Music()->volume, 0.25f);
}

TEST_F(MainMenuScriptTest, MuteHoldsTheSliderAtZeroUntilTheNextVisit) {
    // Marks a later start, for which no defaults are written, so the music begins at the stored
    // 0.8.
    Prefs().SetInt("1stTimeInGame", 1);
    Prefs().SetFloat("MusicVolume", 0.8f);
    OpenMenu();
    Mute()->SetIsOn(true);
    te.Frames(1);
    EXPECT_FLOAT_EQ(MusicSlider()->Value(), 0.0f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("MusicVolume"), 0.0f);
    EXPECT_FLOAT_EQ(Music()->volume, 0.0f);
    // The slider cannot be raised while mute is on.
    MusicSlider()->SetValue(0.6f);
    te.Frames(1);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("MusicVolume"), 0.0f);
    // Switching mute off leaves the slider at 0 until it is moved.
    Mute()->SetIsOn(false);
    te.Frames(5);
    EXPECT_FLOAT_EQ(MusicSlider()->Value(), 0.0f);
    // Mute is switched on again so that finding it off after the reload shows a reset, not the
    // state left by the lines above.
    Mute()->SetIsOn(true);
    te.Frames(1);
    // The next visit switches mute off and keeps the stored silence.
    OpenMenu();
    EXPECT_FALSE(Mute()->IsOn());
    EXPECT_FLOAT_EQ(MusicSlider()->Value(), 0.0f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("MusicVolume"), 0.0f);
}

TEST_F(MainMenuScriptTest, NoLanguageIsMarkedUntilTheOptionsWindowOpens) {
    Prefs().SetInt("1stTimeInGame", 1);
    Prefs().SetInt("Language", 2);
    OpenMenu();
    // Before the window opens, even the stored language's button is neither marked nor pressable;
    // opening the options sets all ten.
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(LanguageButton(i)->interactable) << i;
        EXPECT_FALSE(LanguageMarked(i)) << i;
    }
    Tap("Canvas/GeneralMenu/Options");
    EXPECT_TRUE(Shown("Canvas/OptionsWindow"));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(LanguageButton(i)->interactable, i != 2) << i;
        EXPECT_EQ(LanguageMarked(i), i == 2) << i;
    }
}

TEST_F(MainMenuScriptTest, AnEditedLanguageOutsideTheButtonsMarksNone) {
    Prefs().SetInt("1stTimeInGame", 1);
    // 12 matches none of the buttons 0 to 9, so none is held back as the current choice and each
    // can be tapped to store a valid index.
    Prefs().SetInt("Language", 12);
    OpenMenu();
    Tap("Canvas/GeneralMenu/Options");
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(LanguageButton(i)->interactable) << i;
        EXPECT_FALSE(LanguageMarked(i)) << i;
    }
    Tap(kOptions + "Language0");
    EXPECT_EQ(Prefs().GetInt("Language"), 0);
    EXPECT_TRUE(LanguageMarked(0));
}

TEST_F(MainMenuScriptTest, ALanguageButtonStoresItsIndexAndIsMarked) {
    OpenMenu();
    Tap("Canvas/GeneralMenu/Options");
    Tap(kOptions + "Language3");
    EXPECT_EQ(Prefs().GetInt("Language"), 3);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(LanguageButton(i)->interactable, i != 3) << i;
        EXPECT_EQ(LanguageMarked(i), i == 3) << i;
    }
    // Closing the window keeps the mark.
    Tap(kOptions + "Close");
    EXPECT_FALSE(Shown("Canvas/OptionsWindow"));
    // The window is hidden by now, but the mark keeps its own switch, which is what LanguageMarked
    // reads.
    EXPECT_TRUE(LanguageMarked(3));
}

TEST_F(MainMenuScriptTest, TheMenuLabelsFollowTheChosenLanguageWithin3Seconds) {
    OpenMenu();
    Tap("Canvas/GeneralMenu/Options");
    Tap(kOptions + "Language1");
    // Just over the labels' 3 s refresh period, so the new language has reached them wherever in
    // the period the tap fell.
    te.Run(3.1);
    EXPECT_EQ(Get<Text>("Canvas/GeneralMenu/Play/Label")->text, "Играть");
    EXPECT_EQ(Get<Text>(kOptions + "Close/Label")->text, "Закрыть");
}

TEST_F(MainMenuScriptTest, TheControlButtonsChooseAndMarkTheType) {
    OpenMenu();
    Tap("Canvas/GeneralMenu/Options");
    Tap(kOptions + "Joystick");
    EXPECT_EQ(Prefs().GetInt("ContrType"), 1);
    EXPECT_FALSE(ControlInteractable("Joystick"));
    EXPECT_TRUE(ControlSigned("Joystick"));
    EXPECT_TRUE(ControlInteractable("Swipe"));
    EXPECT_FALSE(ControlSigned("Swipe"));
    // The static value and the stored "ContrType" are separate: the tap has set the stored one to
    // 1 and the static one must still be 0.
    EXPECT_EQ(ControlTypeScript::controlType, 0) << "the menu leaves the level's control type alone";
    Tap(kOptions + "Swipe");
    EXPECT_EQ(Prefs().GetInt("ContrType"), 0);
    EXPECT_FALSE(ControlInteractable("Swipe"));
    EXPECT_TRUE(ControlSigned("Swipe"));
}

TEST_F(MainMenuScriptTest, AnUnknownControlTypeMarksNeitherButton) {
    // 2 is neither Swipe (0) nor Joystick (1), so the menu changes neither button.
    Prefs().SetInt("ContrType", 2);
    OpenMenu();
    EXPECT_FALSE(ControlSigned("Swipe"));
    EXPECT_FALSE(ControlSigned("Joystick"));
    EXPECT_TRUE(ControlInteractable("Swipe"));  // as the scene has them
    EXPECT_TRUE(ControlInteractable("Joystick"));
}

TEST_F(MainMenuScriptTest, ChoosingALevelGoesThroughTheLoadingScene) {
    // Six levels won open 1 to 7, so the test taps the highest level that is open.
    Prefs().SetInt("CompletedLevels", 6);
    OpenMenu();
    Tap("Canvas/GeneralMenu/Play");
    EXPECT_FALSE(Shown("Canvas/GeneralMenu"));
    EXPECT_TRUE(Shown("Canvas/LevelChoice"));
    Tap("Canvas/LevelChoice/Level7");
    EXPECT_EQ(MainMenuScript::selectedLevel, 7);
    // The tap records the level at once; the scene has changed after the next frame.
    te.Frames(1);
    EXPECT_EQ(Scene(), "Loading");
    EXPECT_EQ(MainMenuScript::selectedLevel, 7) << "the choice outlives the menu";
}

TEST_F(MainMenuScriptTest, ALockedLevelCannotBeChosen) {
    OpenMenu();
    Tap("Canvas/GeneralMenu/Play");
    UiSystem* ui = UiSystem::Of(*te);
    // Raw pointer events are sent because Tap asserts that the tap succeeds, and here it must have
    // no effect. Both events use the same pointer id, so they form one press and release.
    Vec2 at = LevelButton(5)->ScreenRect().Center();
    ui->PointerDown(4, at);
    ui->PointerUp(4, at);
    te.Frames(1);
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_EQ(MainMenuScript::selectedLevel, 0);
}

TEST_F(MainMenuScriptTest, BackFromTheLevelChoiceShowsTheGeneralMenu) {
    OpenMenu();
    Tap("Canvas/GeneralMenu/Play");
    Tap("Canvas/LevelChoice/Back");
    EXPECT_TRUE(Shown("Canvas/GeneralMenu"));
    EXPECT_FALSE(Shown("Canvas/LevelChoice"));
}

TEST_F(MainMenuScriptTest, QuitAsksTheAppToQuit) {
    OpenMenu();
    EXPECT_FALSE(te->QuitRequested());
    Tap("Canvas/GeneralMenu/Quit");
    EXPECT_TRUE(te->QuitRequested());
}

TEST_F(MainMenuScriptTest, EveryButtonIsATouchTargetOfAtLeast120ReferencePixels) {
    OpenMenu();
    Tap("Canvas/GeneralMenu/Options");
    // Switched on directly, beside the options window opened by the tap, so the buttons of both
    // panels are measured in one pass; objects hidden in the hierarchy are skipped.
    Obj("Canvas/LevelChoice")->SetActive(true);
    UiSystem::Of(*te)->SetScreenSize(1920, 1080);
    UiSystem::Of(*te)->UpdateLayout();
    int checked = 0;
    te->ForEachObject([&](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (auto& c : o.Components()) {
            auto* w = dynamic_cast<Widget*>(c.get());
            // Sliders are exempt from the size rule, and widgets that take no pointer input are
            // not touch targets.
            if (!w || !w->HandlesPointer() || dynamic_cast<Slider*>(w)) continue;
            ++checked;
            EXPECT_GE(w->ScreenRect().h, 120.0f) << o.Path();
            EXPECT_GE(w->ScreenRect().w, 120.0f) << o.Path();
        }
    });
    // Keeps the test from passing on hidden panels: the fifteen level and ten language buttons
    // alone make 25.
    EXPECT_GT(checked, 30);
}

TEST_F(MainMenuScriptTest, MovingBetweenPanelsAsksForBannersAndInterstitials) {
    StartAds();
    OpenMenu();
    // The counts are read after the menu has opened, so whatever its opening asked for is left out
    // and each check below is a difference.
    size_t banners = BannerRequests(), hides = BannerHides(), asks = InterstitialAsks();
    Tap("Canvas/GeneralMenu/Options");
    EXPECT_EQ(BannerHides(), hides + 1);
    EXPECT_EQ(InterstitialAsks(), asks);
    Tap(kOptions + "Close");
    EXPECT_EQ(BannerRequests(), banners + 1);
    EXPECT_EQ(InterstitialAsks(), asks + 1);
    CloseAdPage();  // the test ad covers the menu until closed
    Tap("Canvas/GeneralMenu/Play");
    // Going on to the level choice asks for no interstitial; both ways back to the general menu
    // ask for one, along with a banner.
    EXPECT_EQ(InterstitialAsks(), asks + 1);
    Tap("Canvas/LevelChoice/Back");  // back to the general menu
    EXPECT_EQ(BannerRequests(), banners + 2);
    EXPECT_EQ(InterstitialAsks(), asks + 2);
}

TEST_F(MainMenuScriptTest, SwitchedOffAdvertisingAsksForNoInterstitialFromTheMenu) {
    StartAds();
    SwitchAdsOff();
    OpenMenu();
    size_t banners = BannerRequests(), asks = InterstitialAsks();
    // The menu's methods are called directly, so the result does not depend on the layout or on
    // anything covering the buttons.
    Menu()->OpenOptionsWindow();
    Menu()->CloseOptionsWindow();
    Menu()->OpenGeneralMenu();
    EXPECT_EQ(InterstitialAsks(), asks);
    EXPECT_EQ(BannerRequests(), banners) << "the switch holds new banners back";
    EXPECT_TRUE(Shown("Canvas/GeneralMenu"));
}

TEST_F(MainMenuScriptTest, TheStoreLinksOpenTheirSettings) {
    Settings settings;
    settings.storePageUrl = "https://hollowhouse.example/store/hollow-house";
    settings.otherGamesUrl = "https://hollowhouse.example/store/developer";
    // Added before the menu opens, so the settings are in place by the time a link is tapped.
    te->AddSystem(std::make_unique<SettingsSystem>(settings, false));
    OpenMenu();
    struct Case {
        const char* button;
        const char* key;
        const char* url;
    } cases[] = {{"Rate", "storePageUrl", "hollowhouse.example/store/hollow-house"},
                 {"More", "otherGamesUrl", "hollowhouse.example/store/developer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Drops the lines logged so far, so that only this tap's output can satisfy the search.
        Log::TakeLines();
        Tap(std::string("Canvas/GeneralMenu/") + c.button);
        bool opened = false;
        // One single line must hold both the setting's key and its address; finding them on
        // separate lines does not count.
        for (const std::string& line : Log::TakeLines())
            opened =
                opened || (line.find(c.key) != std::string::npos && line.find(c.url) != std::string::npos);
        EXPECT_TRUE(opened);
    }
}

}  // namespace
}  // namespace hh::test
