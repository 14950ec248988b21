#pragma once
// A trigger volume at a doorway: the door opens while the enemy stands in it
// and closes when the enemy leaves. The door's isUnlocked flag is not
// consulted, so the enemy passes locked doors too (they stay locked for the
// player).
//
// Sits with its trigger collider on the door's root object; the door leaf
// with its DoorContrScript is that object or one of its children.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "game/world/DoorContrScript.h"

namespace hh {

class EnemyOpenDoor : public Component {
public:
    Ref<DoorContrScript> triggerDoor;  // found on the first frame: on this object or its children

    void OnStart() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Register(TypeBuilder<EnemyOpenDoor>& t);
};

}  // namespace hh
