#pragma once
// Keeps the minimap camera straight above the player and holds the floor the
// player is on for the whole level (the floor triggers write it, the enemy's
// floor markers read it).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class MinimapCameraScript : public Component {
public:
    Ref<SceneObject> followTarget;  // found on the first frame: the object named "Player"
    float followHeight = 110.0f;    // metres above the target, along the world's up axis

    /// The floor the player is on; 1 when a level starts. One for the whole
    /// level (class-wide), set by CurFloorScript.
    static inline int playerFloor = 1;

    MinimapCameraScript();

    void OnCreate() override;
    void OnStart() override;
    void OnLateUpdate() override;

    static void Register(TypeBuilder<MinimapCameraScript>& t);
};

}  // namespace hh
