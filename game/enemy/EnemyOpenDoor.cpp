/*
 * Opens and closes one door as colliders tagged "Enemy" enter and leave the trigger. The door is
 * looked up once at the start, and if none is found both events do nothing.
 */
#include "game/enemy/EnemyOpenDoor.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace hh {

void EnemyOpenDoor::OnStart() {
    triggerDoor.Reset(Object().GetComponentInChildren<DoorContrScript>());
}

void EnemyOpenDoor::OnTriggerEnter(Collider& other) {
    if (other.Object().CompareTag("Enemy") && triggerDoor) triggerDoor->OpenDoor();
}

void EnemyOpenDoor::OnTriggerExit(Collider& other) {
    if (other.Object().CompareTag("Enemy") && triggerDoor) triggerDoor->CloseDoor();
}

void EnemyOpenDoor::Register(TypeBuilder<EnemyOpenDoor>& t) {
    t.Field("triggerDoor", &EnemyOpenDoor::triggerDoor);
}

}  // namespace hh
