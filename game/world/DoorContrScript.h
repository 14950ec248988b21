#pragma once
// A door: drives the door leaf's animation state machine through its one
// bool parameter "OpenDoor", and carries the two flags the player's
// targeting reads. It sits on the leaf itself, next to the leaf's collider
// (tag "Door", layer "DoorMainLayer") and Animator (controller "door"), so
// that the player's ray finds it on the object it hits.
//
// Neither operation looks at isUnlocked or isOpen: the gate on isUnlocked is
// the player's (no door button on a locked door); the enemy's door trigger
// opens and closes locked doors too.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class DoorContrScript : public Component {
public:
    bool isOpen = false;     // the last call was OpenDoor
    bool isUnlocked = true;  // the player may open it; false on a door a padlock keeps shut
    Ref<Animator> animator;  // the one on this object, taken on the first frame

    void OnStart() override;

    void OpenDoor();
    void CloseDoor();

    static void Register(TypeBuilder<DoorContrScript>& t);
};

}  // namespace hh
