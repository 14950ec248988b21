// The automation ops on widgets and virtual input, called as the protocol
// would call them.
#include "engine/ui/UiAutomation.h"

#include "engine/platform/AutomationOps.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFixture.h"

namespace hh::test {
namespace {

// Sends automation requests to a loaded scene and checks the replies against what the widgets and
// the virtual input did. Requests are JSON lines that Call hands to the registered handler,
// without a connection and without running a frame. Tap, press, release, slider and toggle reach
// the widgets before the reply, so the tests read Probe straight away; button edges and queued
// touches show up only once a frame runs. The scene has widgets that are usable, locked, hidden
// and covered.
const char* kScene = R"({"objects": [
  {"name": "Logic", "components": [{"type": "Probe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [{"type": "RectLayout", "anchoredPosition": [-300, 0], "sizeDelta": [200, 100]},
      {"type": "Button", "onClick": [{"object": "Logic", "component": "Probe", "method": "Hit"}],
       "onPointerDown": [{"object": "Logic", "component": "Probe", "method": "Down"}],
       "onPointerUp": [{"object": "Logic", "component": "Probe", "method": "Up"}]}]},
    {"name": "Locked", "components": [{"type": "RectLayout", "anchoredPosition": [0, -200], "sizeDelta": [200, 100]},
      {"type": "Button", "interactable": false}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Button"}]},
    {"name": "Under", "components": [{"type": "RectLayout", "anchoredPosition": [300, 0], "sizeDelta": [200, 100]},
      {"type": "Button"}]},
    {"name": "Cover", "components": [{"type": "RectLayout", "anchoredPosition": [300, 0], "sizeDelta": [300, 300]},
      {"type": "Panel"}]},
    {"name": "Volume", "components": [{"type": "RectLayout", "anchoredPosition": [0, 200], "sizeDelta": [400, 40]},
      {"type": "Slider", "onValueChanged": [{"object": "Logic", "component": "Probe", "method": "OnValue"}]}]},
    {"name": "Mute", "components": [{"type": "RectLayout", "anchoredPosition": [0, 300], "sizeDelta": [40, 40]},
      {"type": "Toggle", "onValueChanged": [{"object": "Logic", "component": "Probe", "method": "OnFlag"}]}]},
    {"name": "Jump", "components": [{"type": "RectLayout", "anchoredPosition": [500, -300], "sizeDelta": [100, 100]},
      {"type": "TouchButton"}]},
    {"name": "Drawn", "components": [{"type": "RectLayout", "anchoredPosition": [-500, -300], "sizeDelta": [100, 100]},
      {"type": "Image"}, {"type": "Button"}]}]}]})";

class UiAutomationTest : public UiFixture {
protected:
    void SetUp() override {
        RegisterUiAutomation(ops);
        std::string err;
        ASSERT_TRUE(TryLoad(kScene, &err)) << err;
        probe = Get<Probe>("Logic");
        Frame();
    }
    // Finds the handler by the request's op and runs it on the engine directly. An unknown op
    // fails the test and gives a null reply instead of calling through a null pointer.
    Json Call(const std::string& line) {
        Json req = Json::parse(line);
        const AutomationOps::Handler* h = ops.Find(req.at("op").get<std::string>());
        EXPECT_NE(h, nullptr) << line;
        return h ? (*h)(*te, req) : Json();
    }
    static bool Ok(const Json& reply) { return reply.value("ok", false); }
    static std::string Error(const Json& reply) { return reply.value("error", ""); }

    AutomationOps ops;
    Probe* probe = nullptr;
};

TEST_F(UiAutomationTest, TapClicksAButtonAsAFingerWould) {
    Json r = Call(R"({"op": "tap", "path": "Canvas/Play"})");
    EXPECT_TRUE(Ok(r)) << r.dump();
    // No frame runs between the request and these checks, so tap has to deliver the down, the up
    // and the click itself.
    EXPECT_EQ(probe->hits, 1);
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->ups, 1);
}

TEST_F(UiAutomationTest, TapIsRefusedWhenAFingerCouldNotUseTheWidget) {
    struct Case {
        const char* request;
        const char* says;
    };
    // Under and Cover share a centre, and Cover, listed later, lies on top, so a finger at Under's
    // centre meets the panel. Cover itself has only a Panel, which tap cannot work. The last two
    // cases show that press also refuses a hidden widget and that release needs an earlier press.
    const Case cases[] = {
        {R"({"op": "tap", "path": "Canvas/Hidden"})", "\"Canvas/Hidden\" is hidden"},
        {R"({"op": "tap", "path": "Canvas/Locked"})", "\"Canvas/Locked\" is not interactable"},
        {R"({"op": "tap", "path": "Canvas/Under"})", "\"Canvas/Under\" is covered by \"Canvas/Cover\""},
        {R"({"op": "tap", "path": "Canvas/Nowhere"})", "no object at \"Canvas/Nowhere\""},
        {R"({"op": "tap", "path": "Canvas/Cover"})", "has no Button, Toggle or TouchButton"},
        {R"({"op": "tap"})", "give \"path\""},
        {R"({"op": "press", "path": "Canvas/Hidden"})", "is hidden"},
        {R"({"op": "release", "path": "Canvas/Play"})", "is not pressed"},
    };
    for (const Case& c : cases) {
        Json r = Call(c.request);
        EXPECT_FALSE(Ok(r)) << c.request;
        EXPECT_NE(Error(r).find(c.says), std::string::npos) << c.request << " -> " << r.dump();
    }
    // Play is the only button bound to the probe, and its refused release must not reach it as an
    // up or a click.
    EXPECT_EQ(probe->hits + probe->downs + probe->ups, 0);
}

TEST_F(UiAutomationTest, PressAndReleaseHoldAButtonAcrossFrames) {
    EXPECT_TRUE(Ok(Call(R"({"op": "press", "path": "Canvas/Play"})")));
    EXPECT_EQ(probe->downs, 1);
    EXPECT_FALSE(Ok(Call(R"({"op": "press", "path": "Canvas/Play"})")));  // already pressed
    te.Frames(5);
    EXPECT_TRUE(Get<Button>("Canvas/Play")->IsPressed());
    EXPECT_EQ(probe->ups, 0);
    EXPECT_TRUE(Ok(Call(R"({"op": "release", "path": "Canvas/Play"})")));
    EXPECT_EQ(probe->ups, 1);
    EXPECT_EQ(probe->hits, 1);
}

TEST_F(UiAutomationTest, ATouchButtonTappedBetweenFramesIsPressedInTheNextFrame) {
    EXPECT_TRUE(Ok(Call(R"({"op": "press", "path": "Canvas/Jump"})")));
    Frame();
    // The press came between frames, so the edge shows in the first frame after it; the second
    // frame only needs the button held.
    EXPECT_TRUE(input->Virtual().GetButtonDown("Jump"));
    Frame();
    EXPECT_TRUE(input->Virtual().GetButton("Jump"));
    EXPECT_TRUE(Ok(Call(R"({"op": "release", "path": "Canvas/Jump"})")));
    Frame();
    EXPECT_TRUE(input->Virtual().GetButtonUp("Jump"));
    // Press and release both finish before a frame runs, yet the down edge must still appear in
    // the next frame; code that polls once a frame would otherwise miss the tap.
    EXPECT_TRUE(Ok(Call(R"({"op": "tap", "path": "Canvas/Jump"})")));
    Frame();
    EXPECT_TRUE(input->Virtual().GetButtonDown("Jump"));
}

TEST_F(UiAutomationTest, SliderAndToggleMoveAsAFingerWouldAndTellTheirListeners) {
    Json r = Call(R"({"op": "slider", "path": "Canvas/Volume", "value": 0.4})");
    EXPECT_TRUE(Ok(r)) << r.dump();
    EXPECT_FLOAT_EQ(r["value"].get<float>(), 0.4f);
    EXPECT_FLOAT_EQ(probe->lastValue, 0.4f);
    // The scene gives Volume no range, so the slider's own maximum of 1 cuts 7 down to 1; that is
    // still a change from 0.4 and makes the second call.
    r = Call(R"({"op": "slider", "path": "Canvas/Volume", "value": 7})");
    EXPECT_FLOAT_EQ(r["value"].get<float>(), 1.0f);  // clamped
    EXPECT_EQ(probe->valueCalls, 2);
    EXPECT_FALSE(Ok(Call(R"({"op": "slider", "path": "Canvas/Volume"})")));
    EXPECT_FALSE(Ok(Call(R"({"op": "slider", "path": "Canvas/Play", "value": 1})")));

    // Without isOn the op flips the toggle, which starts off; with isOn it sets that state, so
    // asking for on again changes nothing.
    r = Call(R"({"op": "toggle", "path": "Canvas/Mute"})");
    EXPECT_TRUE(r["isOn"].get<bool>());
    r = Call(R"({"op": "toggle", "path": "Canvas/Mute", "isOn": true})");
    EXPECT_TRUE(r["isOn"].get<bool>());
    EXPECT_EQ(probe->flagCalls, 1);  // already on: no change, no call
    Get<Toggle>("Canvas/Mute")->interactable = false;
    EXPECT_NE(Error(Call(R"({"op": "toggle", "path": "Canvas/Mute"})")).find("not interactable"),
              std::string::npos);
}

TEST_F(UiAutomationTest, AnAxisHeldByAutomationStaysUntilChanged) {
    Json r = Call(R"({"op": "axis", "name": "Vertical", "value": 1})");
    EXPECT_TRUE(Ok(r));
    te.Frames(30);
    EXPECT_FLOAT_EQ(input->Virtual().GetAxis("Vertical"), 1.0f);
    r = Call(R"({"op": "axis", "name": "Vertical"})");
    EXPECT_FLOAT_EQ(r["value"].get<float>(), 1.0f);
    // The manager key picks which set of axes is written; without it the op uses Virtual. The two
    // are separate, so Horizontal1 stays 0 there, and 8 comes back uncut.
    Call(R"({"op": "axis", "name": "Horizontal1", "value": 8, "manager": "controls"})");
    EXPECT_FLOAT_EQ(input->Controls().GetAxis("Horizontal1"), 8.0f);
    EXPECT_FLOAT_EQ(input->Virtual().GetAxis("Horizontal1"), 0.0f);
    // Null is different from leaving value out: it lets go of the axis, which falls back to 0.
    Call(R"({"op": "axis", "name": "Vertical", "value": null})");
    EXPECT_FLOAT_EQ(input->Virtual().GetAxis("Vertical"), 0.0f);
    EXPECT_FALSE(Ok(Call(R"({"op": "axis", "name": "Vertical", "value": "up"})")));
    EXPECT_FALSE(Ok(Call(R"({"op": "axis", "name": "Vertical", "manager": "other"})")));
    EXPECT_FALSE(Ok(Call(R"({"op": "axis", "value": 1})")));
}

TEST_F(UiAutomationTest, AButtonHeldByAutomationHasItsEdgesInTheNextFrames) {
    Json r = Call(R"({"op": "button", "name": "Jump", "state": "down"})");
    EXPECT_TRUE(r["held"].get<bool>());
    Frame();
    EXPECT_TRUE(input->Virtual().GetButtonDown("Jump"));
    Frame();
    // Without a state the op only reports: still held, but the down edge has passed, since a
    // second frame has run.
    r = Call(R"({"op": "button", "name": "Jump"})");
    EXPECT_TRUE(r["held"].get<bool>());
    EXPECT_FALSE(r["down"].get<bool>());
    Call(R"({"op": "button", "name": "Jump", "state": "up"})");
    Frame();
    EXPECT_TRUE(input->Virtual().GetButtonUp("Jump"));
    EXPECT_FALSE(Ok(Call(R"({"op": "button", "name": "Jump", "state": "sideways"})")));
}

TEST_F(UiAutomationTest, TouchesAreQueuedFingersForTheNextFrame) {
    // The Play button's centre: 640 − 300, 360.
    EXPECT_TRUE(Ok(Call(R"({"op": "touch", "id": 1, "phase": "down", "x": 340, "y": 360})")));
    // Down and up wait in the queue together, so the probe hears nothing until the frame, which
    // plays both and makes one click.
    EXPECT_TRUE(Ok(Call(R"({"op": "touch", "id": 1, "phase": "up", "x": 340, "y": 360})")));
    EXPECT_EQ(probe->hits, 0);
    Frame();
    EXPECT_EQ(probe->hits, 1);
    EXPECT_FALSE(Ok(Call(R"({"op": "touch", "id": 1, "phase": "hover", "x": 1, "y": 1})")));
    EXPECT_FALSE(Ok(Call(R"({"op": "touch", "id": 1, "phase": "down"})")));
    EXPECT_FALSE(Ok(Call(R"({"op": "touch", "id": "one", "phase": "down", "x": 1, "y": 1})")));
}

TEST_F(UiAutomationTest, TheScreenCanBeResizedAndWidgetsInspected) {
    Json r = Call(R"({"op": "screen", "width": 2400, "height": 1080, "safeArea": [80, 0, 2240, 1080]})");
    EXPECT_TRUE(Ok(r)) << r.dump();
    EXPECT_EQ(r["safeArea"], Json::parse("[80, 0, 2240, 1080]"));
    // The test runs no frame after the resize, so the rect already has to follow the new size. Its
    // corner is the centre less half the scaled size: 750 − 150 = 600 and 540 − 75 = 465.
    r = Call(R"({"op": "widget", "path": "Canvas/Play"})");
    EXPECT_TRUE(r["shown"].get<bool>());
    EXPECT_EQ(r["widgets"], Json::parse(R"(["Button"])"));
    EXPECT_EQ(r["rect"], Json::parse("[600, 465, 300, 150]"));  // centre 1200 − 450, 540; 1.5 times the size
    EXPECT_TRUE(r["reachable"].get<bool>());
    r = Call(R"({"op": "widget", "path": "Canvas/Under"})");
    EXPECT_FALSE(r["reachable"].get<bool>());
    // The image that draws a button comes first on its object; the finger still works the button.
    r = Call(R"({"op": "widget", "path": "Canvas/Drawn"})");
    EXPECT_EQ(r["widgets"], Json::parse(R"(["Image", "Button"])"));
    EXPECT_TRUE(r["reachable"].get<bool>()) << r.dump();
    EXPECT_FALSE(Ok(Call(R"({"op": "screen", "width": 0, "height": 10})")));
    EXPECT_FALSE(Ok(Call(R"({"op": "screen", "width": 10})")));
}

}  // namespace
}  // namespace hh::test
