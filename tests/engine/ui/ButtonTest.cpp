// Buttons under fingers: clicks, pointer down and up, listeners, and the
// widgets that hide, disable or cover them.
#include "engine/ui/Button.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

namespace hh::test {
namespace {

// On a 1280×720 screen at scale 1 the button covers x 540..740, y 310..410.
const char* kScene = R"({"objects": [
  {"name": "Logic", "components": [{"type": "Probe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [
      {"type": "RectLayout", "sizeDelta": [200, 100]},
      {"type": "Button",
       "onClick": [{"object": "Logic", "component": "Probe", "method": "Hit"}],
       "onPointerDown": [{"object": "Logic", "component": "Probe", "method": "Down"}],
       "onPointerUp": [{"object": "Logic", "component": "Probe", "method": "Up"}]}],
     "children": [
      {"name": "Sign", "components": [{"type": "RectLayout", "sizeDelta": [20, 20]}, {"type": "Image"}]}]}
  ]}]})";

// The centre of the screen, thus inside the button's 540..740 by 310..410, and a point well
// outside it on both axes.
const Vec2 kOn{640.0f, 360.0f};
const Vec2 kOff{100.0f, 100.0f};

// Loads kScene before the test body and keeps pointers to the two components under test. SetUp can
// be called again from a test: it loads the scene anew and fetches both pointers again, so
// pointers taken from the earlier scene must not be kept across the call.
class ButtonTest : public UiFixture {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(TryLoad(kScene, &err)) << err;
        button = Get<Button>("Canvas/Play");
        probe = Get<Probe>("Logic");
    }
    // Borrowed from the loaded scene, which owns the components; valid until the next load.
    Button* button = nullptr;
    Probe* probe = nullptr;
};

// One tap drives three scene bindings as well as the runtime listener, and exact counts catch a
// callback that fires twice as well as one that is missed.
TEST_F(ButtonTest, TapCallsTheSceneBindingAndARuntimeListenerOnce) {
    int runtime = 0;
    button->onClick.AddListener([&] { ++runtime; });
    Tap(kOn);
    EXPECT_EQ(probe->hits, 1);
    EXPECT_EQ(runtime, 1);
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->ups, 1);
}

// An event keeps two separate lists. ListenerCount() covers the ones added from code, 2 here
// although the scene binding exists too, while bindings holds those read from the scene. Clearing
// the first must leave the second working.
TEST_F(ButtonTest, RemoveAllListenersKeepsTheSceneBindings) {
    int runtime = 0;
    button->onClick.AddListener([&] { ++runtime; });
    // Steps of 1 and 10 make a failure readable: 1, 10 or 11 tells which listener survived.
    button->onClick.AddListener([&] { runtime += 10; });
    EXPECT_EQ(button->onClick.ListenerCount(), 2u);
    button->onClick.RemoveAllListeners();
    EXPECT_EQ(button->onClick.ListenerCount(), 0u);
    EXPECT_EQ(button->onClick.bindings.Count(), 1u);
    Tap(kOn);
    EXPECT_EQ(runtime, 0);
    EXPECT_EQ(probe->hits, 1);
}

// The sign is a 20×20 image with no handlers of its own, covering x 630..650, y 350..370, so the
// tap point falls inside it. The press has to be passed on to the parent button.
TEST_F(ButtonTest, ATapOnAChildSignClicksTheButton) {
    Tap(kOn);  // the sign sits at the centre, over the button
    EXPECT_EQ(probe->hits, 1);
}

TEST_F(ButtonTest, HiddenOrDisabledButtonsIgnoreTaps) {
    struct Case {
        const char* what;
        std::function<void()> apply;
    };
    // The lambdas use the fixture's button through this, so they read the pointer when apply()
    // runs and not when the table is built. That is why they still act on the right button after
    // SetUp() has loaded another scene.
    std::vector<Case> cases = {
        {"object hidden", [&] { Obj("Canvas/Play")->SetActive(false); }},
        {"parent hidden", [&] { Obj("Canvas")->SetActive(false); }},
        {"component disabled", [&] { button->SetEnabled(false); }},
        {"not interactable", [&] { button->interactable = false; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before apply(), which changes the scene just loaded. Without the reload, the
        // hidden object of the first case would keep the later cases at zero hits for the wrong
        // reason.
        SetUp();  // a fresh scene for each case
        c.apply();
        Tap(kOn);
        EXPECT_EQ(probe->hits, 0);
        // Not just the click is held back: the press never starts, so neither down nor up may be
        // reported.
        EXPECT_EQ(probe->downs, 0);
        EXPECT_EQ(probe->ups, 0);
    }
}

TEST_F(ButtonTest, APressThatLiftsOffTheButtonIsNoClick) {
    Down(1, kOn);
    Frame();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(button->State(), ButtonState::Pressed);
    // The finger leaves while still held. The press stays tied to the button, which is why the up
    // arrives below, but a click also needs the lift to happen over it.
    Move(1, kOff);
    Frame();
    Up(1, kOff);
    Frame();
    EXPECT_EQ(probe->hits, 0);
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->ups, 1);  // the lift is reported wherever it happens
    EXPECT_FALSE(button->IsPressed());
}

// A press belongs to what lay under the finger when it went down. Sliding onto the button later
// does not hand it over, so even the lift on top of it reports no up.
TEST_F(ButtonTest, APressThatStartsOffTheButtonIsNoClickEither) {
    Down(1, kOff);
    Frame();
    Move(1, kOn);
    Up(1, kOn);
    Frame();
    EXPECT_EQ(probe->hits, 0);
    EXPECT_EQ(probe->downs, 0);
    EXPECT_EQ(probe->ups, 0);
}

TEST_F(ButtonTest, HeldPressReportsDownThenUpFramesLater) {
    int downs = 0, ups = 0;
    button->onPointerDown.AddListener([&] { ++downs; });
    button->onPointerUp.AddListener([&] { ++ups; });
    Down(1, kOn);
    // The finger rests for five frames, and down must be raised once for the press, not once per
    // frame.
    te.Frames(5);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0);
    Up(1, kOn);
    Frame();
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(probe->hits, 1);
}

// Turning interactable off differs from hiding the button: the press that was reported down still
// gets its matching up, and just the click is dropped.
TEST_F(ButtonTest, LosingInteractableMidPressGivesTheLiftButNoClick) {
    Down(1, kOn);
    Frame();
    button->interactable = false;
    // Checked without a frame in between: the state follows the flag at once, and Disabled wins
    // over Pressed while the finger is still down.
    EXPECT_EQ(button->State(), ButtonState::Disabled);
    Up(1, kOn);
    Frame();
    EXPECT_EQ(probe->ups, 1);
    EXPECT_EQ(probe->hits, 0);
}

// Hiding ends the press for good. Showing the button again before the lift does not revive it, so
// the finger's release yields neither up nor click.
TEST_F(ButtonTest, HidingAButtonMidPressCancelsIt) {
    Down(1, kOn);
    Frame();
    Obj("Canvas/Play")->SetActive(false);
    // No frame has run since SetActive(false), so the cancel must happen in that call or be
    // visible straight away to IsPressed().
    EXPECT_FALSE(button->IsPressed());
    Obj("Canvas/Play")->SetActive(true);
    Up(1, kOn);
    Frame();
    EXPECT_EQ(probe->ups, 0);
    EXPECT_EQ(probe->hits, 0);
}

TEST_F(ButtonTest, AListenerMayRemoveAllListenersOrAddOneDuringTheClick) {
    int first = 0, second = 0, added = 0;
    // This listener removes itself while it is running and then goes on using its captures, so the
    // event has to keep the running callable alive until it returns. The list also changes under
    // the loop that is calling it.
    button->onClick.AddListener([&] {
        ++first;
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([&] { ++added; });
    });
    button->onClick.AddListener([&] { ++second; });
    Tap(kOn);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);  // removed before its turn
    EXPECT_EQ(added, 0);   // added during the click: runs from the next one
    EXPECT_EQ(button->onClick.ListenerCount(), 1u);
    // The second tap finds one runtime listener, the one added during the first. So first stays at
    // 1 and added becomes 1, while the scene binding, untouched by the removal, has counted both
    // taps.
    Tap(kOn);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(probe->hits, 2);
}

TEST_F(ButtonTest, AThrowingListenerDoesNotStopTheOthers) {
    int after = 0;
    // The exception has to be caught around the single listener: it may neither skip the next one
    // nor escape from Tap(), which would fail the test.
    button->onClick.AddListener([] { throw std::runtime_error("boom"); });
    button->onClick.AddListener([&] { ++after; });
    Tap(kOn);
    EXPECT_EQ(after, 1);
}

// The button belongs to finger 1 from its press to its lift. A full tap by finger 2 in between
// adds no down and no click, and it must not end the first press either, since finger 1 still gets
// its click at the end.
TEST_F(ButtonTest, SecondFingerOnAHeldButtonDoesNothing) {
    Down(1, kOn);
    Frame();
    Down(2, kOn);
    Up(2, kOn);
    Frame();
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->hits, 0);
    Up(1, kOn);
    Frame();
    EXPECT_EQ(probe->hits, 1);
}

TEST_F(ButtonTest, TheMouseIsFingerZero) {
    // Press and release are queued for the same frame. Events must be handled one by one in order;
    // looking just at the final button state would miss so short a click.
    input->Queue(InputEvent::MousePressed(MouseButton::Left, kOn));
    input->Queue(InputEvent::MouseReleased(MouseButton::Left, kOn));
    Frame();
    EXPECT_EQ(probe->hits, 1);
}

// What lies over a button decides whether a finger reaches it.
class ButtonCoverTest : public UiFixture {};

TEST_F(ButtonCoverTest, BackdropsBlockAndLabelsLetFingersThrough) {
    struct Case {
        const char* what;
        const char* cover;  // objects added after the button
        bool reaches;
    };
    // The cover has the tap point inside it in the cases without a RectLayout, because it then
    // fills the canvas. The last image is 50×50 in the top left corner, far from (640, 360).
    const Case cases[] = {
        {"a panel over it", R"({"name": "Cover", "components": [{"type": "Panel"}]})", false},
        {"a panel that lets fingers through",
         R"({"name": "Cover", "components": [{"type": "Panel", "raycastTarget": false}]})", true},
        {"a hidden panel", R"({"name": "Cover", "active": false, "components": [{"type": "Panel"}]})", true},
        {"a label over it", R"({"name": "Cover", "components": [{"type": "Text", "text": "hi"}]})", true},
        {"an image elsewhere",
         R"({"name": "Cover", "components": [{"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [0, 0],
             "pivot": [0, 0], "sizeDelta": [50, 50]}, {"type": "Image"}]})",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cover is spliced in as the last child of the canvas, after the button, so it is
        // drawn over it. The closing string ends the children, the canvas, the object list and the
        // scene.
        std::string scene = std::string(R"({"objects": [
          {"name": "Logic", "components": [{"type": "Probe"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Play", "components": [{"type": "RectLayout", "sizeDelta": [200, 100]},
              {"type": "Button", "onClick": [{"object": "Logic", "component": "Probe", "method": "Hit"}]}]},
            )") + c.cover + "]}]}";
        std::string err;
        ASSERT_TRUE(TryLoad(scene, &err)) << err;
        Tap(kOn);
        // The load in each round brings a new Probe that counts from zero, so the expected value
        // is never a running total.
        EXPECT_EQ(Get<Probe>("Logic")->hits, c.reaches ? 1 : 0);
    }
}

// Popup comes first in the scene, so by place alone the button's canvas would lie above it; order
// 5 must override that. The scene is loaded once, so the hits add up: 0, then 1, then 2.
TEST_F(ButtonCoverTest, ACanvasOfHigherSortOrderLiesOnTopWhateverItsPlace) {
    std::string err;
    ASSERT_TRUE(TryLoad(R"({"objects": [
      {"name": "Logic", "components": [{"type": "Probe"}]},
      {"name": "Popup", "components": [{"type": "Canvas", "sortOrder": 5}], "children": [
        {"name": "Backdrop", "components": [{"type": "Panel"}]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Play", "components": [{"type": "RectLayout", "sizeDelta": [200, 100]},
          {"type": "Button", "onClick": [{"object": "Logic", "component": "Probe", "method": "Hit"}]}]}]}]})",
                        &err))
        << err;
    Tap(kOn);
    EXPECT_EQ(Get<Probe>("Logic")->hits, 0);
    Get<Canvas>("Popup")->sortOrder = -1;
    Tap(kOn);
    EXPECT_EQ(Get<Probe>("Logic")->hits, 1);
    // Hidden first, then given order 5 again: an inactive canvas must not block, however high it
    // sorts.
    Obj("Popup")->SetActive(false);
    Get<Canvas>("Popup")->sortOrder = 5;
    Tap(kOn);
    EXPECT_EQ(Get<Probe>("Logic")->hits, 2);
}

TEST_F(ButtonCoverTest, ACanvasInsideAnotherIsARootOfItsOwn) {
    std::string err;
    ASSERT_TRUE(TryLoad(R"({"objects": [
      {"name": "Logic", "components": [{"type": "Probe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "sortOrder": 1}], "children": [
        {"name": "Frame", "components": [{"type": "RectLayout", "sizeDelta": [10, 10]}], "children": [
          {"name": "Popup", "components": [{"type": "Canvas", "sortOrder": 2}], "children": [
            {"name": "Backdrop", "components": [{"type": "Panel"}]}]}]},
        {"name": "Play", "components": [{"type": "RectLayout", "sizeDelta": [200, 100]},
          {"type": "Button", "onClick": [{"object": "Logic", "component": "Probe", "method": "Hit"}]}]}]}]})",
                        &err))
        << err;
    Frame();
    // The inner canvas covers the whole screen, not its 10×10 parent, and lies over the later button.
    EXPECT_EQ(Get<Panel>("Canvas/Frame/Popup/Backdrop")->ScreenRect(), (Rect{0, 0, 1280, 720}));
    Tap(kOn);
    EXPECT_EQ(Get<Probe>("Logic")->hits, 0);
    // 0 is below the outer canvas's 1, so the backdrop drops under the button although it still
    // spans the screen.
    Get<Canvas>("Canvas/Frame/Popup")->sortOrder = 0;
    Tap(kOn);
    EXPECT_EQ(Get<Probe>("Logic")->hits, 1);
}

// The 3 in args is stored with the binding and handed to SetLevel on the click, so several buttons
// can share one method.
TEST_F(ButtonCoverTest, LevelButtonsPassTheirConstantArgument) {
    std::string err;
    ASSERT_TRUE(TryLoad(R"({"objects": [
      {"name": "Logic", "components": [{"type": "Probe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Level3", "components": [{"type": "RectLayout", "sizeDelta": [200, 100]},
          {"type": "Button", "onClick": [{"object": "Logic", "component": "Probe", "method": "SetLevel", "args": [3]}]}]}]}]})",
                        &err))
        << err;
    Tap(kOn);
    EXPECT_EQ(Get<Probe>("Logic")->level, 3);
}

}  // namespace
}  // namespace hh::test
