/*
 * Sets the door animator's bool and isOpen together on each call. OnStart fetches the animator;
 * without one, the calls still update isOpen.
 */
#include "game/world/DoorContrScript.h"

#include "engine/core/SceneObject.h"

namespace hh {

void DoorContrScript::OnStart() {
    animator.Reset(Object().GetComponent<Animator>());
}

void DoorContrScript::OpenDoor() {
    if (animator) animator->SetBool("OpenDoor", true);
    // Changes at once, without waiting for the animation, so it tells the requested state, not the
    // leaf's position.
    isOpen = true;
}

void DoorContrScript::CloseDoor() {
    if (animator) animator->SetBool("OpenDoor", false);
    isOpen = false;
}

void DoorContrScript::Register(TypeBuilder<DoorContrScript>& t) {
    t.Field("isOpen", &DoorContrScript::isOpen)
        .Field("isUnlocked", &DoorContrScript::isUnlocked)
        .Field("animator", &DoorContrScript::animator)
        .Method("OpenDoor", &DoorContrScript::OpenDoor)
        .Method("CloseDoor", &DoorContrScript::CloseDoor);
}

}  // namespace hh
