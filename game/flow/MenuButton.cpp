/*
 * Follows two separate paths: a click loads the scene set in the data, while the frame tick polls
 * escape and asks the engine to quit.
 */
#include "game/flow/MenuButton.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace hh {

MenuButton::MenuButton() {
    SetTicks(kTickUpdate);
}

void MenuButton::OnUpdate() {
    const Input* input = Input::Of(GetEngine());
    if (input && input->GetKey("escape")) GetEngine().RequestQuit();
}

void MenuButton::ButtonClick() {
    GetEngine().LoadScene(sceneName);
}

void MenuButton::Register(TypeBuilder<MenuButton>& t) {
    t.Field("sceneName", &MenuButton::sceneName).Method("ButtonClick", &MenuButton::ButtonClick);
}

}  // namespace hh
