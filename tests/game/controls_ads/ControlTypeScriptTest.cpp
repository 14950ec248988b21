// Choosing the control type in a level: the buttons, their signs, the class-
// wide control type, and which set of on-screen controls shows after the
// two 1.1-second steps of game time.
#include "game/controls_ads/ControlTypeScript.h"

#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/FlowFixture.h"

namespace hh::test {
namespace {

// The two buttons side by side at the top; each has a label and a sign.
std::string LevelScene(bool swipeInteractable = true, bool joystickInteractable = true) {
    return std::string(R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"},
     {"type": "ControlTypeScript", "joystickButton": "Canvas/Joystick", "swipeButton": "Canvas/Swipe",
      "swipeControls": "Canvas/SwipeControls", "joystickControls": "Canvas/JoystickControls"}],
   "children": [
    {"name": "Swipe", "components": [
       {"type": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [0, 0],
        "sizeDelta": [300, 150]},
       {"type": "Image"}, {"type": "Button", "interactable": )") +
           (swipeInteractable ? "true" : "false") + R"(}],
     "children": [{"name": "Label"}, {"name": "Sign", "active": false}]},
    {"name": "Joystick", "components": [
       {"type": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [400, 0],
        "sizeDelta": [300, 150]},
       {"type": "Image"}, {"type": "Button", "interactable": )" +
           (joystickInteractable ? "true" : "false") + R"(}],
     "children": [{"name": "Label"}, {"name": "Sign", "active": true}]},
    {"name": "SwipeControls"},
    {"name": "JoystickControls"}]}]})";
}

class ControlTypeScriptTest : public FlowFixture {
protected:
    ControlTypeScript* Script() { return Get<ControlTypeScript>("Canvas"); }
    bool Interactable(const std::string& button) { return Get<Button>("Canvas/" + button)->interactable; }
    bool Signed(const std::string& button) { return Shown("Canvas/" + button + "/Sign"); }
    void Tap(const std::string& button) {
        UiSystem* ui = UiSystem::Of(*te);
        ui->UpdateLayout();
        Vec2 c = Get<Button>("Canvas/" + button)->ScreenRect().Center();
        ui->PointerDown(7, c);
        ui->PointerUp(7, c);
    }
    // What a player sees: which buttons can be pressed, which is signed, which controls show.
    void ExpectChosen(int type) {
        EXPECT_EQ(Interactable("Swipe"), type != 0);
        EXPECT_EQ(Interactable("Joystick"), type != 1);
        EXPECT_EQ(Signed("Swipe"), type == 0);
        EXPECT_EQ(Signed("Joystick"), type == 1);
        EXPECT_EQ(ControlTypeScript::controlType, type);
    }
    void ExpectControls(bool swipe, bool joystick) {
        EXPECT_EQ(Shown("Canvas/SwipeControls"), swipe);
        EXPECT_EQ(Shown("Canvas/JoystickControls"), joystick);
    }
};

TEST_F(ControlTypeScriptTest, AFreshInstallationGivesSwipeControlAfter2Point2Seconds) {
    ControlTypeScript::controlType = 1;  // left over from an earlier level
    Load("1", LevelScene());
    te.Frames(1);
    ExpectChosen(0);
    ExpectControls(true, true);  // as the scene has them
    te.Run(1.0);
    ExpectControls(true, true);
    te.Run(0.2);
    ExpectControls(false, false);
    te.Run(1.0);
    ExpectControls(false, false);
    te.Run(0.1);  // the second step counts from the frame the first one ended in
    ExpectControls(true, false);
    EXPECT_FALSE(Prefs().TypeOf("ContrType").has_value()) << "only a choice writes the key";
}

TEST_F(ControlTypeScriptTest, TheStoredJoystickChoiceShowsTheJoystick) {
    Prefs().SetInt("ContrType", 1);
    Load("1", LevelScene());
    te.Frames(1);
    ExpectChosen(1);
    te.Run(2.3);
    ExpectControls(false, true);
}

TEST_F(ControlTypeScriptTest, TappingTheButtonsChoosesAndStores) {
    Load("1", LevelScene());
    te.Run(3.0);
    Tap("Joystick");
    EXPECT_EQ(Prefs().GetInt("ContrType"), 1);
    ExpectChosen(1);
    te.Run(2.3);
    ExpectControls(false, true);
    Tap("Swipe");
    EXPECT_EQ(Prefs().GetInt("ContrType"), 0);
    ExpectChosen(0);
    te.Run(2.3);
    ExpectControls(true, false);
}

TEST_F(ControlTypeScriptTest, TwoChoicesWithin2Point2SecondsEndWithTheLastOne) {
    Load("1", LevelScene());
    te.Run(3.0);
    Script()->ChooseJoystContr();
    te.Run(0.5);
    Script()->ChooseSwContr();
    // The first switch ends 2.2 s after it began, reading the key as it is then.
    te.Run(1.8);
    ExpectControls(true, false);
    te.Run(1.0);
    ExpectControls(true, false);
    ExpectChosen(0);
}

TEST_F(ControlTypeScriptTest, AnUnknownTypeSignsNothingAndHidesBothSets) {
    ControlTypeScript::controlType = 1;
    Prefs().SetInt("ContrType", 2);
    Load("1", LevelScene(false, true));
    te.Frames(1);
    EXPECT_FALSE(Signed("Swipe"));
    EXPECT_FALSE(Signed("Joystick"));
    EXPECT_FALSE(Interactable("Swipe"));  // as the scene has them
    EXPECT_TRUE(Interactable("Joystick"));
    EXPECT_EQ(ControlTypeScript::controlType, 1);
    te.Run(1.2);
    ExpectControls(false, false);
    te.Run(5.0);
    ExpectControls(false, false);
    EXPECT_EQ(Script()->CurrentControlType(), 1);
}

TEST_F(ControlTypeScriptTest, TheSwitchWaitsWhileTheGameIsPaused) {
    Load("1", LevelScene());
    te.Run(3.0);
    te->SetTimeScale(0.0);
    Script()->ChooseJoystContr();
    te.Run(5.0);
    ExpectControls(true, false);
    te->SetTimeScale(1.0);
    te.Run(1.2);
    ExpectControls(false, false);
    te.Run(1.1);
    ExpectControls(false, true);
}

TEST_F(ControlTypeScriptTest, TheControlTypeOutlivesTheLevel) {
    Load("1", LevelScene());
    te.Frames(1);
    Script()->ChooseJoystContr();
    Load("2", R"({"objects": []})");
    te.Frames(1);
    EXPECT_EQ(ControlTypeScript::controlType, 1);
}

}  // namespace
}  // namespace hh::test
