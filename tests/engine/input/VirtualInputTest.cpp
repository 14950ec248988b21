// The virtual input manager's desktop bindings, sources and automation, and
// the on-screen controls manager kept apart from it.
#include "engine/input/VirtualInput.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

// Checks how named axes and buttons get their values from keys, mouse, gamepad, registered sources
// and automation. Device events are queued on the Input system and take effect in the next Frame,
// while sources and automation are set directly on a manager and change its values without a
// frame. Button edges still wait for the next frame. The virtual manager limits its axes to -1..1,
// whereas the one for on-screen controls passes raw values through.
class VirtualInputTest : public ::testing::Test {
protected:
    VirtualInputTest() { input = te->AddSystem(std::make_unique<Input>()); }
    void Frame() { te.Frames(1); }
    VirtualInput& V() { return input->Virtual(); }
    test::TestEngine te;
    Input* input = nullptr;
};

TEST_F(VirtualInputTest, KeysAndSticksDriveTheMovementAxes) {
    struct Case {
        const char* what;
        std::vector<InputEvent> events;
        float horizontal, vertical;
    };
    // Opposite keys add up to 0. The stick reading of 0.6 becomes 0.5 once a dead zone of 0.2 is
    // taken off and the rest rescaled. In the last case the key's full -1 outweighs the stick's
    // smaller push, and the two are not added.
    const std::vector<Case> cases = {
        {"w", {InputEvent::KeyPressed(Key::W)}, 0, 1},
        {"a and d cancel", {InputEvent::KeyPressed(Key::A), InputEvent::KeyPressed(Key::D)}, 0, 0},
        {"arrows", {InputEvent::KeyPressed(Key::Left), InputEvent::KeyPressed(Key::Down)}, -1, -1},
        {"left stick",
         {InputEvent::PadAxis(0, GamepadAxis::LeftX, 0.6f), InputEvent::PadAxis(0, GamepadAxis::LeftY, 0.0f)},
         0.5f,
         0},
        {"the stronger of key and stick",
         {InputEvent::KeyPressed(Key::S), InputEvent::PadAxis(0, GamepadAxis::LeftY, 0.6f)},
         0,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left behind: losing focus lets go of the keys and
        // unplugging zeroes the sticks. Both must be queued ahead of the case's own events, which
        // are applied in the same frame. Without them the W of the first case would still be held
        // in the second.
        input->Queue(InputEvent::FocusLost());
        input->Queue(InputEvent::PadConnected(0, false));
        for (const InputEvent& e : c.events) input->Queue(e);
        Frame();
        EXPECT_NEAR(V().GetAxis("Horizontal"), c.horizontal, 1e-6);
        EXPECT_NEAR(V().GetAxis("Vertical"), c.vertical, 1e-6);
    }
}

TEST_F(VirtualInputTest, JumpAndRunFollowTheirKeysAndPadButtons) {
    input->Queue(InputEvent::KeyPressed(Key::Space));
    Frame();
    EXPECT_TRUE(V().GetButtonDown("Jump"));
    EXPECT_TRUE(V().GetButton("Jump"));
    Frame();
    EXPECT_FALSE(V().GetButtonDown("Jump"));
    EXPECT_TRUE(V().GetButton("Jump"));
    input->Queue(InputEvent::KeyReleased(Key::Space));
    Frame();
    EXPECT_TRUE(V().GetButtonUp("Jump"));
    // A tap within one frame is still a press.
    input->Queue(InputEvent::PadButton(0, GamepadButton::A, true));
    // Press and release reach the same frame, so the button must report both edges even though it
    // is not held at the end.
    input->Queue(InputEvent::PadButton(0, GamepadButton::A, false));
    Frame();
    EXPECT_TRUE(V().GetButtonDown("Jump"));
    EXPECT_TRUE(V().GetButtonUp("Jump"));
    input->Queue(InputEvent::KeyPressed(Key::LeftShift));
    Frame();
    EXPECT_TRUE(V().GetButton("Run"));
    input->Queue(InputEvent::KeyReleased(Key::LeftShift));
    // Shift lets go and the shoulder button takes over within one frame. A button is held while at
    // least one of its bindings is, so Run goes on without an up edge.
    input->Queue(InputEvent::PadButton(0, GamepadButton::LeftShoulder, true));
    Frame();
    EXPECT_TRUE(V().GetButton("Run"));
    EXPECT_FALSE(V().GetButtonUp("Run"));  // still held by the pad
}

TEST_F(VirtualInputTest, TheMouseLooksWhileTheRightButtonIsHeld) {
    input->Queue(InputEvent::MouseMoved(Vec2(500, 500)));
    Frame();
    input->Queue(InputEvent::MouseMoved(Vec2(510, 500)));
    Frame();
    // The mouse did move 10 pixels, but without the right button it does not turn the view.
    EXPECT_FLOAT_EQ(V().GetAxis("Horizontal1"), 0.0f);
    input->Queue(InputEvent::MousePressed(MouseButton::Right, Vec2(510, 500)));
    input->Queue(InputEvent::MouseMoved(Vec2(520, 496)));
    Frame();
    // The pointer went from 510 to 520, and the press queued just before makes that motion count.
    // This holds only while kMouseLookPerPixel is at most 0.1, since beyond that ten pixels would
    // already hit the axis limit of 1.
    EXPECT_FLOAT_EQ(V().GetAxis("Horizontal1"), 10 * VirtualInput::kMouseLookPerPixel);
    EXPECT_FLOAT_EQ(V().GetAxis("Vertical1"), 4 * VirtualInput::kMouseLookPerPixel);  // up is positive
    input->Queue(InputEvent::MouseMoved(Vec2(1000, 496)));
    Frame();
    // 480 pixels in one frame go past the limit and are cut to 1.
    EXPECT_FLOAT_EQ(V().GetAxis("Horizontal1"), 1.0f);
    Frame();
    EXPECT_FLOAT_EQ(V().GetAxis("Horizontal1"), 0.0f);  // no motion this frame
    // The right stick feeds the same axis, and with the mouse at rest its full push to the left
    // comes through unchanged.
    input->Queue(InputEvent::PadAxis(0, GamepadAxis::RightX, -1.0f));
    Frame();
    EXPECT_FLOAT_EQ(V().GetAxis("Horizontal1"), -1.0f);
}

TEST_F(VirtualInputTest, SourcesGiveTheStrongestValueAndLeaveAtOnce) {
    AxisSource a, b;
    V().AddAxisSource("Horizontal", a);
    V().AddAxisSource("Horizontal", b);
    V().SetAxisValue(a, 0.3f);
    V().SetAxisValue(b, -0.7f);
    // Strongest means the largest magnitude with its sign kept, so -0.7 beats 0.3. A sum would
    // read -0.4 and a plain maximum 0.3.
    EXPECT_FLOAT_EQ(V().GetAxis("Horizontal"), -0.7f);
    // No frame runs in this test: once a source is removed, the very next read falls back to those
    // that remain.
    V().RemoveAxisSource(b);
    EXPECT_FLOAT_EQ(V().GetAxis("Horizontal"), 0.3f);
    V().SetAxisValue(a, 4.0f);
    EXPECT_FLOAT_EQ(V().GetAxis("Horizontal"), 1.0f);  // the virtual manager reads −1..1
    V().RemoveAxisSource(a);
    EXPECT_FLOAT_EQ(V().GetAxis("Horizontal"), 0.0f);
    // Names nobody has registered read as 0 and not pressed, so callers need not check for them
    // first.
    EXPECT_FLOAT_EQ(V().GetAxis("Unknown"), 0.0f);
    EXPECT_FALSE(V().GetButton("Unknown"));
}

TEST_F(VirtualInputTest, AnAutomatedAxisHoldsUntilChanged) {
    V().SetAutomationAxis("Vertical", 1.0f);
    // An automated value is a state and not a movement, so unlike mouse motion it does not fall
    // back to 0 after a frame.
    te.Frames(10);
    EXPECT_FLOAT_EQ(V().GetAxis("Vertical"), 1.0f);
    V().SetAutomationAxis("Vertical", -0.25f);
    Frame();
    EXPECT_FLOAT_EQ(V().GetAxis("Vertical"), -0.25f);
    V().ClearAutomationAxis("Vertical");
    // Clearing takes effect without waiting for a frame, and with no key or stick in use the axis
    // returns to 0.
    EXPECT_FLOAT_EQ(V().GetAxis("Vertical"), 0.0f);
}

TEST_F(VirtualInputTest, AButtonPressedBetweenFramesIsPressedInTheNextFrame) {
    Frame();
    V().SetAutomationButton("Jump", true);
    // The held state changes at once, but the down edge belongs to a whole frame and waits for the
    // next one. Code that polls once a frame then sees each press exactly once.
    EXPECT_TRUE(V().GetButton("Jump"));
    EXPECT_FALSE(V().GetButtonDown("Jump"));  // not yet: this frame is over
    Frame();
    EXPECT_TRUE(V().GetButtonDown("Jump"));
    Frame();
    EXPECT_FALSE(V().GetButtonDown("Jump"));
    EXPECT_TRUE(V().GetButton("Jump"));
    V().SetAutomationButton("Jump", false);
    Frame();
    EXPECT_TRUE(V().GetButtonUp("Jump"));
    // Down and up between two frames: a tap seen in the next frame.
    V().SetAutomationButton("Jump", true);
    V().SetAutomationButton("Jump", false);
    Frame();
    EXPECT_TRUE(V().GetButtonDown("Jump"));
    EXPECT_TRUE(V().GetButtonUp("Jump"));
    // Both edges of the tap were reported, yet the button ends the frame up, since the last call
    // released it.
    EXPECT_FALSE(V().GetButton("Jump"));
}

TEST_F(VirtualInputTest, TheTwoManagersAreKeptApart) {
    input->Controls().SetAutomationAxis("Horizontal1", 12.0f);
    EXPECT_FLOAT_EQ(input->Controls().GetAxis("Horizontal1"), 12.0f);  // raw deltas are not limited
    EXPECT_FLOAT_EQ(V().GetAxis("Horizontal1"), 0.0f);
    V().SetAutomationAxis("Horizontal1", 0.5f);
    EXPECT_FLOAT_EQ(input->Controls().GetAxis("Horizontal1"), 12.0f);
    // Addresses are compared and not values, so Manager must hand out the very objects that
    // Controls() and Virtual() return and not copies. The cast brings both sides to the shared
    // base type.
    EXPECT_EQ(&input->Manager(AxisManager::Controls), &input->Controls());
    EXPECT_EQ(&input->Manager(AxisManager::Virtual), static_cast<VirtualAxisSet*>(&V()));
}

TEST_F(VirtualInputTest, BindingsCanBeReplaced) {
    // Removes the default bindings first; otherwise D and Space would go on working beside the new
    // keys.
    V().ClearBindings();
    V().BindAxisKeys("Horizontal", Key::J, Key::L);
    V().BindButtonKey("Jump", Key::Return);
    input->Queue(InputEvent::KeyPressed(Key::D));
    input->Queue(InputEvent::KeyPressed(Key::L));
    input->Queue(InputEvent::KeyPressed(Key::Space));
    Frame();
    // L is the second key given and pushes the axis to +1. D is held as well, so this reading
    // alone cannot tell which of the two is bound; releasing L while D stays down settles it.
    EXPECT_FLOAT_EQ(V().GetAxis("Horizontal"), 1.0f);
    // Space is down, but Jump now listens to Return.
    EXPECT_FALSE(V().GetButton("Jump"));
    input->Queue(InputEvent::KeyReleased(Key::L));
    Frame();
    EXPECT_FLOAT_EQ(V().GetAxis("Horizontal"), 0.0f);  // d is no longer bound
}

}  // namespace
}  // namespace hh
