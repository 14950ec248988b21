#pragma once
// A floor of the house as a trigger volume: whoever enters it is on this
// floor from then on (the enemy's currentFloor, the player's
// MinimapCameraScript::playerFloor). Leaving it changes nothing.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class CurFloorScript : public Component {
public:
    int floorNumber = 1;  // scene: this trigger's floor

    void OnTriggerEnter(Collider& other) override;

    static void Register(TypeBuilder<CurFloorScript>& t);
};

}  // namespace hh
