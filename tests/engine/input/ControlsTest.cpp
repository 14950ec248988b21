// On-screen controls: joysticks, the look area and touch buttons, fed by
// several fingers at once, and control sets shown and hidden.
#include <cmath>

#include "engine/input/Joystick.h"
#include "engine/input/TouchArea.h"
#include "engine/input/TouchButton.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiFixture.h"

namespace hh::test {
namespace {

// On the 1280×720 screen: both movement sticks cover x 40..240, y 480..680
// (centre 140, 580; full push 100 px); the look stick x 1040..1240, y 480..680;
// the look area the right half; the jump button x 1100..1220, y 60..180, over
// the look area.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "SwipeControls", "children": [
      {"name": "LookArea", "components": [{"type": "RectLayout", "anchorMin": [0.5, 0], "anchorMax": [1, 1],
                                           "sizeDelta": [0, 0]}, {"type": "TouchArea"}]},
      {"name": "Move", "components": [{"type": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1],
          "pivot": [0, 1], "anchoredPosition": [40, -40], "sizeDelta": [200, 200]},
          {"type": "Joystick", "knob": "./Knob"}],
       "children": [{"name": "Knob", "components": [{"type": "RectLayout", "sizeDelta": [80, 80]}, {"type": "Image"}]}]},
      {"name": "Jump", "components": [{"type": "RectLayout", "anchorMin": [1, 0], "anchorMax": [1, 0],
          "pivot": [1, 0], "anchoredPosition": [-60, 60], "sizeDelta": [120, 120]}, {"type": "TouchButton"}]}]},
    {"name": "JoystickControls", "active": false, "children": [
      {"name": "Move", "components": [{"type": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1],
          "pivot": [0, 1], "anchoredPosition": [40, -40], "sizeDelta": [200, 200]}, {"type": "Joystick"}]},
      {"name": "Look", "components": [{"type": "RectLayout", "anchorMin": [1, 1], "anchorMax": [1, 1],
          "pivot": [1, 1], "anchoredPosition": [-40, -40], "sizeDelta": [200, 200]},
          {"type": "Joystick", "horizontalAxis": "Horizontal1", "verticalAxis": "Vertical1"}]}]}]}]})";

const Vec2 kStick{140.0f, 580.0f};
const Vec2 kLookStick{1140.0f, 580.0f};
const Vec2 kJump{1160.0f, 120.0f};

class ControlsTest : public UiFixture {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(TryLoad(kScene, &err)) << err;
        Frame();
    }
    float Virtual(const char* axis) { return input->Virtual().GetAxis(axis); }
    float Controls(const char* axis) { return input->Controls().GetAxis(axis); }
};

TEST_F(ControlsTest, OneFingerOnTheStickAndOneOnTheLookAreaAtOnce) {
    Down(1, kStick);
    Down(2, Vec2(900, 300));
    Frame();
    EXPECT_FLOAT_EQ(Virtual("Horizontal"), 0.0f);
    Move(1, kStick + Vec2(100, 0));  // full push right
    Move(2, Vec2(906, 297));         // 6 px right, 3 px up
    Frame();
    EXPECT_FLOAT_EQ(Virtual("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(Virtual("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(Controls("Horizontal1"), 6.0f);
    EXPECT_FLOAT_EQ(Controls("Vertical1"), 3.0f);
    EXPECT_FLOAT_EQ(Virtual("Horizontal1"), 0.0f);  // the look area feeds the other manager
    EXPECT_FLOAT_EQ(Controls("Horizontal"), 0.0f);
    Frame();  // neither finger moves
    EXPECT_FLOAT_EQ(Controls("Horizontal1"), 0.0f);
    EXPECT_FLOAT_EQ(Virtual("Horizontal"), 1.0f);  // the stick stays pushed
    Move(1, Vec2(140, 280));                       // slides far off the stick, straight up
    Frame();
    EXPECT_NEAR(Virtual("Horizontal"), 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(Virtual("Vertical"), 1.0f);
    Up(1, Vec2(140, 280));
    Up(2, Vec2(906, 297));
    Frame();
    EXPECT_FLOAT_EQ(Virtual("Vertical"), 0.0f);
    EXPECT_EQ(Get<Joystick>("Canvas/SwipeControls/Move")->KnobOffset(), Vec2(0.0f));
}

TEST_F(ControlsTest, LookMovementIsInCanvasUnitsSoEveryScreenFeelsTheSame) {
    ui->SetScreenSize(1920, 1080);  // 1.5 pixels per canvas unit
    Frame();
    Down(2, Vec2(1500, 500));
    Frame();
    Move(2, Vec2(1503, 500));
    Frame();
    EXPECT_FLOAT_EQ(Controls("Horizontal1"), 2.0f);
    // The game divides by 20 and multiplies by its sensitivity of about 5: a
    // 1-unit-per-frame swipe turns about a quarter of a degree per frame.
    EXPECT_NEAR(Controls("Horizontal1") / 2.0f / 20.0f * 5.0f, 0.25f, 1e-6);
}

TEST_F(ControlsTest, TheDeadZoneSwallowsSmallPushesAndTheRestIsRescaled) {
    struct Case {
        float push;  // pixels right of the centre
        float reads;
    };
    const Case cases[] = {{5, 0.0f}, {10, 0.0f}, {55, 0.5f}, {100, 1.0f}, {300, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.push);
        Down(1, kStick);
        Frame();
        Move(1, kStick + Vec2(c.push, 0));
        Frame();
        EXPECT_NEAR(Virtual("Horizontal"), c.reads, 1e-5);
        Up(1, kStick);
        Frame();
    }
}

TEST_F(ControlsTest, TheKnobFollowsTheFingerWithinRangeAndReturnsOnRelease) {
    Down(1, kStick);
    Move(1, kStick + Vec2(30, -40));
    Frame();
    Frame();  // the knob is placed in the layout after the move
    Rect knob = Get<RectLayout>("Canvas/SwipeControls/Move/Knob")->ScreenRect();
    EXPECT_NEAR(knob.Center().x, 170.0f, 1e-4);
    EXPECT_NEAR(knob.Center().y, 540.0f, 1e-4);
    EXPECT_NEAR(Virtual("Vertical"), (0.5f - 0.1f) / 0.9f * 0.8f, 1e-5);  // 50 px out, 4/5 of it upwards
    Move(1, kStick + Vec2(0, 500));
    Frame();
    Frame();
    knob = Get<RectLayout>("Canvas/SwipeControls/Move/Knob")->ScreenRect();
    EXPECT_NEAR(knob.Center().y, 680.0f, 1e-4);  // held at the edge of the range
    Up(1, kStick + Vec2(0, 500));
    Frame();
    Frame();
    knob = Get<RectLayout>("Canvas/SwipeControls/Move/Knob")->ScreenRect();
    EXPECT_EQ(knob.Center(), kStick);
}

TEST_F(ControlsTest, HidingAControlSetStopsItsAxesAtOnceAndShowingItRegistersThemAgain) {
    Down(1, kStick);
    Move(1, kStick + Vec2(0, -100));
    Down(3, kJump);
    Frame();
    ASSERT_FLOAT_EQ(Virtual("Vertical"), 1.0f);
    ASSERT_TRUE(input->Virtual().GetButton("Jump"));
    Obj("Canvas/SwipeControls")->SetActive(false);
    EXPECT_FLOAT_EQ(Virtual("Vertical"), 0.0f);  // at once, with the finger still down
    EXPECT_FALSE(input->Virtual().GetButton("Jump"));
    Obj("Canvas/JoystickControls")->SetActive(true);
    Move(1, kStick + Vec2(0, -90));
    Frame();
    // The finger belonged to the hidden stick: the newly shown one waits for a press of its own.
    EXPECT_FLOAT_EQ(Virtual("Vertical"), 0.0f);
    Up(1, kStick);
    Up(3, kJump);
    Down(1, kStick);
    Down(2, kLookStick);
    Frame();
    Move(1, kStick + Vec2(-100, 0));
    Move(2, kLookStick + Vec2(0, -100));
    Frame();
    EXPECT_FLOAT_EQ(Virtual("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(Virtual("Vertical1"), 1.0f);  // the second stick feeds the look axes
    EXPECT_FLOAT_EQ(Controls("Vertical1"), 0.0f);
    Obj("Canvas/JoystickControls")->SetActive(false);
    EXPECT_FLOAT_EQ(Virtual("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(Virtual("Vertical1"), 0.0f);
}

TEST_F(ControlsTest, TheJumpButtonIsPressedHeldAndReleasedAndSitsOverTheLookArea) {
    Down(3, kJump);
    Frame();
    EXPECT_TRUE(input->Virtual().GetButtonDown("Jump"));
    Move(3, kJump + Vec2(4, 4));
    Frame();
    EXPECT_FALSE(input->Virtual().GetButtonDown("Jump"));
    EXPECT_TRUE(input->Virtual().GetButton("Jump"));
    EXPECT_FLOAT_EQ(Controls("Horizontal1"), 0.0f);  // the finger is the button's, not the look area's
    Up(3, kJump + Vec2(4, 4));
    Frame();
    EXPECT_TRUE(input->Virtual().GetButtonUp("Jump"));
    EXPECT_FALSE(input->Virtual().GetButton("Jump"));
    Frame();
    EXPECT_FALSE(input->Virtual().GetButtonUp("Jump"));
}

TEST_F(ControlsTest, AFloatingStickCentresWhereTheFingerLands) {
    auto* stick = Get<Joystick>("Canvas/SwipeControls/Move");
    stick->floating = true;
    Down(1, Vec2(200, 500));
    Frame();
    EXPECT_FLOAT_EQ(Virtual("Horizontal"), 0.0f);
    Move(1, Vec2(250, 500));
    Frame();
    EXPECT_NEAR(Virtual("Horizontal"), (0.5f - 0.1f) / 0.9f, 1e-5);
    Frame();
    Rect knob = Get<RectLayout>("Canvas/SwipeControls/Move/Knob")->ScreenRect();
    EXPECT_NEAR(knob.Center().x, 250.0f, 1e-4);
}

}  // namespace
}  // namespace hh::test
