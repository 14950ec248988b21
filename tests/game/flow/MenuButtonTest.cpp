// A button that loads a named scene, and quits while escape is held.
#include "game/flow/MenuButton.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/FlowFixture.h"

namespace hh::test {
namespace {

const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Go", "components": [
      {"type": "RectLayout", "sizeDelta": [300, 150]},
      {"type": "Button", "onClick": [{"component": "MenuButton", "method": "ButtonClick"}]},
      {"type": "MenuButton", "sceneName": "Credits"}]}]}]})";

class MenuButtonTest : public FlowFixture {
protected:
    void Tap(Vec2 at) {
        UiSystem* ui = UiSystem::Of(*te);
        ui->UpdateLayout();
        ui->PointerDown(1, at);
        ui->PointerUp(1, at);
    }
};

TEST_F(MenuButtonTest, AClickLoadsTheNamedScene) {
    AddEmpty("Credits");
    Load("Menu", kScene);
    te.Frames(1);
    Tap(Vec2(640, 360));         // the button sits at the centre of the 1280×720 screen
    EXPECT_EQ(Scene(), "Menu");  // the load happens at the end of the frame
    te.Frames(1);
    EXPECT_EQ(Scene(), "Credits");
}

TEST_F(MenuButtonTest, QuitsInEveryFrameEscapeIsHeldAndNotBefore) {
    Load("Menu", kScene);
    te.Frames(5);
    EXPECT_FALSE(te->QuitRequested());
    Input::Of(*te)->Queue(InputEvent::KeyPressed(Key::Escape));
    te.Frames(1);
    EXPECT_TRUE(te->QuitRequested());
}

}  // namespace
}  // namespace hh::test
