#include "game/flow/Logo.h"

#include "engine/core/Engine.h"

namespace hh {

void Logo::OnStart() {
    WaitForMenu();
}

Sequence Logo::WaitForMenu() {
    // A frame count, so a slow first frame or a paused game cannot cut it short.
    while (GetEngine().GetTime().frameCount < kMenuFrame) co_await NextFrame();
    GetEngine().LoadScene("MainMenu");
}

}  // namespace hh
