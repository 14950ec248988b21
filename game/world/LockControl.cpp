/*
 * Finds the door and the body once at the start, because opening detaches the padlock and its door
 * could no longer be reached through its parents.
 */
#include "game/world/LockControl.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "game/world/DoorContrScript.h"

namespace hh {

void LockControl::OnStart() {
    lockedDoor.Reset(Object().GetComponentInParent<DoorContrScript>());
    lockBody.Reset(Object().GetComponent<Rigidbody>());
}

// With either reference empty its step is skipped, and the padlock still detaches and is removed.
void LockControl::OpenLock() {
    if (lockedDoor) lockedDoor->isUnlocked = true;
    Object().SetParent(nullptr, true);
    if (lockBody) lockBody->SetKinematic(false);
    GetEngine().Destroy(&Object(), kRemoveDelay);
    Object().SetTag("Untagged");
}

void LockControl::Register(TypeBuilder<LockControl>& t) {
    t.Field("lockedDoor", &LockControl::lockedDoor)
        .Field("lockBody", &LockControl::lockBody)
        .Method("OpenLock", &LockControl::OpenLock);
}

}  // namespace hh
