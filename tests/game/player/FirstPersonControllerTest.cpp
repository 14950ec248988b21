// The player controller's first frame, stamina, look and settings: what the
// interface shows and what the saved preferences become.
#include "game/player/FirstPersonController.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/player/PlayerFixture.h"
#include "game/world/SoundContr.h"

namespace hh::test {
namespace {

// Drives the player through a full level scene and checks three places a result can show: the
// controller's public fields, the widgets on the canvas and the stored preferences. A test writes
// its preferences first, then calls Load, which builds the scene and runs the first frame, where
// the settings are read. After that, input goes in through Axis, Button, Tap or Ask, and time
// advances only when Frames or Run steps it by sixtieths of a second. Expected values are
// therefore worked out per frame, and a changed step length or frame count changes them.
class FirstPersonControllerTest : public PlayerFixture {
protected:
    /// The body's heading in degrees, 0 facing +z, growing towards +x.
    float Heading() {
        // The arguments are x then z, so a forward of (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
        // The result wraps at 180, so tests keep their turns below half a circle.
        const Vec3 f = Body().Forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    /// Degrees the camera looks above the horizon.
    float Elevation() { return glm::degrees(std::asin(std::clamp(Camera().Forward().y, -1.0f, 1.0f))); }
};

// ---- first frame ----

TEST_F(FirstPersonControllerTest, TheFirstFramePreparesTheInterface) {
    // The scene sets values a fresh player should not have, so the checks below prove that the
    // first frame resets them: stamina goes from 12 to 100 and both flags are cleared.
    Load(PlayerScene().Fields(R"("isChased": true, "isCaught": true, "staminaCurrent": 12)"));
    EXPECT_FALSE(player->isChased);
    EXPECT_FALSE(player->isCaught);
    EXPECT_EQ(player->staminaCurrent, 100.0f);
    EXPECT_FALSE(Shown("Canvas/StaminaBar"));
    EXPECT_FALSE(Shown("Canvas/DropButton"));
    EXPECT_EQ(Get<Slider>("Canvas/ThrowForceSlider")->MaxValue(), 2.3f);
    EXPECT_EQ(Get<Slider>("Canvas/StaminaBar/StaminaSlider")->MaxValue(), 1.0f);
    EXPECT_EQ(Get<Slider>("Canvas/OptionsWindow/SensitivitySlider")->MaxValue(), 40.0f);
    EXPECT_EQ(Get<Slider>("Canvas/OptionsWindow/VolumeSlider")->MaxValue(), 1.0f);
    EXPECT_EQ(Get<Slider>("Canvas/OptionsWindow/MusicSlider")->MaxValue(), 1.0f);
    // These compare addresses, so each reference has to lead to the very component or object in
    // the loaded scene, not merely to one of the same type.
    EXPECT_EQ(player->interfaceRef.Get(), Get<UIController>("Canvas"));
    EXPECT_EQ(player->soundController.Get(), Get<SoundContr>("Player/Music"));
    EXPECT_EQ(player->mainCamera.Get(), Obj("Player/MainCamera"));
    EXPECT_EQ(player->doorActionButton.Get(), Get<hh::Button>("Canvas/DoorButton"));
    EXPECT_EQ(player->lockActionButton.Get(), Get<hh::Button>("Canvas/LockButton"));
    EXPECT_EQ(player->footstepSource.Get(), Get<AudioSource>("Player"));
}

TEST_F(FirstPersonControllerTest, TheLevelNumberComesFromTheSceneName) {
    struct Case {
        const char* scene;
        const char* fields;
        int level;
    };
    // A scene name that is wholly a number wins over the field, so "15" with a field of 3 gives
    // 15. Otherwise the field stands, 4 for "Attic", or its default of 1. "12b" must not be read
    // as 12, and "-" must not become 0.
    for (const Case& c : {Case{"7", "", 7}, Case{"15", R"("levelNumber": 3)", 15}, Case{"TestHouse", "", 1},
                          Case{"Attic", R"("levelNumber": 4)", 4}, Case{"12b", "", 1}, Case{"-", "", 1}}) {
        SCOPED_TRACE(c.scene);
        Load(PlayerScene().Fields(c.fields), c.scene);
        EXPECT_EQ(player->levelNumber, c.level);
    }
}

TEST_F(FirstPersonControllerTest, StoredSettingsFillTheOptionSlidersAndSurviveTheFirstFrame) {
    // The preferences have to be in place before Load, because its first frame copies them into
    // the sliders, the look settings and the audio sources.
    Prefs().SetFloat("Sensitivity", 12.0f);
    Prefs().SetFloat("Volume", 0.3f);
    Prefs().SetFloat("MusicVolume", 0.6f);
    Load(PlayerScene());
    EXPECT_EQ(Get<Slider>("Canvas/OptionsWindow/SensitivitySlider")->Value(), 12.0f);
    EXPECT_EQ(Get<Slider>("Canvas/OptionsWindow/VolumeSlider")->Value(), 0.3f);
    EXPECT_EQ(Get<Slider>("Canvas/OptionsWindow/MusicSlider")->Value(), 0.6f);
    // Reading the store again catches a first frame that saves slider values before all of them
    // have been filled, which would wipe the player's settings.
    EXPECT_EQ(Prefs().GetFloat("Sensitivity"), 12.0f);
    EXPECT_EQ(Prefs().GetFloat("Volume"), 0.3f);
    EXPECT_EQ(Prefs().GetFloat("MusicVolume"), 0.6f);
    EXPECT_EQ(player->m_MouseLook.xSensitivity, 12.0f);
    // The vertical sensitivity is 0.6 of the horizontal one: 12 * 0.6 = 7.2. It is a rounded
    // product, hence the tolerant comparison, while the plain copies are compared exactly.
    EXPECT_FLOAT_EQ(player->m_MouseLook.ySensitivity, 7.2f);
    EXPECT_EQ(Get<AudioSource>("Player")->volume, 0.3f);
    EXPECT_EQ(Get<AudioSource>("Player/Music")->volume, 0.6f);
}

TEST_F(FirstPersonControllerTest, AFreshInstallationStartsWithNoLookAndSilentSources) {
    Load(PlayerScene());
    EXPECT_EQ(player->m_MouseLook.xSensitivity, 0.0f);
    EXPECT_EQ(Prefs().GetFloat("Sensitivity"), 0.0f);
    EXPECT_EQ(Get<AudioSource>("Player")->volume, 0.0f);
    EXPECT_EQ(Get<AudioSource>("Player/Music")->volume, 0.0f);
    // At a sensitivity of 5 this swipe would turn the body 25 degrees in ten frames; with nothing
    // stored the factor is 0 and the heading stays put.
    Axis("Horizontal1", 10.0f, "controls");
    Frames(10);
    EXPECT_NEAR(Heading(), 0.0f, 1e-4f);
}

TEST_F(FirstPersonControllerTest, MovingAnOptionSliderSavesAndAppliesTheSettings) {
    Prefs().SetFloat("Sensitivity", 5.0f);
    Prefs().SetFloat("Volume", 1.0f);
    Prefs().SetFloat("MusicVolume", 1.0f);
    Load(PlayerScene());
    // The sliders sit inside the options window, so it is opened first, as a player would do.
    ASSERT_TRUE(Tap("Canvas/OptionsButton"));
    Json r = Ask({{"op", "slider"}, {"path", "Canvas/OptionsWindow/SensitivitySlider"}, {"value", 20}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    // A quarter is exact in binary, so it passes from the request through the slider to the store
    // unrounded and can be compared with EXPECT_EQ.
    r = Ask({{"op", "slider"}, {"path", "Canvas/OptionsWindow/MusicSlider"}, {"value", 0.25}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(Prefs().GetFloat("Sensitivity"), 20.0f);
    EXPECT_EQ(Prefs().GetFloat("MusicVolume"), 0.25f);
    EXPECT_EQ(player->m_MouseLook.xSensitivity, 20.0f);
    EXPECT_FLOAT_EQ(player->m_MouseLook.ySensitivity, 12.0f);
    EXPECT_EQ(Get<AudioSource>("Player/Music")->volume, 0.25f);
    ASSERT_TRUE(Tap("Canvas/OptionsWindow/CloseButton"));
    // Closing the window must not write an older value back over the one just saved.
    EXPECT_EQ(Prefs().GetFloat("Sensitivity"), 20.0f);
}

// ---- stamina ----

TEST_F(FirstPersonControllerTest, RunningDrainsStaminaAndShowsTheBar) {
    Load(PlayerScene());
    Button("Run", true);
    // Of these 60 frames the first drains nothing, the second takes 25/60 and the other 58 take
    // 16/60 each, which leaves about 84.12.
    Run(1.0);
    // The run key is read after the first frame's stamina step; the next frame
    // drains from full, every later one nets 9 - 25 per second.
    EXPECT_NEAR(player->staminaCurrent, 100.0f - 25.0f / 60.0f - 58.0f * 16.0f / 60.0f, 0.01f);
    EXPECT_TRUE(Shown("Canvas/StaminaBar"));
    // The bar shows last frame's stamina as a fraction.
    EXPECT_NEAR(Get<Slider>("Canvas/StaminaBar/StaminaSlider")->Value(), player->staminaCurrent / 100.0f,
                0.01f);
}

TEST_F(FirstPersonControllerTest, StaminaRecoversToItsMaximumAndTheBarHides) {
    Load(PlayerScene());
    Button("Run", true);
    Run(2.0);
    Button("Run", false);
    // The release is also read after the stamina step, so this frame still drains. Only then is
    // the low point reached, about 67.85, from which recovery runs at a clean 9 per second.
    Frames(1);
    const float low = player->staminaCurrent;
    Run(1.0);
    EXPECT_NEAR(player->staminaCurrent, low + 9.0f, 0.05f);
    EXPECT_TRUE(Shown("Canvas/StaminaBar"));
    // From about 77, four more seconds would add 36 and overshoot, so the value must stop at
    // exactly 100, and the full bar hides.
    Run(4.0);
    EXPECT_EQ(player->staminaCurrent, 100.0f);
    EXPECT_FALSE(Shown("Canvas/StaminaBar"));
}

TEST_F(FirstPersonControllerTest, StaminaIsClampedToItsRangeBeforeRunningTakesItsShare) {
    Load(PlayerScene());
    player->staminaCurrent = 180.0f;
    Frames(1);
    EXPECT_EQ(player->staminaCurrent, 100.0f);
    // The frame that lifts a negative value to 0 adds no recovery, so the result is exactly 0. The
    // next frame gives the first 9/60 = 0.15.
    player->staminaCurrent = -50.0f;
    Frames(1);
    EXPECT_EQ(player->staminaCurrent, 0.0f);
    Frames(1);
    EXPECT_NEAR(player->staminaCurrent, 9.0f / 60.0f, 1e-4f);
}

TEST_F(FirstPersonControllerTest, TheRunButtonOfTheInterfaceAndTheRunKeyBothRun) {
    Load(PlayerScene());
    Json r = Ask({{"op", "press"}, {"path", "Canvas/Controls/SwipeControls/RunButton"}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    // The interface button reaches the controller through its frame update, so frames must pass
    // before the flag is checked. RunButtonDown and RunButtonUp below set it at once.
    Frames(2);
    EXPECT_TRUE(player->isRunning);
    r = Ask({{"op", "release"}, {"path", "Canvas/Controls/SwipeControls/RunButton"}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    Frames(2);
    EXPECT_FALSE(player->isRunning);
    player->RunButtonDown();
    EXPECT_TRUE(player->isRunning);
    player->RunButtonUp();
    EXPECT_FALSE(player->isRunning);
}

// ---- look ----

TEST_F(FirstPersonControllerTest, SwipingTurnsByATwentiethOfTheMovementTimesTheSensitivity) {
    Prefs().SetFloat("Sensitivity", 5.0f);
    Load(PlayerScene());
    Axis("Horizontal1", 8.0f, "controls");  // 8 canvas units a frame to the right
    Axis("Horizontal1", 1.0f);              // the joystick's axis: not read with swipe control
    Frames(10);
    // Each frame turns 8 / 20 * 5 = 2 degrees, so ten frames give 20. Any contribution from the
    // joystick axis would show up as extra degrees.
    EXPECT_NEAR(Heading(), 10 * 8.0f / 20.0f * 5.0f, 1e-3f);
    Axis("Horizontal1", std::nullopt, "controls");
    Axis("Vertical1", 4.0f, "controls");  // up: the camera tilts, the body does not
    Frames(10);
    EXPECT_NEAR(Heading(), 20.0f, 1e-3f);
    // Tilting uses the smaller vertical sensitivity: 4 / 20 * 5 * 0.6 = 0.6 degrees a frame, 6 in
    // all.
    EXPECT_NEAR(Elevation(), 10 * 4.0f / 20.0f * 5.0f * 0.6f, 1e-3f);
    EXPECT_NEAR(Body().Forward().y, 0.0f, 1e-6f);
}

TEST_F(FirstPersonControllerTest, TheLookJoystickTurnsByItsValueTimesTheSensitivity) {
    Prefs().SetFloat("Sensitivity", 5.0f);
    Prefs().SetInt("ContrType", 1);
    Load(PlayerScene());
    // The control type is static and the fixture resets it to 0, so a 1 here shows that loading
    // took it from the stored preference.
    ASSERT_EQ(ControlTypeScript::controlType, 1);
    Axis("Horizontal1", 0.4f);
    Axis("Horizontal1", 8.0f, "controls");  // the touch area: not read with joystick control
    Frames(10);
    // Unlike a swipe, the stick's value is not divided by 20: 0.4 * 5 = 2 degrees a frame.
    EXPECT_NEAR(Heading(), 10 * 0.4f * 5.0f, 1e-3f);
    Axis("Vertical1", -0.5f);  // down
    Frames(4);
    EXPECT_NEAR(Elevation(), -4 * 0.5f * 5.0f * 0.6f, 1e-3f);
}

TEST_F(FirstPersonControllerTest, LookingUpOrDownStopsAt80Degrees) {
    Prefs().SetFloat("Sensitivity", 40.0f);
    Prefs().SetInt("ContrType", 1);
    Load(PlayerScene());
    Axis("Vertical1", 1.0f);
    // At 40 * 0.6 = 24 degrees a frame the limit is reached in the fourth frame; the remaining
    // frames keep pushing against it.
    Frames(30);
    EXPECT_NEAR(Elevation(), 80.0f, 1e-3f);
    Axis("Vertical1", -1.0f);
    Frames(30);
    EXPECT_NEAR(Elevation(), -80.0f, 1e-3f);
    Axis("Vertical1", 0.25f);
    Frames(1);
    // One frame moves the view 6 degrees, to -74. Had the blocked movement been added up behind
    // the limit, the view would still be stuck at -80.
    EXPECT_NEAR(Elevation(), -80.0f + 0.25f * 24.0f, 1e-3f);  // answers at once, no smoothing
}

// ---- sound ----

TEST_F(FirstPersonControllerTest, TheMusicPlaysAndTheChaseSwitchesToTheCatchClip) {
    Load(PlayerScene());
    AudioSource* music = Get<AudioSource>("Player/Music");
    EXPECT_TRUE(music->IsPlaying());
    // Without WithMusic the fixture gives SoundContr the short clips "pick" for music and "throw"
    // for the catch, which is why those names are expected.
    EXPECT_EQ(music->clip.name, "pick");
    player->isChased = true;
    Frames(1);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->clip.name, "throw");
    player->isChased = false;
    Frames(1);
    EXPECT_EQ(music->clip.name, "pick");
}

}  // namespace
}  // namespace hh::test
