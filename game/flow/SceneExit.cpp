#include "game/flow/SceneExit.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace hh {

SceneExit::SceneExit() {
    SetTicks(kTickUpdate);
}

void SceneExit::OnUpdate() {
    const Input* input = Input::Of(GetEngine());
    // A name the scene list may lack: the engine then logs it and stays.
    if (input && input->GetKeyDown("escape")) GetEngine().LoadScene("SchoolSceneMenu");
}

}  // namespace hh
