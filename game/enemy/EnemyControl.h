#pragma once
// The level's one enemy: it patrols between patrol points on the navigation
// mesh, waiting a random time at each; looks for the player with two rays;
// chases him for 13.5 s once it has seen him and catches him closer than
// 3.05 m unless he hides; is stunned for a while by an item thrown into it;
// and shows a floor marker while it is on another floor than the player.
//
// Lives on the enemy's root object, which also carries the NavAgent, the
// Animator (controller "enemy": float "WalkSpeed", bool "Dizzy"), the
// AudioSource for footsteps and the enemy's own trigger volume (a trigger
// collider with a kinematic Rigidbody) that thrown items run into.
//
// States, by flags: patrolling (none), waiting (isWaiting), chasing
// (isChasing + isRunning), returning (isRunning alone: the last destination
// and speed are kept until a frame in which both rays hit and the player is
// not seen), stunned (isDizzy, on top of any of the others).
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavAgent.h"
#include "game/player/FirstPersonController.h"

namespace hh {

class EnemyControl : public Component {
public:
    // Speeds the enemy sets on its agent, metres/second.
    static constexpr float kWalkSpeed = 2.0f;
    static constexpr float kRunSpeed = 5.0f;
    // The catch distance from the first frame on, metres.
    static constexpr float kCatchDistance = 3.05f;
    // Stopping distance set at the catch, metres: the enemy halts in front of the player.
    static constexpr float kCatchStoppingDistance = 3.2f;
    // Closer than this to a patrol point counts as arrived, metres.
    static constexpr float kArrivalDistance = 0.51f;
    // Faster than this the agent counts as walking for footsteps, metres/second.
    static constexpr float kStepSpeed = 0.21f;
    // The player is seen only at a view angle below this (a 19 degree cone
    // around the enemy's back is blind), degrees.
    static constexpr float kViewAngle = 161.0f;
    // The sight rays start this far above the enemy's position, metres.
    static constexpr float kEyeHeight = 1.0f;
    // A thrown item faster than this stuns, metres/second.
    static constexpr float kStunSpeed = 2.8f;
    static constexpr float kChaseSeconds = 13.5f;
    static constexpr float kPatrolWaitMin = 1.1f, kPatrolWaitMax = 5.2f;  // seconds
    static constexpr float kDizzyMin = 2.8f, kDizzyMax = 7.2f;            // seconds

    int currentFloor = 1;                        // floor the enemy is on; written by the floor triggers
    Ref<SceneObject> markerAnchor;               // scene: where the floor markers are placed
    Ref<SceneObject> higherFloorMarker;          // scene: shown while the enemy is above the player
    Ref<SceneObject> lowerFloorMarker;           // scene: shown while the enemy is below the player
    Ref<SceneObject> catchObject;                // scene: hidden on the first frame, shown at the catch
    std::vector<Ref<SceneObject>> patrolPoints;  // scene: may be empty (the enemy then stands still)
    int patrolIndex = 0;                         // index into patrolPoints of the current target
    bool isRunning = false;                      // running after the player; the patrol is suspended
    bool isWaiting = false;                      // waiting at a patrol point
    bool isDizzy = false;                        // stunned
    bool isChasing = false;                      // a chase is in progress
    float sightDistance = 30.0f;                 // metres, length of both sight rays
    float catchDistance = 0.6f;                  // metres; 3.05 from the first frame on
    Ref<AudioSource> audioSource;                // own: footsteps
    LayerMask firstSightMask;                    // scene: layers the first sight ray ignores
    LayerMask secondSightMask;                   // scene: layers the second sight ray ignores
    Ref<NavAgent> agent;                         // own
    Ref<SceneObject> playerTransform;            // found: the object tagged "Player"
    Ref<Animator> animator;                      // own
    Ref<FirstPersonController> player;           // found: on the object tagged "Player"
    AudioClipRef stepClip;                       // scene: footstep sound

    EnemyControl();

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnDisable() override;
    /// A collider entered the enemy's volume: a thrown item may stun it.
    void OnTriggerEnter(Collider& other) override;

    /// Footsteps: starts the step clip whenever the agent moves and none plays.
    void PlayStepSound();
    /// Walks to the current patrol point and starts a wait on arrival.
    void Patrol();
    /// The two sight rays, the start of a chase, the catch and the chase's pursuit.
    void LookAndChase();
    /// Shows the floor marker that says where the enemy is against the player's floor.
    void UpdateFloorMarkers();

    /// 13.5 s of chase from the first sighting; not started while the player hides.
    Sequence ChaseSequence();
    /// Stands still, "Dizzy" on, for 2.8 to 7.2 s.
    Sequence DizzySequence();
    /// Waits 1.1 to 5.2 s at a patrol point, then picks the next one at random.
    Sequence PatrolWaitSequence();

    static void Register(TypeBuilder<EnemyControl>& t);

private:
    // The sequences as operations without a result, for scene tools and automation.
    void StartChaseSequence() { ChaseSequence(); }
    void StartDizzySequence() { DizzySequence(); }
    void StartPatrolWaitSequence() { PatrolWaitSequence(); }
    void SetWalkSpeed(float v);
    void SetDizzy(bool v);

    // Whether this enemy's chase set the player's isChased (cleared again if
    // the chase is cut short by the enemy being hidden or destroyed).
    bool chaseOwnsPlayerFlag_ = false;
};

}  // namespace hh
