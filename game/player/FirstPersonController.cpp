/*
 * Runs the player of a level: aiming, moving, carrying, hiding, winning and being caught. The
 * frame tick casts rays from the screen centre to choose the item, door and lock aimed at, then
 * handles stamina, looking, buttons and the carried item. The physics tick turns input into one
 * step of the mover and drives footsteps and camera from the result. Interface buttons call
 * operations that act on the targets the frame tick left behind, while trigger volumes set the
 * item flags that some wins need. OnStart must find the interface's sliders before it loads the
 * settings, and wins are recorded through WinGame.
 */
#include "game/player/FirstPersonController.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/controls_ads/ControlTypeScript.h"
#include "game/flow/UIController.h"
#include "game/player/HidingCam.h"
#include "game/world/DoorContrScript.h"
#include "game/world/LockControl.h"
#include "game/world/SoundContr.h"

namespace hh {

namespace {

// The three overloads skip an unset reference, so a level whose interface lacks a widget still
// runs. Buttons and sliders are switched through the object they sit on.
void Show(const Ref<SceneObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

void Show(const Ref<Button>& b, bool shown) {
    if (b) b->Object().SetActive(shown);
}

void Show(const Ref<Slider>& s, bool shown) {
    if (s) s->Object().SetActive(shown);
}

bool IsOneOf(int level, std::initializer_list<int> levels) {
    return std::find(levels.begin(), levels.end(), level) != levels.end();
}

// The layers a targeting cast looks at: the named one only, or none when the
// project has no layer of that name.
uint32_t OnlyLayer(const Engine& e, std::string_view name) {
    // A missing layer has a negative index and gives the mask 0, which Cast treats as a miss
    // without asking the physics.
    const int layer = e.LayerByName(name);
    return layer >= 0 ? LayerBit(layer) : 0u;
}

// Every layer but the player's own, so that rays from the camera (inside the
// player's capsule) never stop at the player.
uint32_t AllButPlayer(const Engine& e) {
    const int layer = e.LayerByName("Player");
    return layer >= 0 ? kAllLayers & ~LayerBit(layer) : kAllLayers;
}

// A vector no longer than 0.00001 becomes zero instead of being divided by its length. With no
// input the walking direction therefore stays exactly zero rather than turning into NaN.
Vec3 NormalizedOrZero(Vec3 v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0.0f);
}

}  // namespace

// Both ticks are needed: aiming, looking and buttons go by the frame, the mover by the fixed step.
FirstPersonController::FirstPersonController() {
    SetTicks(kTickUpdate | kTickFixed);
}

// Accepts a scene name only if the whole of it is a decimal integer that fits an int: "12" gives
// 12, while "12a", "TestHouse" and an empty name give nothing. from_chars stops at the first
// character it cannot use, so the end position has to be compared with the end of the name.
std::optional<int> FirstPersonController::ParseLevelNumber(std::string_view sceneName) {
    int value = 0;
    const char* first = sceneName.data();
    const char* last = first + sceneName.size();
    if (first == last) return std::nullopt;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

// ---- creation and first frame ----

void FirstPersonController::OnCreate() {
    // Every OnCreate of a scene runs before any OnEnable, and the mover's
    // capsule is made from its fields after its OnEnable: in time.
    const int carried = GetEngine().LayerByName("Carried");
    // PickItem puts the item in hand on the "Carried" layer. With that layer out of the mover's
    // mask, the player does not bump into what he holds in front of him.
    if (CharacterMover* m = Object().GetComponent<CharacterMover>(); m && carried >= 0)
        m->collideWith.bits &= ~LayerBit(carried);
}

// Clears the state of the level, takes sliders and buttons from the UIController on the object
// named "Canvas", loads the settings, and then sets up mover, camera and sound. Without that
// interface the references stay as they were, and the null tests elsewhere skip the unset ones.
void FirstPersonController::OnStart() {
    Engine& engine = GetEngine();
    isChased = false;
    // A scene that is not a level ("TestHouse", a test's own) keeps the number it has.
    if (auto level = ParseLevelNumber(engine.ActiveSceneName())) levelNumber = *level;

    if (SceneObject* canvas = engine.FindByName("Canvas"))
        interfaceRef.Reset(canvas->GetComponent<UIController>());
    if (UIController* ui = interfaceRef.Get()) {
        staminaSlider = ui->staminaSlider;
        staminaBar = ui->staminaBar;
        sensitivitySlider = ui->sensitivitySlider;
        volumeSlider = ui->soundVolumeSlider;
        musicSlider = ui->musicVolumeSlider;
        throwForceSlider = ui->throwForceSlider;
        // UIController holds the door and lock buttons as plain objects; adding click listeners
        // needs the Button component on them.
        doorActionButton.Reset(ui->doorButton ? ui->doorButton->GetComponent<Button>() : nullptr);
        lockActionButton.Reset(ui->lockButton ? ui->lockButton->GetComponent<Button>() : nullptr);
    }
    // The same limit ends the rise in ThrowChargeSequence, so a full slider is the strongest
    // throw.
    if (throwForceSlider) throwForceSlider->SetMaxValue(kMaxThrowForce);
    // Found before CheckStartSettings, because a slider moved there can call UpdateSensitOptions,
    // which sets the music volume on this controller.
    soundController.Reset(Object().GetComponentInChildren<SoundContr>());
    Show(staminaBar, false);
    CheckStartSettings();
    if (staminaSlider) staminaSlider->SetMaxValue(1.0f);
    staminaCurrent = staminaMax;

    isCaught = false;
    isCarrying = false;
    isChargingThrow = false;
    // A flag means that the targeting method has added its click listener. It stops a steady aim
    // from adding another one on each frame.
    pickBound = doorBound = lockBound = false;
    objectActivated = objectDeactivated = false;
    hasActivateItem = hasDeactivateItem = hasLoot = false;
    foodCount = 0;
    Show(activationObject, false);
    if (UIController* ui = interfaceRef.Get()) Show(ui->dropButton, false);

    mover_.Reset(Object().GetComponent<CharacterMover>());
    if (mover_) {
        Ref<FirstPersonController> self(this);
        // The callback just records the contact. PushBodiesHit applies the impulses once the move
        // is finished, so no body is pushed while the mover is still working out its path.
        mover_->SetHitCallback([self](const CharacterMover::Hit& hit) {
            if (self && hit.collider) self->contacts_.push_back({Ref<Collider>(hit.collider), hit.point});
        });
    }
    // Placed standing on the floor, the player has not landed there.
    wasGrounded = true;

    if (!mainCamera) {
        // A camera set in the scene wins, then the first child tagged "MainCamera", then the first
        // child of all. This comes before the hold point, the rest position and the field of view,
        // which are read from the camera.
        for (size_t i = 0; i < Object().ChildCount() && !mainCamera; ++i)
            if (Object().Child(i)->CompareTag("MainCamera")) mainCamera.Reset(Object().Child(i));
        if (!mainCamera) mainCamera.Reset(Object().Child(0));
    }
    if (!holdPoint && mainCamera) holdPoint.Reset(mainCamera->FindChild("HoldPoint"));
    // The rest position: the head bob is set up around it, and the landing dip is measured from
    // its height.
    if (mainCamera) originalCameraPosition_ = mainCamera->LocalPosition();
    // The kick widens the view the player's camera shows, from the camera's own.
    if (Camera* camera = mainCamera ? mainCamera->GetComponent<Camera>() : nullptr)
        m_FovKick.fieldOfView = camera->fieldOfView;
    m_FovKick.Setup();
    m_HeadBob.Setup(originalCameraPosition_, m_StepInterval);

    footstepSource.Reset(Object().GetComponent<AudioSource>());
    if (footstepSource && engine.HasPrefs()) footstepSource->SetVolume(engine.Prefs().GetFloat("Volume"));
    if (mainCamera) m_MouseLook.Init(*mainCamera);
    // Comes after CheckStartSettings, when the sliders hold the stored values. This call writes
    // the sliders back to the store, so run earlier it would replace the saved settings with the
    // scene's slider positions. It also gives the look helper its first sensitivity.
    UpdateSensitOptions();
}

void FirstPersonController::CheckStartSettings() {
    if (!GetEngine().HasPrefs()) return;
    PreferenceStore& prefs = GetEngine().Prefs();
    // Read all three before touching a slider: sliders bound to
    // UpdateSensitOptions write every slider's value back as each one moves.
    const float sensitivity = prefs.GetFloat("Sensitivity");
    const float volume = prefs.GetFloat("Volume");
    const float music = prefs.GetFloat("MusicVolume");
    // Limits come before values because a slider keeps its value within its range: a stored
    // sensitivity of 12 would be cut down by a lower maximum.
    if (sensitivitySlider) sensitivitySlider->SetMaxValue(40.0f);
    if (volumeSlider) volumeSlider->SetMaxValue(1.0f);
    if (musicSlider) musicSlider->SetMaxValue(1.0f);
    if (sensitivitySlider) {
        sensitivitySlider->SetValue(5.0f);
        sensitivitySlider->SetValue(sensitivity);
    }
    if (volumeSlider) volumeSlider->SetValue(volume);
    if (musicSlider) musicSlider->SetValue(music);
}

// Carries the slider positions to the store and on to the look helper and the music source. A
// missing slider leaves its stored value alone, and that stored value is then the one applied.
// UIController calls this when the options window opens and when it closes.
void FirstPersonController::UpdateSensitOptions() {
    if (!GetEngine().HasPrefs()) return;
    PreferenceStore& prefs = GetEngine().Prefs();
    if (sensitivitySlider) prefs.SetFloat("Sensitivity", sensitivitySlider->Value());
    if (volumeSlider) prefs.SetFloat("Volume", volumeSlider->Value());
    if (musicSlider) prefs.SetFloat("MusicVolume", musicSlider->Value());
    const float sensitivity = sensitivitySlider ? sensitivitySlider->Value() : prefs.GetFloat("Sensitivity");
    m_MouseLook.xSensitivity = sensitivity;
    // Looking is slower on the y axis: a slider at 5 gives 5 for x and 3 for y.
    m_MouseLook.ySensitivity = 0.6f * sensitivity;
    if (soundController && soundController->audioSource)
        soundController->audioSource->SetVolume(prefs.GetFloat("MusicVolume"));
}

// ---- frame tick ----

void FirstPersonController::OnUpdate() {
    const float dt = GetEngine().DeltaTime();
    // Set first, because the three targeting methods cast along it. It follows the view as it was
    // before this frame's look input, which is applied further down.
    centreRay = ScreenCentreRay();
    if (soundController) {
        if (isChased)
            soundController->PlayCatchSound();
        else
            soundController->PlayMusicSound();
    }
    // Must run before UsableTarget: its ray, which passes through no layer but the player's own,
    // fills seen_, and the door and lock targets are checked against that. The lock ray is cast
    // last, so lastHit ends the frame with its result.
    PickTargeting();
    DoorTargeting();
    LockTargeting();
    if (RenderSystem* render = RenderSystem::Of(GetEngine())) render->SetHighlight(UsableTarget());
    UpdateStamina(dt);
    if (mainCamera)
        m_MouseLook.LookRotation(Object(), *mainCamera,
                                 LookHelper::ReadInput(GetEngine(), ControlTypeScript::controlType));
    ReadButtons();
    CheckLanding();
    UpdateCarriedItem(dt);
}

// Turns the centre pixel into offsets from -1 to 1 and scales them by the tangent of half the
// field of view. At 1920 by 1080 the pixel (960, 540) gives 0 and 0, straight ahead; a width of 5
// gives pixel 2 and 2 * 2 / 5 - 1 = -0.2. Without a camera the player's own position and rotation
// serve.
LookRay FirstPersonController::ScreenCentreRay() const {
    const SceneObject* cam = mainCamera ? mainCamera.Get() : &Object();
    int w = UiSystem::kDefaultWidth, h = UiSystem::kDefaultHeight;
    if (const UiSystem* ui = UiSystem::Of(GetEngine())) {
        w = ui->ScreenWidth();
        h = ui->ScreenHeight();
    }
    // The centre in whole pixels, through a pinhole camera with the current
    // field of view: on an odd screen size it lies half a pixel off the middle.
    const float nx = 2.0f * static_cast<float>(w / 2) / static_cast<float>(w) - 1.0f;
    const float ny = 2.0f * static_cast<float>(h / 2) / static_cast<float>(h) - 1.0f;
    // The physics tick writes this same angle to the camera, so the ray matches the picture while
    // the kick widens the view.
    const float t = std::tan(glm::radians(m_FovKick.fieldOfView) * 0.5f);
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    LookRay ray;
    ray.origin = cam->Position();
    ray.direction = glm::normalize(cam->Rotation() * Vec3(nx * t * aspect, ny * t, 1.0f));
    return ray;
}

// Looks along centreRay for a hit within reach on the layers of the mask and leaves a copy in
// lastHit. No physics system or an empty mask counts as a miss, and a miss resets lastHit, so no
// old hit lingers there.
std::optional<LookHit> FirstPersonController::Cast(float reach, uint32_t mask) {
    PhysicsSystem* physics = PhysicsSystem::Of(GetEngine());
    std::optional<RaycastHit> hit;
    if (physics && mask != 0)
        hit = physics->Raycast(centreRay.origin, centreRay.direction, reach, mask, mover_.Get());
    if (!hit) {
        lastHit = LookHit{};
        return std::nullopt;
    }
    LookHit h;
    h.hit = true;
    h.object.Reset(hit->object);
    h.point = hit->point;
    h.normal = hit->normal;
    h.distance = hit->distance;
    lastHit = h;
    return h;
}

void FirstPersonController::PickTargeting() {
    UIController* ui = interfaceRef.Get();
    const auto hit = Cast(kPickReach, AllButPlayer(GetEngine()));
    // Kept whatever the object is, a wall included, because UsableTarget has to know what the eye
    // meets first.
    seen_.Reset(hit ? hit->object.Get() : nullptr);
    if (!hit) {
        if (ui) Show(ui->pickButton, false);
        return;
    }
    SceneObject* o = hit->object.Get();
    // While something is carried, heldItem must go on naming it, so looking at another item
    // changes nothing here.
    if (!o || !o->CompareTag("Pick") || isCarrying) return;
    // Until PickItem runs, this is merely the item looked at. isCarrying tells the two meanings
    // apart, so code that acts on a carried item has to test it.
    heldItem.Reset(o);
    if (!ui) return;
    Show(ui->pickButton, true);
    // Added once and not on each frame, since a click runs all listeners and would call PickItem
    // several times. PickItem removes the listener and clears the flag.
    if (!pickBound && ui->pickButton) {
        Ref<FirstPersonController> self(this);
        ui->pickButton->onClick.AddListener([self] {
            if (self) self->PickItem();
        });
        pickBound = true;
    }
}

// Keeps targetDoor while an object tagged "Door" on the door layer is within reach, and ties the
// button to ControlDoor for that time. Looking away clears the target and the listener together,
// so a click cannot act on a door that is no longer aimed at.
void FirstPersonController::DoorTargeting() {
    UIController* ui = interfaceRef.Get();
    const auto hit = Cast(kDoorReach, OnlyLayer(GetEngine(), "DoorMainLayer"));
    SceneObject* o = hit ? hit->object.Get() : nullptr;
    if (o && o->CompareTag("Door")) {
        targetDoor.Reset(o->GetComponent<DoorContrScript>());
        if (targetDoor && targetDoor->isUnlocked && ui) Show(ui->doorButton, true);
        if (!doorBound && doorActionButton) {
            Ref<FirstPersonController> self(this);
            doorActionButton->onClick.AddListener([self] {
                if (self) self->ControlDoor();
            });
            doorBound = true;
        }
        return;
    }
    targetDoor.Reset();
    if (ui) Show(ui->doorButton, false);
    if (doorActionButton) doorActionButton->onClick.RemoveAllListeners();
    doorBound = false;
}

// Works as DoorTargeting does, on the lock layer and for OpenLock, but the aim counts only after
// OnTriggerEnter has set hasKey.
void FirstPersonController::LockTargeting() {
    UIController* ui = interfaceRef.Get();
    const auto hit = Cast(kLockReach, OnlyLayer(GetEngine(), "LockLayer"));
    SceneObject* o = hit ? hit->object.Get() : nullptr;
    if (o && o->CompareTag("Lock")) {
        // Without the key a padlock is not even looked at: nothing changes.
        if (!hasKey) return;
        targetLock.Reset(o->GetComponent<LockControl>());
        if (ui) Show(ui->lockButton, true);
        if (!lockBound && lockActionButton) {
            Ref<FirstPersonController> self(this);
            lockActionButton->onClick.AddListener([self] {
                if (self) self->OpenLock();
            });
            lockBound = true;
        }
        return;
    }
    // Target, button, listener and flag are cleared as a set. A flag left true would keep the next
    // padlock from getting its listener.
    targetLock.Reset();
    if (ui) Show(ui->lockButton, false);
    if (lockActionButton) lockActionButton->onClick.RemoveAllListeners();
    lockBound = false;
}

SceneObject* FirstPersonController::UsableTarget() const {
    SceneObject* seen = seen_.Get();
    // Nothing is offered for use once the player is caught, or while he hides.
    if (!seen || isCaught || isHiding) return nullptr;
    // The door and lock rays look at their own layers only, through walls; a
    // target glows only when it (or a part of it, such as the padlock on a
    // leaf) is also what the eye meets first.
    auto seenIn = [seen](const SceneObject& o) {
        // Climbs from the object seen through its parents, so a hit on a part counts for the
        // whole: a padlock mounted on a door leaf is also seen as part of the door.
        for (const SceneObject* s = seen; s; s = s->Parent())
            if (s == &o) return true;
        return false;
    };
    // The lock is tested before the door. A targeted padlock on a leaf would pass both tests, and
    // this order makes the padlock glow and not the leaf.
    if (const LockControl* lock = targetLock.Get(); lock && seenIn(lock->Object())) return &lock->Object();
    if (const DoorContrScript* door = targetDoor.Get(); door && door->isUnlocked && seenIn(door->Object()))
        return &door->Object();
    if (seen->CompareTag("Pick") && !isCarrying) return seen;
    return nullptr;
}

void FirstPersonController::UpdateStamina(float dt) {
    // Shows the fraction that the previous frame left, such as 0.25 for 5 of 20. A maximum of 0
    // gives an empty bar instead of a division by zero.
    if (staminaSlider) staminaSlider->SetValue(staminaMax > 0.0f ? staminaCurrent / staminaMax : 0.0f);
    // Recovery is added while running too, so below the maximum running costs the difference of
    // the two rates: with a drain of 3 and a recovery of 1, the loss is 2 per second.
    staminaCurrent = std::max(0.0f, staminaCurrent + staminaRegenRate * dt);
    if (staminaCurrent >= staminaMax) {
        staminaCurrent = staminaMax;
        Show(staminaBar, false);
    } else {
        Show(staminaBar, true);
    }
    // After the clamp, so running on an empty bar takes it below 0: the
    // physics tick then walks until the bar refills past 0.
    if (isRunning) staminaCurrent -= staminaDrainRate * dt;
}

void FirstPersonController::ReadButtons() {
    const Input* input = Input::Of(GetEngine());
    if (!input) return;
    const VirtualInput& v = input->Virtual();
    // A press is held until a physics tick uses it, because frames and physics ticks do not come
    // one for one and a press read in a single frame could be missed. The tick uses it on the
    // ground, so a press made in the air waits for the landing.
    if (!jumpRequested) jumpRequested = v.GetButtonDown("Jump");
    // The desktop's run key and an on-screen "Run" touch button, besides the
    // interface's own run button bound in scene data.
    if (v.GetButtonDown("Run")) RunButtonDown();
    if (v.GetButtonUp("Run")) RunButtonUp();
}

void FirstPersonController::CheckLanding() {
    // A first frame without a physics tick has not put the player down yet: no landing from that.
    const bool grounded = mover_ && (moved_ ? mover_->IsGrounded() : wasGrounded);
    // Landing is the change from airborne to grounded between two frames. It starts the camera
    // dip, plays the sound and drops the fall speed gathered in the air.
    if (!wasGrounded && grounded) {
        m_JumpBob.Start();
        PlayOnce(m_LandSound);
        moveDirection.y = 0.0f;
        isJumping = false;
    }
    wasGrounded = grounded;
}

void FirstPersonController::UpdateCarriedItem(float dt) {
    if (!isCarrying || !heldItem || !holdPoint) return;
    SceneObject& item = *heldItem;
    // Held means sitting beside the hold point under the camera object.
    if (item.Parent() != holdPoint->Parent()) return;
    const Vec3 target = holdPoint->Position();
    const Vec3 at = item.Position();
    const float distance = glm::distance(at, target);
    // An item this far away jumps to the hold point; a nearer one moves there at kCarrySpeed. The
    // step is capped at the distance left, so it cannot overshoot: if the speed were 10 and the
    // frame 0.02 s, an item 0.5 away would move 0.2 and one 0.1 away would arrive. A distance of 0
    // is left out, as it would be a divisor.
    if (distance >= kCarrySnapDistance) {
        item.SetPosition(target);
    } else if (distance > 0.0f) {
        const float step = std::min(distance, kCarrySpeed * dt);
        item.SetPosition(at + (target - at) * (step / distance));
    }
    // The clamp to 1 keeps a long frame from turning the item past the hold point's rotation.
    item.SetRotation(
        glm::slerp(item.Rotation(), holdPoint->Rotation(), std::clamp(kCarrySpeed * dt, 0.0f, 1.0f)));
}

// ---- physics tick ----

void FirstPersonController::OnFixedUpdate() {
    // One tick chooses the speed, lays the direction along the ground, adds jump or gravity,
    // moves, and pushes what was hit. Footsteps, bob and kick come last because they depend on the
    // velocity the move really reached.
    if (!mover_) return;
    Engine& engine = GetEngine();
    const float dt = static_cast<float>(Time::kFixedStep);

    // isRunning records just the button; real running also needs stamina that is not below 0.
    const bool running = isRunning && staminaCurrent >= 0.0f;
    const float speed = isCaught ? 0.0f : running ? m_RunSpeed : m_WalkSpeed;
    currentSpeed = speed;
    m_IsWalking = !running;

    const Input* input = Input::Of(engine);
    const float horizontal = input ? input->Virtual().GetAxis("Horizontal") : 0.0f;
    // Holding run drives the player forward without the stick, even when the stamina is spent and
    // he goes at walking speed.
    const float vertical = isRunning ? 1.0f : input ? input->Virtual().GetAxis("Vertical") : 0.0f;
    inputVector = Vec2(horizontal, vertical);
    // A diagonal of (1, 1) becomes about (0.71, 0.71). Shorter input is left as it is, but the
    // direction is normalised again below, so a stick pushed halfway still gives the full speed.
    if (glm::length(inputVector) > 1.0f) inputVector = glm::normalize(inputVector);

    SceneObject& body = Object();
    // Height is dropped here, so the slope of the ground alone decides how the direction tilts.
    const Vec3 forward = NormalizedOrZero(Vec3(body.Forward().x, 0.0f, body.Forward().z));
    const Vec3 right = NormalizedOrZero(Vec3(body.Right().x, 0.0f, body.Right().z));
    Vec3 desired = forward * inputVector.y + right * inputVector.x;
    PhysicsSystem* physics = PhysicsSystem::Of(engine);
    if (physics) {
        // The ground under the player: walking follows its slope.
        const Vec3 centre = body.Position() + body.Rotation() * mover_->center;
        // Neither the player himself nor an item in his hands may count as the ground.
        const uint32_t mask = AllButPlayer(engine) & ~OnlyLayer(engine, "Carried");
        // Taking away the part along the normal leaves a direction parallel to the ground: going
        // along +z up a 45 degree slope, (0, 0, 1) becomes (0, 0.5, 0.5).
        if (auto ground =
                physics->SphereCast(centre, mover_->radius, -kUp, 0.5f * mover_->height, mask, mover_.Get()))
            desired -= ground->normal * glm::dot(desired, ground->normal);
    }
    // On that slope this gives (0, 0.71, 0.71). Just x and z are used, so the horizontal speed is
    // 0.71 of the full one; the vertical part comes from the jump and gravity below.
    desired = NormalizedOrZero(desired);
    moveDirection.x = desired.x * speed;
    moveDirection.z = desired.z * speed;

    if (mover_->IsGrounded()) {
        // A constant downward push replaces gravity on the ground, so no fall speed builds up
        // while standing and the mover stays in contact over small drops. A waiting jump replaces
        // it in the same tick.
        moveDirection.y = -m_StickToGroundForce;
        if (jumpRequested) {
            moveDirection.y = m_JumpSpeed;
            PlayOnce(m_JumpSound);
            jumpRequested = false;
            isJumping = true;
        }
    } else {
        const Vec3 gravity = physics ? physics->World().Gravity() : Vec3(0.0f, -9.81f, 0.0f);
        // x and z were set afresh above, so it is the fall speed that builds up from tick to tick.
        moveDirection += gravity * m_GravityMultiplier * dt;
    }
    // Emptied right before the move, whose hit callback fills it; otherwise contacts of earlier
    // ticks would be pushed again.
    contacts_.clear();
    collisionFlags_ = mover_->Move(moveDirection * dt);
    // Has to come before lastVelocity_ takes its new value, because the push uses the velocity of
    // the tick before.
    PushBodiesHit();
    lastVelocity_ = mover_->Velocity();
    // From now on CheckLanding goes by the mover's own grounded state.
    moved_ = true;

    const Vec3 v = mover_->Velocity();
    // Both real speed and input are required: pushing against a wall without getting anywhere
    // makes no steps, and neither does being moved without input.
    const bool moving = mover_->IsGrounded() && glm::length(Vec2(v.x, v.z)) > 0.01f &&
                        (inputVector.x != 0.0f || inputVector.y != 0.0f);
    // The factor stretches the stride while running: at 0.5 the cycle grows half as fast as the
    // distance, so a step covers twice m_StepInterval.
    const float stepSpeed = speed * (m_IsWalking ? 1.0f : m_RunstepLenghten);
    ProgressStepCycle(stepSpeed, moving);
    UpdateCameraPosition(stepSpeed, moving);
    m_FovKick.Update(dt, m_UseFovKick && !m_IsWalking && moving);
    if (Camera* camera = mainCamera ? mainCamera->GetComponent<Camera>() : nullptr)
        camera->fieldOfView = m_FovKick.fieldOfView;
}

// Goes by distance and not by time, so a faster player steps more often. With an interval of 5, a
// step taken at 5.1 makes the next one due beyond 10.1. Standing still keeps the count where it
// is.
void FirstPersonController::ProgressStepCycle(float stepSpeed, bool moving) {
    if (moving) stepCycle_ += stepSpeed * static_cast<float>(Time::kFixedStep);
    if (stepCycle_ <= nextStep_) return;
    nextStep_ = stepCycle_ + m_StepInterval;
    PlayFootstep();
}

void FirstPersonController::PlayFootstep() {
    if (!mover_ || !mover_->IsGrounded() || m_FootstepSounds.empty()) return;
    const int count = static_cast<int>(m_FootstepSounds.size());
    int pick = 0;
    if (count > 1) {
        // Any but the last one played, so no two steps sound the same.
        const bool avoid = lastFootstep_ >= 0 && lastFootstep_ < count;
        // One value fewer is drawn, and draws from the last sound upwards move up by one. With 4
        // sounds and sound 1 played last, the draws 0, 1 and 2 become 0, 2 and 3.
        pick = GetEngine().Rng().Range(0, avoid ? count - 1 : count);
        if (avoid && pick >= lastFootstep_) ++pick;
    }
    lastFootstep_ = pick;
    PlayOnce(m_FootstepSounds[static_cast<size_t>(pick)]);
}

// While the player moves with the bob on, the whole position comes from the bob. Otherwise just
// the height returns to rest, and x and z stay where the last bob left them. The landing dip is
// taken off the height in both cases.
void FirstPersonController::UpdateCameraPosition(float stepSpeed, bool moving) {
    if (!mainCamera) return;
    m_JumpBob.Update(static_cast<float>(Time::kFixedStep));
    Vec3 p;
    if (m_UseHeadBob && moving) {
        p = m_HeadBob.DoHeadBob(stepSpeed, static_cast<float>(Time::kFixedStep));
        p.y -= m_JumpBob.Offset();
    } else {
        p = mainCamera->LocalPosition();
        p.y = originalCameraPosition_.y - m_JumpBob.Offset();
    }
    mainCamera->SetLocalPosition(p);
}

void FirstPersonController::PushBodiesHit() {
    // Standing on something pushes nothing; walking into a loose body does,
    // with the velocity the player had when he ran into it (the move that hit
    // it was slowed by it).
    if (collisionFlags_ == CollisionFlags::Below) return;
    for (const MoverContact& c : contacts_) {
        if (!c.collider) continue;
        Rigidbody* body = c.collider->AttachedRigidbody();
        // Colliders without a rigidbody have nothing to push, and impulses do not move kinematic
        // bodies.
        if (!body || !body->IsActiveAndEnabled() || body->isKinematic) continue;
        body->AddImpulseAtPosition(lastVelocity_ * kPushFactor, c.point);
    }
}

// ---- trigger volumes ----

void FirstPersonController::OnTriggerEnter(Collider& other) {
    // What a volume does is decided by its object's name, or by the tag for food, so renaming such
    // an object in a scene cuts its link to this code.
    SceneObject& o = other.Object();
    const std::string& name = o.Name();
    UIController* ui = interfaceRef.Get();
    Engine& engine = GetEngine();
    if (name == "Bed") {
        if (ui) Show(ui->hideButton, true);
        // Hide and UnHide act on this place and do nothing while it is unset.
        currentHidingPlace.Reset(o.GetComponent<HidingCam>());
    }
    if (name == "Key") {
        engine.Destroy(&o, 0.3);
        if (ui) Show(ui->keyIcon, true);
        hasKey = true;
    }
    if (name == "ItemForActivate") {
        hasActivateItem = true;
        engine.Destroy(&o, 0.4);
        if (ui) Show(ui->pickupNotice, true);
    }
    if (name == "ItemForDisactivate") {
        hasDeactivateItem = true;
        engine.Destroy(&o, 0.4);
        if (ui) Show(ui->pickupNotice, true);
    }
    if (name == "Loot") {
        engine.Destroy(&o, 0.4);
        hasLoot = true;
        if (ui) Show(ui->pickupNotice, true);
    }
    // Offered when the matching item has been picked up and not after use: ActivateObject sets
    // objectActivated, which keeps the button away on later visits.
    if (name == "ActivateObj" && !objectActivated && hasActivateItem && ui) Show(ui->activateButton, true);
    if (name == "DisActivateObj" && !objectDeactivated && hasDeactivateItem && ui)
        Show(ui->deactivateButton, true);
    // On these levels bringing the loot home wins, on level 15 after a timed escape. OpenLock wins
    // 1, 6 and 12, DisActivateObject wins 3, 4 and 13, and ActivationSequence wins without testing
    // the level.
    if (name == "Home" && hasLoot && IsOneOf(levelNumber, {2, 7, 8, 9, 10, 14, 15})) {
        if (levelNumber == 15)
            FinalEscapeSequence();
        else
            WinGame();
    }
    if (o.CompareTag("Donut")) {
        ++foodCount;
        engine.Destroy(&o);
        if (ui) {
            Show(ui->eatButton, true);
            if (ui->foodCountText) ui->foodCountText->text = std::to_string(foodCount);
        }
    }
}

void FirstPersonController::OnTriggerExit(Collider& other) {
    const std::string& name = other.Object().Name();
    UIController* ui = interfaceRef.Get();
    // Leaving the zone takes the button away even if it was not used; entering again brings it
    // back under the same conditions.
    if (name == "ActivateObj" && ui) Show(ui->activateButton, false);
    if (name == "DisActivateObj" && ui) Show(ui->deactivateButton, false);
    // Leaving the zone while hidden keeps the hiding place, so UnHide still works.
    if (name == "Bed" && !isHiding) {
        if (ui) Show(ui->hideButton, false);
        currentHidingPlace.Reset();
    }
}

// ---- operations ----

void FirstPersonController::RunButtonDown() {
    isRunning = true;
}

void FirstPersonController::RunButtonUp() {
    isRunning = false;
}

void FirstPersonController::ControlDoor() {
    if (DoorContrScript* door = targetDoor.Get()) {
        if (door->isOpen)
            door->CloseDoor();
        else
            door->OpenDoor();
    }
    PlayOnce(doorClip);
}

void FirstPersonController::OpenLock() {
    LockControl* lock = targetLock.Get();
    if (!lock) return;
    lock->OpenLock();
    PlayOnce(lockClip);
    // On other levels an opened lock just clears the way and the level goes on.
    if (IsOneOf(levelNumber, {1, 6, 12})) WinGame();
}

// Turns the item aimed at into the carried one: its body is made nearly weightless, it is placed
// at the hold point under the same parent, and it moves to the "Carried" layer. Throw takes the
// item through the opposite steps, so a change to one method usually needs its counterpart in the
// other.
void FirstPersonController::PickItem() {
    SceneObject* item = heldItem.Get();
    if (!item || !holdPoint) return;
    if (Rigidbody* body = item->GetComponent<Rigidbody>()) {
        body->SetAngularDrag(10.0f);
        body->SetDrag(10.0f);
        body->SetUseGravity(false);
        body->SetMass(0.0f);  // kept as the smallest positive mass: still a body, nearly weightless
    }
    isCarrying = true;
    item->SetPosition(holdPoint->Position());
    item->SetRotation(holdPoint->Rotation());
    // UpdateCarriedItem follows the hold point just while the item and the hold point share this
    // parent.
    item->SetParent(holdPoint->Parent(), true);
    const int carried = GetEngine().LayerByName("Carried");
    // An item already on "Carried" must not overwrite heldItemLayer_, or Throw would return it to
    // "Carried" instead of its own layer.
    if (carried >= 0 && item->Layer() != carried) {
        heldItemLayer_ = item->Layer();
        SetLayerOf(*item, carried);
    }
    pickBound = false;
    if (UIController* ui = interfaceRef.Get()) {
        // Listener and flag go together, so the next item aimed at binds the button again.
        if (ui->pickButton) ui->pickButton->onClick.RemoveAllListeners();
        Show(ui->pickButton, false);
        Show(ui->dropButton, true);
    }
    Show(throwForceSlider, false);
}

void FirstPersonController::DropButtonDown() {
    // A second press during a charge is ignored, so it cannot start the meter over.
    if (isChargingThrow) return;
    chargeSequence = ThrowChargeSequence();
    Show(throwForceSlider, true);
}

void FirstPersonController::DropButtonUp() {
    // Stopped before the slider is read, so the force is the one shown at the release. Without a
    // slider throwForce keeps its earlier value.
    chargeSequence.Stop();
    isChargingThrow = false;
    if (throwForceSlider) throwForce = throwForceSlider->Value();
    Show(throwForceSlider, false);
    Throw();
}

void FirstPersonController::Throw() {
    SceneObject* item = heldItem.Get();
    // Only what is carried is thrown: a release with empty hands must not
    // fling the item merely looked at.
    if (isCarrying && item) {
        Rigidbody* body = item->GetComponent<Rigidbody>();
        if (body) {
            // Fixed values that end the weightless state set by PickItem; what the body had before
            // it was picked up is not stored.
            body->SetUseGravity(true);
            body->SetMass(1.0f);
            body->SetDrag(0.05f);
            body->SetAngularDrag(0.0f);
        }
        isCarrying = false;
        PlayOnce(throwClip);
        // Freed from the camera's object, or the item would go on following the view instead of
        // flying.
        item->SetParent(nullptr, true);
        if (item->Layer() == GetEngine().LayerByName("Carried")) SetLayerOf(*item, heldItemLayer_);
        const Vec3 f = mainCamera ? mainCamera->Forward() : Object().Forward();
        // Adds lift to the view direction: looking level along +z gives (0, 5, 10), and at the
        // full force of 2.3 the impulse is (0, 11.5, 23).
        const Vec3 direction(f.x * 10.0f, f.y + 5.0f, f.z * 10.0f);
        if (body) body->AddImpulse(direction * throwForce);
    }
    pickBound = false;
    if (UIController* ui = interfaceRef.Get()) Show(ui->dropButton, false);
}

void FirstPersonController::ActivateObject() {
    // Set right away and not after the wait, so walking into the zone again does not bring the
    // button back.
    objectActivated = true;
    ActivationSequence();
    if (UIController* ui = interfaceRef.Get()) Show(ui->activateButton, false);
}

void FirstPersonController::DisActivateObject() {
    objectDeactivated = true;
    Show(deactivationObject, false);
    if (UIController* ui = interfaceRef.Get()) Show(ui->deactivateButton, false);
    // Unlike activation, this wins at once, with no time to survive first.
    if (IsOneOf(levelNumber, {3, 4, 13})) WinGame();
}

void FirstPersonController::EatFood() {
    if (foodCount > 0) {
        --foodCount;
        staminaCurrent += kFoodStamina;  // the next frame tick clamps it to the maximum
        PlayOnce(eatClip);
    }
    UIController* ui = interfaceRef.Get();
    if (!ui) return;
    if (ui->foodCountText) ui->foodCountText->text = std::to_string(foodCount);
    // After the last piece the button goes and the count is blanked rather than showing 0. A call
    // with no food left changes no stamina and still refreshes both.
    if (foodCount <= 0) {
        Show(ui->eatButton, false);
        if (ui->foodCountText) ui->foodCountText->text.clear();
    }
}

void FirstPersonController::Hide() {
    HidingCam* place = currentHidingPlace.Get();
    if (!place) return;
    GetEngine().SetTimeScale(1.0);
    place->ActivateHideCamera();
    // From here on OnTriggerExit keeps the hiding place and UsableTarget offers nothing.
    isHiding = true;
    if (UIController* ui = interfaceRef.Get()) {
        // UnHide shows this same set again, and playControl5 is in neither list. A control added
        // here alone would stay hidden after the player comes out.
        for (auto* c : {&ui->playControl1, &ui->playControl3, &ui->playControl2, &ui->playControl4,
                        &ui->playControl7, &ui->playControl6})
            Show(*c, false);
        Show(ui->leaveHidingButton, true);
        Show(ui->hideButton, false);
    }
}

void FirstPersonController::UnHide() {
    HidingCam* place = currentHidingPlace.Get();
    if (!place) return;
    GetEngine().SetTimeScale(1.0);
    place->DisActivateHideCamera();
    isHiding = false;
    if (UIController* ui = interfaceRef.Get()) {
        Show(ui->leaveHidingButton, false);
        for (auto* c : {&ui->playControl1, &ui->playControl3, &ui->playControl2, &ui->playControl4,
                        &ui->playControl7, &ui->playControl6})
            Show(*c, true);
    }
}

void FirstPersonController::WinGame() {
    isLevelWon = true;
    if (GetEngine().HasPrefs()) {
        PreferenceStore& prefs = GetEngine().Prefs();
        // The stored number is raised and not lowered: winning level 3 again with 7 stored leaves
        // 7. MainMenuScript::UnlockCompletedLevels opens the level buttons from it.
        if (prefs.GetInt("CompletedLevels") < levelNumber) prefs.SetInt("CompletedLevels", levelNumber);
    }
    // The two sequences differ in how long they wait before showing the level-complete panel;
    // progress is already stored by then.
    if (levelNumber == 6 || levelNumber == 12)
        LongWinSequence();
    else
        ShortWinSequence();
}

void FirstPersonController::GameOver() {
    CaughtSequence();
}

// ---- helpers ----

void FirstPersonController::PlayOnce(const AudioClipRef& clip) {
    if (footstepSource && clip) footstepSource->PlayOneShot(clip);
}

void FirstPersonController::SetLayerOf(SceneObject& o, int layer) {
    o.SetLayer(layer);
    // The object's layer alone does not move its body to another collision layer.
    if (PhysicsSystem* physics = PhysicsSystem::Of(GetEngine()))
        for (Collider* c : o.GetComponents<Collider>())
            if (c->Body().IsValid()) physics->World().SetLayer(c->Body(), o.Layer());
}

// ---- timed sequences ----

Sequence FirstPersonController::ThrowChargeSequence() {
    // The meter is the slider's value (a slider keeps it within 0..2.3); one
    // step per frame: each wait is a hundredth of a frame, so it lasts one frame.
    float own = 0.0f;
    // Without a slider the meter lives in own, clamped to the same range, so the loops below
    // behave alike in both cases.
    auto meter = [&]() { return throwForceSlider ? throwForceSlider->Value() : own; };
    auto setMeter = [&](float v) {
        if (throwForceSlider)
            throwForceSlider->SetValue(v);
        else
            own = std::clamp(v, 0.0f, kMaxThrowForce);
    };
    // DropButtonDown reads this flag to ignore another press.
    isChargingThrow = true;
    setMeter(0.0f);
    bool rising = true;
    // The meter cannot pass 2.3, so the comparison would not end this loop; reaching the top
    // clears rising, and that does.
    while (meter() <= kMaxThrowForce && rising) {
        co_await WaitSeconds(GetEngine().DeltaTime() * 0.01);
        setMeter(meter() + kThrowChargeStep);
        if (meter() >= kMaxThrowForce) rising = false;
    }
    // The mirror image of the rise: the meter is held at 0 or above, and reaching 0 sets rising
    // and ends the loop.
    while (meter() >= 0.0f && !rising) {
        co_await WaitSeconds(GetEngine().DeltaTime() * 0.01);
        setMeter(meter() - kThrowChargeStep);
        if (meter() <= 0.0f) rising = true;
    }
    isChargingThrow = false;
    chargeSequence = ThrowChargeSequence();
}

Sequence FirstPersonController::ShortWinSequence() {
    co_await WaitSeconds(kShortWinDelay);
    if (UIController* ui = interfaceRef.Get()) Show(ui->levelCompletePanel, true);
}

Sequence FirstPersonController::LongWinSequence() {
    co_await WaitSeconds(kLongWinDelay);
    if (UIController* ui = interfaceRef.Get()) Show(ui->levelCompletePanel, true);
}

Sequence FirstPersonController::ActivationSequence() {
    // Visible during the wait and hidden afterwards, whether the level was won or not.
    Show(activationObject, true);
    co_await WaitSeconds(kActivationDelay);
    // The ten seconds are to be survived: a player caught meanwhile has lost.
    if (!isCaught) WinGame();
    Show(activationObject, false);
}

Sequence FirstPersonController::FinalEscapeSequence() {
    Show(finalEscapeObject, true);
    if (UIController* ui = interfaceRef.Get())
        for (auto* c : {&ui->playControl4, &ui->playControl5, &ui->playControl6, &ui->playControl1,
                        &ui->playControl2, &ui->playControl3})
            Show(*c, false);
    co_await WaitSeconds(kFinalEscapeDelay);
    if (!isCaught) WinGame();  // caught while waiting for the car: no escape
}

Sequence FirstPersonController::CaughtSequence() {
    // Set before the wait so that it works at once: the physics tick uses speed 0, UsableTarget
    // offers nothing, and the timed wins find it set when their own waits end.
    isCaught = true;
    if (UIController* ui = interfaceRef.Get())
        for (auto* c : {&ui->playControl4, &ui->playControl5, &ui->playControl6, &ui->playControl7,
                        &ui->playControl1, &ui->playControl2, &ui->playControl3})
            Show(*c, false);
    // heldItem may also be an item merely looked at, which must stay visible.
    if (isCarrying) Show(heldItem, false);
    PlayOnce(caughtClip);
    co_await WaitSeconds(kCaughtPanelDelay);
    if (UIController* ui = interfaceRef.Get()) Show(ui->gameOverPanel, true);
}

// ---- registry ----

void FirstPersonController::Register(TypeBuilder<FirstPersonController>& t) {
    using F = FirstPersonController;
    // Scene data finds members by these strings, so they must stay the same when a member is
    // renamed. PickItem and Throw have no entry because this class calls them itself.
    // chargeSequence appears as a flag that tells whether the sequence is running, and writing to
    // it has no effect.
    t.Field("isChased", &F::isChased)
        .Field("levelNumber", &F::levelNumber)
        .Field("currentSpeed", &F::currentSpeed)
        .Field("staminaCurrent", &F::staminaCurrent)
        .Field("staminaMax", &F::staminaMax)
        .Field("staminaRegenRate", &F::staminaRegenRate)
        .Field("staminaDrainRate", &F::staminaDrainRate)
        .Field("isRunning", &F::isRunning)
        .Field("isCaught", &F::isCaught)
        .Field("isCarrying", &F::isCarrying)
        .Field("jumpRequested", &F::jumpRequested)
        .Field("isJumping", &F::isJumping)
        .Field("wasGrounded", &F::wasGrounded)
        .Field("interfaceRef", &F::interfaceRef)
        .Field("staminaSlider", &F::staminaSlider)
        .Field("staminaBar", &F::staminaBar)
        .Field("sensitivitySlider", &F::sensitivitySlider)
        .Field("volumeSlider", &F::volumeSlider)
        .Field("musicSlider", &F::musicSlider)
        .Field("soundController", &F::soundController)
        .Field("mainCamera", &F::mainCamera)
        .Field("heldItem", &F::heldItem)
        .Field("holdPoint", &F::holdPoint)
        .Field("footstepSource", &F::footstepSource)
        .Field("inputVector", &F::inputVector)
        .Field("moveDirection", &F::moveDirection)
        .Field("m_IsWalking", &F::m_IsWalking)
        .Field("m_WalkSpeed", &F::m_WalkSpeed)
        .Field("m_RunSpeed", &F::m_RunSpeed)
        .Field("m_RunstepLenghten", &F::m_RunstepLenghten)
        .Field("m_JumpSpeed", &F::m_JumpSpeed)
        .Field("m_StickToGroundForce", &F::m_StickToGroundForce)
        .Field("m_GravityMultiplier", &F::m_GravityMultiplier)
        .Field("m_UseFovKick", &F::m_UseFovKick)
        .Field("m_UseHeadBob", &F::m_UseHeadBob)
        .Field("m_StepInterval", &F::m_StepInterval)
        .Field("m_FootstepSounds", &F::m_FootstepSounds)
        .Field("m_JumpSound", &F::m_JumpSound)
        .Field("m_LandSound", &F::m_LandSound)
        .Field("m_MouseLook", &F::m_MouseLook)
        .Field("m_FovKick", &F::m_FovKick)
        .Field("m_HeadBob", &F::m_HeadBob)
        .Field("m_JumpBob", &F::m_JumpBob)
        .Field("centreRay", &F::centreRay)
        .Field("lastHit", &F::lastHit)
        .Field("pickBound", &F::pickBound)
        .Field("targetDoor", &F::targetDoor)
        .Field("doorActionButton", &F::doorActionButton)
        .Field("doorBound", &F::doorBound)
        .Field("targetLock", &F::targetLock)
        .Field("lockActionButton", &F::lockActionButton)
        .Field("lockBound", &F::lockBound)
        .Field("hasKey", &F::hasKey)
        .Field("hasActivateItem", &F::hasActivateItem)
        .Field("hasDeactivateItem", &F::hasDeactivateItem)
        .Field("hasLoot", &F::hasLoot)
        .Field("objectActivated", &F::objectActivated)
        .Field("objectDeactivated", &F::objectDeactivated)
        .Field("foodCount", &F::foodCount)
        .Field("currentHidingPlace", &F::currentHidingPlace)
        .Field("throwForceSlider", &F::throwForceSlider)
        .Field("throwForce", &F::throwForce)
        .Field("isChargingThrow", &F::isChargingThrow)
        .Property<bool>(
            "chargeSequence", [](const F& c) { return c.chargeSequence.IsRunning(); }, [](F&, bool) {})
        .Field("throwClip", &F::throwClip)
        .Field("doorClip", &F::doorClip)
        .Field("lockClip", &F::lockClip)
        .Field("activationObject", &F::activationObject)
        .Field("deactivationObject", &F::deactivationObject)
        .Field("eatClip", &F::eatClip)
        .Field("caughtClip", &F::caughtClip)
        .Field("isHiding", &F::isHiding)
        .Field("isLevelWon", &F::isLevelWon)
        .Field("finalEscapeObject", &F::finalEscapeObject)
        .Method("RunButtonDown", &F::RunButtonDown)
        .Method("RunButtonUp", &F::RunButtonUp)
        .Method("CheckStartSettings", &F::CheckStartSettings)
        .Method("UpdateSensitOptions", &F::UpdateSensitOptions)
        .Method("ControlDoor", &F::ControlDoor)
        .Method("OpenLock", &F::OpenLock)
        .Method("DropButtonDown", &F::DropButtonDown)
        .Method("DropButtonUp", &F::DropButtonUp)
        .Method("ActivateObject", &F::ActivateObject)
        .Method("DisActivateObject", &F::DisActivateObject)
        .Method("EatFood", &F::EatFood)
        .Method("Hide", &F::Hide)
        .Method("UnHide", &F::UnHide)
        .Method("WinGame", &F::WinGame)
        .Method("GameOver", &F::GameOver);
}

}  // namespace hh
