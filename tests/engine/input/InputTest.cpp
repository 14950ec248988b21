// Raw devices: what went down, is held and went up in each frame.
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include "support/TestEngine.h"

namespace hh {
namespace {

// Feeds device events to an Input system inside a test engine and checks what each frame reports.
// Events wait in a queue until Frame runs the engine once, and are then applied in the order they
// were queued. Held states last until a release, while down, up, began and ended are edges that
// show for a single frame. Most tests therefore alternate between queueing, running a frame and
// asking.
class InputTest : public ::testing::Test {
protected:
    // The engine takes ownership of the system and hands back a plain pointer, which the tests may
    // use for as long as te lives.
    InputTest() { input = te->AddSystem(std::make_unique<Input>()); }
    void Frame() { te.Frames(1); }
    test::TestEngine te;
    Input* input = nullptr;
};

TEST_F(InputTest, KeysGoDownAreHeldAndGoUpByName) {
    input->Queue(InputEvent::KeyPressed(Key::LeftShift));
    Frame();
    EXPECT_TRUE(input->GetKeyDown("left shift"));
    EXPECT_TRUE(input->GetKey("left shift"));
    EXPECT_TRUE(input->AnyKeyDown());
    Frame();
    EXPECT_FALSE(input->GetKeyDown("left shift"));
    EXPECT_TRUE(input->GetKey(Key::LeftShift));
    input->Queue(InputEvent::KeyPressed(Key::LeftShift));  // a repeat of a held key
    Frame();
    EXPECT_FALSE(input->GetKeyDown(Key::LeftShift));
    input->Queue(InputEvent::KeyReleased(Key::LeftShift));
    Frame();
    EXPECT_TRUE(input->GetKeyUp("left shift"));
    EXPECT_FALSE(input->GetKey("left shift"));
    Frame();
    // The up edge has lasted its one frame and is gone, although no further event came in.
    EXPECT_FALSE(input->GetKeyUp("left shift"));
    // An unknown name reads as not held, just like a key at rest.
    EXPECT_FALSE(input->GetKey("no such key"));
}

// The key is up both before and after this frame, so comparing held states between frames would
// miss the tap. The edges have to come from the events themselves.
TEST_F(InputTest, AKeyTappedWithinOneFrameIsDownAndUpInThatFrame) {
    input->Queue(InputEvent::KeyPressed(Key::Space));
    input->Queue(InputEvent::KeyReleased(Key::Space));
    Frame();
    EXPECT_TRUE(input->GetKeyDown("space"));
    EXPECT_TRUE(input->GetKeyUp("space"));
    EXPECT_FALSE(input->GetKey("space"));
}

TEST_F(InputTest, KeyNamesRoundTrip) {
    const std::pair<const char*, Key> names[] = {
        {"escape", Key::Escape},
        {"space", Key::Space},
        {"w", Key::W},
        {"W", Key::W},
        {"left shift", Key::LeftShift},
        {"up", Key::Up},
        {"f12", Key::F12},
        {"7", Key::Digit7},
        {"[0]", Key::Keypad0},
        {"page down", Key::PageDown},
    };
    for (auto [name, key] : names) EXPECT_EQ(KeyFromName(name), key) << name;
    // Feeding each key's name back in must return the same key, so two keys sharing a name would
    // fail for one of them. The count starts at 1, leaving out the value 0.
    for (int k = 1; k < kKeyCount; ++k)
        EXPECT_EQ(KeyFromName(KeyName(static_cast<Key>(k))), static_cast<Key>(k));
    EXPECT_EQ(KeyFromName(""), Key::None);
    EXPECT_EQ(KeyFromName("hyper"), Key::None);
}

TEST_F(InputTest, TheMouseMovesAndStandsInForFingerZero) {
    input->Queue(InputEvent::MouseMoved(Vec2(100, 100)));
    // This frame only gives the mouse a known position. The next one then measures from (100, 100)
    // to (110, 95), a delta of (10, -5).
    Frame();
    input->Queue(InputEvent::MouseMoved(Vec2(110, 95)));
    Frame();
    EXPECT_EQ(input->MouseDelta(), Vec2(10, -5));
    // Moving the mouse without a button is no touch; the finger exists only from the press on.
    EXPECT_EQ(input->TouchCount(), 0);
    input->Queue(InputEvent::MousePressed(MouseButton::Left, Vec2(110, 95)));
    Frame();
    ASSERT_EQ(input->TouchCount(), 1);
    EXPECT_EQ(input->GetTouch(0).id, 0);
    EXPECT_TRUE(input->GetTouch(0).began);
    EXPECT_TRUE(input->GetMouseButtonDown(MouseButton::Left));
    input->Queue(InputEvent::MouseMoved(Vec2(130, 95)));
    Frame();
    EXPECT_TRUE(input->GetTouch(0).moved);
    EXPECT_EQ(input->GetTouch(0).delta, Vec2(20, 0));
    input->Queue(InputEvent::MouseReleased(MouseButton::Left, Vec2(130, 95)));
    Frame();
    // A lifted finger stays in the list for one more frame, marked ended, so that readers can see
    // the lift before it disappears.
    EXPECT_TRUE(input->GetTouch(0).ended);
    Frame();
    EXPECT_EQ(input->TouchCount(), 0);
    Frame();
    EXPECT_EQ(input->MouseDelta(), Vec2(0, 0));

    // With the switch off, the press still counts as a mouse button but no longer makes a finger.
    input->mouseAsTouch = false;
    input->Queue(InputEvent::MousePressed(MouseButton::Left, Vec2(1, 1)));
    Frame();
    EXPECT_EQ(input->TouchCount(), 0);
    EXPECT_TRUE(input->GetMouseButton(MouseButton::Left));
}

TEST_F(InputTest, SeveralFingersAtOnceEachWithItsOwnMovement) {
    input->Queue(InputEvent::TouchDown(1, Vec2(100, 600)));
    input->Queue(InputEvent::TouchDown(2, Vec2(1000, 300)));
    Frame();
    ASSERT_EQ(input->TouchCount(), 2);
    input->Queue(InputEvent::TouchMove(1, Vec2(120, 580)));
    input->Queue(InputEvent::TouchMove(2, Vec2(1003, 300)));
    input->Queue(InputEvent::TouchMove(2, Vec2(1006, 301)));  // two moves in one frame add up
    Frame();
    // Looked up by id, because a finger's index can change as others come and go.
    const Touch* a = input->FindTouch(1);
    const Touch* b = input->FindTouch(2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->delta, Vec2(20, -20));
    // The two moves give (3, 0) and (3, 1), together (6, 1). Keeping only the last move would lose
    // half of the swipe.
    EXPECT_EQ(b->delta, Vec2(6, 1));
    // The start position stays where the finger landed, however far it moves.
    EXPECT_EQ(b->startPosition, Vec2(1000, 300));
    EXPECT_FALSE(a->began);
    input->Queue(InputEvent::TouchUp(1, Vec2(120, 580)));
    Frame();
    EXPECT_TRUE(input->FindTouch(1)->ended);
    EXPECT_FALSE(input->FindTouch(2)->moved);
    Frame();
    EXPECT_EQ(input->FindTouch(1), nullptr);
    EXPECT_EQ(input->TouchCount(), 1);
}

TEST_F(InputTest, AFingerLiftedAndPutDownWithinOneFrameIsALiftThenAPress) {
    input->Queue(InputEvent::TouchDown(4, Vec2(10, 10)));
    Frame();
    input->Queue(InputEvent::TouchUp(4, Vec2(10, 10)));
    input->Queue(InputEvent::TouchDown(4, Vec2(50, 60)));
    input->Queue(InputEvent::TouchMove(4, Vec2(55, 60)));
    Frame();
    // One id now has two records, the ended touch first and the new one after it. Merging them
    // would hide the lift and make the jump from (10, 10) to (50, 60) look like a drag.
    ASSERT_EQ(input->TouchCount(), 2);
    EXPECT_TRUE(input->GetTouch(0).ended);
    EXPECT_EQ(input->GetTouch(0).position, Vec2(10, 10));
    EXPECT_TRUE(input->GetTouch(1).began);
    EXPECT_EQ(input->GetTouch(1).startPosition, Vec2(50, 60));
    // With two records under one id, the lookup must give the live finger and not the one just
    // lifted.
    EXPECT_EQ(input->FindTouch(4), &input->GetTouch(1));
    EXPECT_EQ(input->FindTouch(4)->position, Vec2(55, 60));
    Frame();
    EXPECT_EQ(input->TouchCount(), 1);
}

TEST_F(InputTest, FingersPastTheLimitAreIgnored) {
    // Three more fingers than fit are queued; the surplus is dropped and the list stays at its
    // limit.
    for (int i = 0; i < Input::kMaxTouches + 3; ++i) input->Queue(InputEvent::TouchDown(100 + i, Vec2(i, i)));
    Frame();
    EXPECT_EQ(input->TouchCount(), Input::kMaxTouches);
}

TEST_F(InputTest, GamepadSticksHaveARadialDeadZoneAndButtonsHaveEdges) {
    EXPECT_FALSE(input->GamepadConnected(0));
    input->Queue(InputEvent::PadConnected(0, true));
    input->Queue(InputEvent::PadAxis(0, GamepadAxis::LeftX, 0.15f));
    input->Queue(InputEvent::PadAxis(0, GamepadAxis::LeftY, 0.1f));
    input->Queue(InputEvent::PadButton(0, GamepadButton::A, true));
    Frame();
    EXPECT_TRUE(input->GamepadConnected(0));
    // The dead zone looks at the length of the whole stick vector, here about 0.18, and not at
    // each axis alone.
    EXPECT_FLOAT_EQ(input->GamepadAxisValue(GamepadAxis::LeftX, 0, 0.2f), 0.0f);  // |(0.15, 0.1)| < 0.2
    EXPECT_FLOAT_EQ(input->GamepadAxisValue(GamepadAxis::LeftX, 0, 0.0f), 0.15f);
    EXPECT_TRUE(input->GetGamepadButtonDown(GamepadButton::A));
    input->Queue(InputEvent::PadAxis(0, GamepadAxis::LeftX, 1.0f));
    // Axis values persist until changed, so the 0.1 left from before would still count towards the
    // stick's length.
    input->Queue(InputEvent::PadAxis(0, GamepadAxis::LeftY, 0.0f));
    input->Queue(InputEvent::PadButton(0, GamepadButton::A, false));
    Frame();
    EXPECT_FLOAT_EQ(input->GamepadAxisValue(GamepadAxis::LeftX, 0, 0.2f), 1.0f);  // full push still reads 1
    EXPECT_TRUE(input->GetGamepadButtonUp(GamepadButton::A));
    input->Queue(InputEvent::PadAxis(0, GamepadAxis::LeftX, 0.6f));
    Frame();
    // What lies beyond the dead zone is stretched back to the full range: (0.6 - 0.2) / (1 - 0.2)
    // = 0.5. Without this the value would jump from 0 to 0.2 at the edge of the zone.
    EXPECT_NEAR(input->GamepadAxisValue(GamepadAxis::LeftX, 0, 0.2f), 0.5f, 1e-6);
    input->Queue(InputEvent::PadConnected(0, false));
    Frame();
    // The last reported value was 0.6, and unplugging the pad must clear it or the stick would
    // seem stuck.
    EXPECT_FLOAT_EQ(input->GamepadAxisValue(GamepadAxis::LeftX), 0.0f);
}

TEST_F(InputTest, LosingFocusLetsGoOfEverything) {
    input->Queue(InputEvent::KeyPressed(Key::W));
    input->Queue(InputEvent::TouchDown(3, Vec2(5, 5)));
    input->Queue(InputEvent::PadButton(1, GamepadButton::B, true));
    Frame();
    // Releases that happen while another window has the focus may never arrive. Everything held is
    // let go here with the usual up and ended edges, so code waiting for a release still gets one.
    input->Queue(InputEvent::FocusLost());
    Frame();
    EXPECT_FALSE(input->GetKey(Key::W));
    EXPECT_TRUE(input->GetKeyUp(Key::W));
    EXPECT_TRUE(input->FindTouch(3)->ended);
    EXPECT_FALSE(input->GetGamepadButton(GamepadButton::B, 1));
}

}  // namespace
}  // namespace hh
