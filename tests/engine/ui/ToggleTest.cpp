// Toggles: clicks flip them, code sets them, listeners hear real changes.
#include "engine/ui/Toggle.h"

#include "engine/ui/UiFixture.h"

namespace hh::test {
namespace {

// Drives one toggle, which starts on, by taps and from code, and checks its state, what its
// listener heard and whether its checkmark object is active. The fixture loads the scene and
// records notifications in changes; taps go through the input queue and a frame, while the setters
// act at once. The toggle is 60 units square at the screen's centre, so a tap at 640, 360 hits it.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Mute", "components": [{"type": "RectLayout", "sizeDelta": [60, 60]},
                                     {"type": "Toggle", "isOn": true, "checkmark": "./Check"}],
     "children": [{"name": "Check", "components": [{"type": "Image"}]}]}]}]})";

class ToggleTest : public UiFixture {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(TryLoad(kScene, &err)) << err;
        toggle = Get<Toggle>("Canvas/Mute");
        toggle->onValueChanged.AddListener([this](bool on) { changes.push_back(on); });
    }
    Toggle* toggle = nullptr;
    std::vector<bool> changes;
};

TEST_F(ToggleTest, ATapFlipsItAndTellsTheListeners) {
    EXPECT_TRUE(toggle->IsOn());
    Tap(Vec2(640.0f, 360.0f));
    EXPECT_FALSE(toggle->IsOn());
    Tap(Vec2(640.0f, 360.0f));
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST_F(ToggleTest, CodeChangesFireOnlyWhenTheValueChanges) {
    toggle->SetIsOn(true);
    EXPECT_TRUE(changes.empty());
    toggle->SetIsOn(false);
    // The silent setter turns it back on without adding to the list, which keeps the one false.
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_EQ(changes, (std::vector<bool>{false}));
}

TEST_F(ToggleTest, NotInteractableOrTapOffItLeavesItAlone) {
    Tap(Vec2(10.0f, 10.0f));
    toggle->interactable = false;
    Tap(Vec2(640.0f, 360.0f));
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(changes.empty());
}

TEST_F(ToggleTest, TheCheckmarkShowsWhileOn) {
    Frame();
    EXPECT_TRUE(Obj("Canvas/Mute/Check")->ActiveSelf());
    toggle->SetIsOn(false);
    Frame();
    EXPECT_FALSE(Obj("Canvas/Mute/Check")->ActiveSelf());
    // The hidden checkmark does not swallow the next tap.
    Tap(Vec2(640.0f, 360.0f));
    EXPECT_TRUE(toggle->IsOn());
    // Tap runs its own frame, so the checkmark has to be back in the same frame that handled the
    // tap.
    EXPECT_TRUE(Obj("Canvas/Mute/Check")->ActiveSelf());
}

}  // namespace
}  // namespace hh::test
