/*
 * Turns a trigger entry into a floor number, kept per enemy for the enemy and class-wide for the
 * player.
 */
#include "game/enemy/CurFloorScript.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/enemy/EnemyControl.h"
#include "game/enemy/MinimapCameraScript.h"

namespace hh {

void CurFloorScript::OnTriggerEnter(Collider& other) {
    SceneObject& who = other.Object();
    // The tag is tested on the collider's own object, but EnemyControl may sit on a parent of it.
    if (who.CompareTag("Enemy"))
        if (auto* enemy = who.GetComponentInParent<EnemyControl>()) enemy->currentFloor = floorNumber;
    if (who.CompareTag("Player")) MinimapCameraScript::playerFloor = floorNumber;
}

void CurFloorScript::Register(TypeBuilder<CurFloorScript>& t) {
    t.Field("floorNumber", &CurFloorScript::floorNumber);
}

}  // namespace hh
