#pragma once
// The player: movement through the character mover, look, jumping and
// gravity, stamina that limits running, head bob, the screen-centre ray that
// finds items, doors and padlocks, carrying and throwing, the trigger zones
// the player walks into, food, hiding, winning and being caught. Its frame
// tick and physics tick run the player every frame.
//
// Other behaviours use: the enemy reads isHiding, isCaught and isLevelWon,
// writes isChased and calls GameOver; the interface reads levelNumber and
// foodCount and calls UpdateSensitOptions.
//
// The rig it expects (scenes/prefabs/player.json): this object named and
// tagged "Player" on the layer "Player", with a CharacterMover and an
// AudioSource; its first child the camera object (tag "MainCamera") holding
// the hold point; a SoundContr on a child. The interface root is the object
// named "Canvas" with its UIController. A carried item is moved to the layer
// "Carried", which the scene keeps from colliding with "Player"
// ("physics": {"ignoreLayerCollisions": [["Player", "Carried"]]}) and which
// the mover's collideWith leaves out, so the item never pushes the player.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/CharacterMover.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/player/FovKick.h"
#include "game/player/HeadBob.h"
#include "game/player/LandingBob.h"
#include "game/player/LookHelper.h"
#include "game/player/LookRay.h"

namespace hh {

class UIController;
class SoundContr;
class DoorContrScript;
class LockControl;
class HidingCam;

class FirstPersonController : public Component {
public:
    // Reach of the screen-centre casts, metres.
    static constexpr float kPickReach = 2.8f;
    static constexpr float kDoorReach = 2.5f;
    static constexpr float kLockReach = 2.5f;
    // Carrying: the item follows the hold point at this speed, m/s, and is put
    // there at once from this distance, metres.
    static constexpr float kCarrySpeed = 3.0f;
    static constexpr float kCarrySnapDistance = 3.0f;
    // Throwing: the force meter's range and its change per frame while charging.
    static constexpr float kMaxThrowForce = 2.3f;
    static constexpr float kThrowChargeStep = 0.07f;
    static constexpr float kFoodStamina = 25.0f;       // stamina one food item gives
    static constexpr float kPushFactor = 0.1f;         // impulse per m/s of the mover's velocity
    static constexpr double kShortWinDelay = 5.0;      // s before the level-complete panel
    static constexpr double kLongWinDelay = 10.0;      // on levels 6 and 12
    static constexpr double kActivationDelay = 10.0;   // s the activation object shows before the win
    static constexpr double kFinalEscapeDelay = 10.0;  // s of the last level's closing sequence
    static constexpr double kCaughtPanelDelay = 3.5;   // s from the catch to the game-over panel

    // ---- Movement, stamina and state ----
    bool isChased = false;          // set by the enemy while it chases: the chase music plays
    int levelNumber = 1;            // the level scene's name ("1".."15"); other names leave it
    float currentSpeed = 3.0f;      // m/s used this physics tick
    float staminaCurrent = 100.0f;  // set to the maximum on the first frame
    float staminaMax = 100.0f;
    float staminaRegenRate = 9.0f;    // per second, every frame
    float staminaDrainRate = 25.0f;   // per second while running
    bool isRunning = false;           // the run button is held
    bool isCaught = false;            // a game over is running: the player does not move
    bool isCarrying = false;          // an item is held
    bool jumpRequested = false;       // "Jump" was pressed; taken by the next grounded physics tick
    bool isJumping = false;           // airborne after a jump, until landing
    bool wasGrounded = false;         // grounded in the previous frame
    Ref<UIController> interfaceRef;   // the UIController of the object named "Canvas" (first frame)
    Ref<Slider> staminaSlider;        // stamina as a fraction 0..1 (from the interface)
    Ref<SceneObject> staminaBar;      // shown while stamina is below its maximum (from the interface)
    Ref<Slider> sensitivitySlider;    // options (from the interface): "Sensitivity", up to 40
    Ref<Slider> volumeSlider;         // "Volume", up to 1
    Ref<Slider> musicSlider;          // "MusicVolume", up to 1
    Ref<SoundContr> soundController;  // on this object or a child (first frame)
    Ref<SceneObject> mainCamera;      // scene data, else the child tagged "MainCamera", else the first child
    Ref<SceneObject> heldItem;        // the pickable item last targeted, and then carried
    Ref<SceneObject> holdPoint;       // scene data: where a carried item sits; a child of the camera object
    Ref<AudioSource> footstepSource;  // the audio source on this object (first frame)
    Vec2 inputVector{0.0f};           // movement input of this physics tick, length ≤ 1
    Vec3 moveDirection{0.0f};         // m/s passed to the mover this physics tick

    // Movement and sound tuning (scene data).
    bool m_IsWalking = true;             // not running this physics tick
    float m_WalkSpeed = 4.2f;            // m/s
    float m_RunSpeed = 7.0f;             // m/s, while running with stamina ≥ 0
    float m_RunstepLenghten = 0.7f;      // stride factor when running: longer, fewer steps
    float m_JumpSpeed = 5.0f;            // m/s up at take-off
    float m_StickToGroundForce = 10.0f;  // m/s down while grounded, to follow slopes and stairs down
    float m_GravityMultiplier = 2.0f;    // × the world's gravity while airborne
    bool m_UseFovKick = true;
    bool m_UseHeadBob = true;
    float m_StepInterval = 2.5f;                 // step speed (m/s × stride factor) × seconds per footstep
    std::vector<AudioClipRef> m_FootstepSounds;  // one is picked per step, never the same twice running
    AudioClipRef m_JumpSound;
    AudioClipRef m_LandSound;
    LookHelper m_MouseLook;  // yaw on this object, pitch on the camera, ±80°
    FovKick m_FovKick;       // the camera's field of view widens while running
    HeadBob m_HeadBob;       // the camera sways and dips with the steps
    LandingBob m_JumpBob;    // the camera sinks a little on landing

    // ---- Interactions ----
    LookRay centreRay;                  // from the camera through the screen centre, every frame
    LookHit lastHit;                    // the latest targeting cast (pick, door or lock)
    bool pickBound = false;             // the pick action listens to pickButton
    Ref<DoorContrScript> targetDoor;    // the door under the centre ray, or none
    Ref<Button> doorActionButton;       // the Button of the interface's doorButton (first frame)
    bool doorBound = false;             // ControlDoor listens to doorActionButton
    Ref<LockControl> targetLock;        // the padlock under the centre ray, or none
    Ref<Button> lockActionButton;       // the Button of the interface's lockButton (first frame)
    bool lockBound = false;             // OpenLock listens to lockActionButton
    bool hasKey = false;                // the key ("Key") has been picked up
    bool hasActivateItem = false;       // "ItemForActivate" picked up
    bool hasDeactivateItem = false;     // "ItemForDisactivate" picked up
    bool hasLoot = false;               // "Loot" picked up
    bool objectActivated = false;       // ActivateObject has been used
    bool objectDeactivated = false;     // DisActivateObject has been used
    int foodCount = 0;                  // food carried; never below 0
    Ref<HidingCam> currentHidingPlace;  // the hiding place whose zone the player is in, or none
    Ref<Slider> throwForceSlider;       // the force meter (from the interface), maximum 2.3
    float throwForce = 1.0f;            // × the throw direction, as an impulse; from the meter on release
    bool isChargingThrow = false;       // the meter is sweeping
    Sequence chargeSequence;            // the running meter sweep (reads as whether it runs)
    AudioClipRef throwClip;             // scene data: on throwing
    AudioClipRef doorClip;              // scene data: on using a door
    AudioClipRef lockClip;              // scene data: on opening a padlock
    Ref<SceneObject>
        activationObject;  // scene data: hidden on the first frame, shown by the activation sequence
    Ref<SceneObject> deactivationObject;  // scene data: hidden by DisActivateObject

    // ---- Food, hiding, winning and being caught ----
    AudioClipRef eatClip;                // scene data
    AudioClipRef caughtClip;             // scene data
    bool isHiding = false;               // in a hiding place (Hide until UnHide)
    bool isLevelWon = false;             // WinGame has run
    Ref<SceneObject> finalEscapeObject;  // scene data: shown by the last level's closing sequence

    FirstPersonController();

    /// Takes the layer "Carried" out of the mover's collideWith before its
    /// capsule is made, so the player walks on with an item in his hands.
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void RunButtonDown();
    void RunButtonUp();
    void CheckStartSettings();
    void UpdateSensitOptions();
    void ControlDoor();
    void OpenLock();
    void DropButtonDown();
    void DropButtonUp();
    void ActivateObject();
    void DisActivateObject();
    void EatFood();
    void Hide();
    void UnHide();
    void WinGame();
    void GameOver();

    /// The level number a scene name stands for: a whole decimal number, else none.
    static std::optional<int> ParseLevelNumber(std::string_view sceneName);

    static void Register(TypeBuilder<FirstPersonController>& t);

private:
    // Frame tick steps.
    LookRay ScreenCentreRay() const;
    void PickTargeting();
    void DoorTargeting();
    void LockTargeting();
    /// What the player can use right now, for the renderer's highlight: a
    /// loose item he could pick up, a padlock he holds the key to, or an
    /// unlocked door, seen first along the centre ray; null for none.
    SceneObject* UsableTarget() const;
    void UpdateStamina(float dt);
    void ReadButtons();
    void CheckLanding();
    void UpdateCarriedItem(float dt);
    // Physics tick steps.
    void ProgressStepCycle(float stepSpeed, bool moving);
    void PlayFootstep();
    void UpdateCameraPosition(float stepSpeed, bool moving);
    void PushBodiesHit();

    void PickItem();
    void Throw();
    std::optional<LookHit> Cast(float reach, uint32_t mask);
    void PlayOnce(const AudioClipRef& clip);
    void SetLayerOf(SceneObject& o, int layer);

    Sequence ThrowChargeSequence();
    Sequence ShortWinSequence();
    Sequence LongWinSequence();
    Sequence ActivationSequence();
    Sequence FinalEscapeSequence();
    Sequence CaughtSequence();

    Ref<CharacterMover> mover_;
    Vec3 originalCameraPosition_{0.0f};
    CollisionFlags collisionFlags_ = CollisionFlags::None;  // of the last move
    Vec3 lastVelocity_{0.0f};  // m/s the last move achieved: what a body walked into is pushed with
    struct MoverContact {
        Ref<Collider> collider;
        Vec3 point{0.0f};
    };
    std::vector<MoverContact> contacts_;  // what the move under way touched
    bool moved_ = false;  // the mover has made its first move (before it, "grounded" means nothing)
    float stepCycle_ = 0.0f;
    float nextStep_ = 0.0f;
    int lastFootstep_ = -1;
    int heldItemLayer_ = 0;  // the carried item's own layer, given back when it is thrown
    Ref<SceneObject> seen_;  // what the centre ray met first this frame (any layer), or none
};

}  // namespace hh
