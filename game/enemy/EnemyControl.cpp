/*
 * Drives the enemy frame by frame: the update plays footsteps, steers the patrol and then looks
 * for the player, and the late update places the floor markers. Timed states are sequences that
 * set a flag, wait and clear it, and the frame code reads those flags to decide what may run.
 * LookAndChase comes after Patrol, so where both set a destination in one frame, the chase's
 * stands. Stuns start from OnTriggerEnter, and OnDisable clears the flags of sequences that were
 * cut short.
 */
#include "game/enemy/EnemyControl.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/enemy/MinimapCameraScript.h"

namespace hh {

EnemyControl::EnemyControl() {
    SetTicks(kTickUpdate | kTickLate);
}

void EnemyControl::OnCreate() {
    // The player's floor is held class-wide; a level starts on floor 1 even
    // when the last level ended with the player upstairs.
    MinimapCameraScript::playerFloor = 1;
}

void EnemyControl::OnStart() {
    if (higherFloorMarker) higherFloorMarker->SetActive(false);
    if (lowerFloorMarker) lowerFloorMarker->SetActive(false);
    if (catchObject) catchObject->SetActive(false);
    SceneObject* p = GetEngine().FindWithTag("Player");
    // With no object tagged "Player" both references stay empty: LookAndChase then returns at
    // once, while the patrol goes on.
    player.Reset(p ? p->GetComponent<FirstPersonController>() : nullptr);
    playerTransform.Reset(p);
    audioSource.Reset(Object().GetComponent<AudioSource>());
    agent.Reset(Object().GetComponent<NavAgent>());
    animator.Reset(Object().GetComponent<Animator>());
    // Set in code, so neither the 0.6 default nor a value stored for the registered field lasts
    // beyond this point.
    catchDistance = kCatchDistance;
    patrolIndex = 0;
}

void EnemyControl::OnUpdate() {
    PlayStepSound();
    Patrol();
    LookAndChase();
}

void EnemyControl::OnLateUpdate() {
    UpdateFloorMarkers();
}

void EnemyControl::OnDisable() {
    // Hiding or destroying the enemy's object ends its sequences before their
    // last steps: undo what they would have undone, or the enemy would come
    // back stuck dizzy, waiting or chasing for ever, and the chase music
    // would never stop. (Switching this component off alone lets them run on.)
    if (Object().ActiveInHierarchy() && !Object().IsDestroying()) return;
    if (isChasing) {
        isChasing = false;
        // isChasing is a registered field and can be set without a chase sequence, so the player's
        // flag is cleared only if a sequence of this enemy set it.
        if (chaseOwnsPlayerFlag_ && player) player->isChased = false;
        chaseOwnsPlayerFlag_ = false;
    }
    if (isDizzy) {
        isDizzy = false;
        SetDizzy(false);
    }
    isWaiting = false;
}

void EnemyControl::SetWalkSpeed(float v) {
    if (animator) animator->SetFloat("WalkSpeed", v);
}

void EnemyControl::SetDizzy(bool v) {
    if (animator) animator->SetBool("Dizzy", v);
}

void EnemyControl::PlayStepSound() {
    if (!agent || !audioSource) return;
    // The IsPlaying test lets a step clip finish; without it the clip would start over on every
    // frame of walking.
    if (agent->CurrentSpeed() > kStepSpeed && !audioSource->IsPlaying()) {
        audioSource->SetClip(stepClip);
        audioSource->Play();
    }
}

void EnemyControl::Patrol() {
    if (isRunning || isDizzy || patrolPoints.empty() || !agent) return;
    // patrolIndex is a registered field that can be written from outside, so its range is checked
    // before it is used as an index.
    if (patrolIndex < 0 || patrolIndex >= static_cast<int>(patrolPoints.size())) return;
    SceneObject* point = patrolPoints[static_cast<size_t>(patrolIndex)].Get();
    if (!point) return;
    if (!isWaiting) {
        // Set again on every walking frame, which also leads the enemy back to its point after a
        // chase has moved the destination.
        agent->SetDestination(point->Position());
        SetWalkSpeed(agent->CurrentSpeed());
    }
    // Height counts in this distance too. The isWaiting test keeps a new wait from starting on
    // every frame spent at the point.
    if (glm::distance(point->Position(), Object().Position()) < kArrivalDistance && !isWaiting) {
        SetWalkSpeed(0.0f);
        PatrolWaitSequence();
    }
}

void EnemyControl::LookAndChase() {
    if (!player || !playerTransform || !agent) return;
    PhysicsSystem* physics = PhysicsSystem::Of(GetEngine());
    if (!physics) return;

    const Vec3 self = Object().Position();
    const Vec3 target = playerTransform->Position();
    const Vec3 direction = target - self;
    // The angle is 0 for a player straight ahead, 90 beside the enemy and 180 directly behind; the
    // first two are under the limit of 161, the last is not.
    const float viewAngle = AngleDegrees(direction, Object().Forward());
    const Vec3 eye = self + kUp * kEyeHeight;

    // The masks name the layers each ray passes through.
    auto first = physics->Raycast(eye, direction, sightDistance, ~firstSightMask.bits);
    // If either ray hits nothing, the rest is skipped for this frame: no sighting, no catch test
    // and no new destination, even in the middle of a chase.
    if (!first) return;
    auto second = physics->Raycast(eye, direction, sightDistance, ~secondSightMask.bits);
    if (!second) return;

    // Only the second ray's hit has to be the player's tagged object itself; the first ray just
    // has to hit something.
    const bool seen = second->object == playerTransform.Get() && viewAngle < kViewAngle && !isDizzy &&
                      !isChasing && !player->isHiding;
    if (seen) {
        ChaseSequence();
    } else if (!isChasing && !isDizzy) {
        // This also gives back the speed that DizzySequence set to 0. Patrol has already run this
        // frame, so after a chase it resumes on the next one.
        agent->SetSpeed(kWalkSpeed);
        isRunning = false;
    }

    // A stun stops the pursuit but not the chase timer: a 5 s stun that begins 3 s into the chase
    // leaves 5.5 s of the 13.5 to run.
    if (isChasing && !isDizzy) {
        const Vec3 playerAt = playerTransform->Position();
        if (!player->isHiding && glm::distance(Object().Position(), playerAt) < catchDistance) {
            agent->SetStoppingDistance(kCatchStoppingDistance);
            SetWalkSpeed(0.0f);
            // This point is reached on each chase frame within range, so a player already caught,
            // or who has won the level, is not sent to GameOver again.
            if (!player->isCaught && !player->isLevelWon) {
                if (catchObject) catchObject->SetActive(true);
                player->GameOver();
            }
        }
        isRunning = true;
        // Ends a patrol wait that the chase interrupted, so Patrol can set a destination as soon
        // as isRunning drops. The wait's sequence still runs on and picks a new index.
        isWaiting = false;
        agent->SetDestination(playerTransform->Position());
        agent->SetSpeed(kRunSpeed);
        SetWalkSpeed(agent->CurrentSpeed());
    }
}

void EnemyControl::UpdateFloorMarkers() {
    const int playerFloor = MinimapCameraScript::playerFloor;
    const Vec3 at = markerAnchor ? markerAnchor->Position() : Object().Position();
    if (higherFloorMarker) {
        // With the enemy on floor 2 and the player on floor 1 the higher marker shows; on equal
        // floors both tests fail and both markers hide.
        if (playerFloor < currentFloor) {
            higherFloorMarker->SetActive(true);
            higherFloorMarker->SetPosition(at);
        } else {
            higherFloorMarker->SetActive(false);
        }
    }
    if (lowerFloorMarker) {
        if (playerFloor > currentFloor) {
            lowerFloorMarker->SetActive(true);
            lowerFloorMarker->SetPosition(at);
        } else {
            lowerFloorMarker->SetActive(false);
        }
    }
}

void EnemyControl::OnTriggerEnter(Collider& other) {
    SceneObject& item = other.Object();
    // A hit during a stun is ignored, so it neither lengthens the stun nor starts a second one.
    if (!item.CompareTag("Pick") || isDizzy) return;
    Rigidbody* body = item.GetComponent<Rigidbody>();
    // A carried item has its gravity off: walking into the enemy with it does nothing.
    if (!body || !body->useGravity) return;
    if (body->Speed() > kStunSpeed) DizzySequence();
}

Sequence EnemyControl::ChaseSequence() {
    if (!player || player->isHiding) co_return;
    isChasing = true;
    player->isChased = true;
    chaseOwnsPlayerFlag_ = true;
    co_await WaitSeconds(kChaseSeconds);
    // Tested again because the reference may have become empty during the wait.
    if (player) player->isChased = false;
    chaseOwnsPlayerFlag_ = false;
    isChasing = false;
}

Sequence EnemyControl::DizzySequence() {
    // Nothing here restores the speed; LookAndChase does so after isDizzy is cleared, with the
    // walking or the running speed.
    if (agent) agent->SetSpeed(0.0f);
    isDizzy = true;
    SetDizzy(true);
    co_await WaitSeconds(GetEngine().Rng().Range(kDizzyMin, kDizzyMax));
    SetDizzy(false);
    isDizzy = false;
}

Sequence EnemyControl::PatrolWaitSequence() {
    isWaiting = true;
    // The volume preference is read at each wait, so a changed setting reaches the footsteps at
    // the next patrol point.
    if (audioSource) audioSource->SetVolume(GetEngine().Prefs().GetFloat("Volume"));
    co_await WaitSeconds(GetEngine().Rng().Range(kPatrolWaitMin, kPatrolWaitMax));
    // The current point is not excluded; if it is drawn again, the enemy is already there and
    // starts another wait on the spot.
    patrolIndex = GetEngine().Rng().Range(0, static_cast<int>(patrolPoints.size()));
    isWaiting = false;
}

void EnemyControl::Register(TypeBuilder<EnemyControl>& t) {
    t.Field("currentFloor", &EnemyControl::currentFloor)
        .Field("markerAnchor", &EnemyControl::markerAnchor)
        .Field("higherFloorMarker", &EnemyControl::higherFloorMarker)
        .Field("lowerFloorMarker", &EnemyControl::lowerFloorMarker)
        .Field("catchObject", &EnemyControl::catchObject)
        .Field("patrolPoints", &EnemyControl::patrolPoints)
        .Field("patrolIndex", &EnemyControl::patrolIndex)
        .Field("isRunning", &EnemyControl::isRunning)
        .Field("isWaiting", &EnemyControl::isWaiting)
        .Field("isDizzy", &EnemyControl::isDizzy)
        .Field("isChasing", &EnemyControl::isChasing)
        .Field("sightDistance", &EnemyControl::sightDistance)
        .Field("catchDistance", &EnemyControl::catchDistance)
        .Field("audioSource", &EnemyControl::audioSource)
        .Field("firstSightMask", &EnemyControl::firstSightMask)
        .Field("secondSightMask", &EnemyControl::secondSightMask)
        .Field("agent", &EnemyControl::agent)
        .Field("playerTransform", &EnemyControl::playerTransform)
        .Field("animator", &EnemyControl::animator)
        .Field("player", &EnemyControl::player)
        .Field("stepClip", &EnemyControl::stepClip)
        .Method("PlayStepSound", &EnemyControl::PlayStepSound)
        .Method("Patrol", &EnemyControl::Patrol)
        .Method("LookAndChase", &EnemyControl::LookAndChase)
        .Method("UpdateFloorMarkers", &EnemyControl::UpdateFloorMarkers)
        .Method("ChaseSequence", &EnemyControl::StartChaseSequence)
        .Method("DizzySequence", &EnemyControl::StartDizzySequence)
        .Method("PatrolWaitSequence", &EnemyControl::StartPatrolWaitSequence);
}

}  // namespace hh
