#include "game/enemy/MinimapCameraScript.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace hh {

MinimapCameraScript::MinimapCameraScript() {
    SetTicks(kTickLate);
}

void MinimapCameraScript::OnCreate() {
    // A class-wide value outlives the level it was set in: each level starts
    // with the player on floor 1, as the floor triggers assume.
    playerFloor = 1;
}

void MinimapCameraScript::OnStart() {
    followTarget.Reset(GetEngine().FindByName("Player"));
}

void MinimapCameraScript::OnLateUpdate() {
    if (!followTarget) return;
    Object().SetPosition(followTarget->Position() + kUp * followHeight);
}

void MinimapCameraScript::Register(TypeBuilder<MinimapCameraScript>& t) {
    t.Field("followTarget", &MinimapCameraScript::followTarget)
        .Field("followHeight", &MinimapCameraScript::followHeight)
        .Property<int>(
            "playerFloor", [](const MinimapCameraScript&) { return playerFloor; },
            [](MinimapCameraScript&, int v) { playerFloor = v; });
}

}  // namespace hh
