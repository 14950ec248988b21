#include "game/bot/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Slider.h"
#include "game/enemy/EnemyControl.h"
#include "game/player/FirstPersonController.h"
#include "game/world/DoorContrScript.h"

namespace hh {

namespace {

constexpr const char* kWindows[] = {"Canvas/TasksWindow", "Canvas/HelpWindow", "Canvas/OptionsWindow"};
constexpr const char* kOptionsButton = "Canvas/OptionsButton";
constexpr const char* kOptionsWindow = "Canvas/OptionsWindow";
constexpr const char* kSensitivitySlider = "Canvas/OptionsWindow/SensitivitySlider";
constexpr const char* kControls = "Canvas/Controls";

constexpr float kArrive = 0.3f;         // metres from a standing point that count as there
constexpr float kDoorLookAhead = 2.2f;  // metres of route checked for closed doors
constexpr float kDoorStandOff = 1.5f;   // metres from a door's plane where the bot stops to open it
constexpr double kReplanPeriod = 1.0;   // game seconds between route plans to a fixed goal
constexpr double kChaseReplanPeriod = 0.4;
constexpr float kPlayerRunSpeed = 7.0f;  // m/s, FirstPersonController's m_RunSpeed
constexpr float kPlayerEscapeSpeed =
    6.0f;                             // m/s over a short escape: running while the stamina lasts, turning
constexpr float kPickHandy = 3.0f;    // metres: a throwable this close is worth taking
constexpr float kThrowRange = 5.5f;   // metres: a throw is tried at an enemy this close
constexpr float kEvadeFrom = 7.0f;    // metres of the enemy's walk: closer, the player steps out of his way
constexpr float kEvadeUntil = 10.0f;  // ... until he is this far again
constexpr float kPeekAhead = 2.5f;    // metres of the way ahead checked against the enemy's sight
constexpr double kMaxWaitUnseen = 12.0;  // game seconds of waiting before going on in his sight anyway
constexpr float kWallClearance = 0.5f;   // metres a route's corners keep from walls (the capsule is 0.35 m)
constexpr float kHideLead = 0.4f;        // seconds ahead of the enemy all the way to a hiding place
constexpr std::size_t kFleeCandidates = 48;  // places weighed when keeping away

bool SceneHas(const Engine& e, const char* path) {
    const SceneObject* o = e.FindPath(path);
    return o && o->ActiveInHierarchy();
}

// The meter value that lands a throw from the hold point (about 1.35 m up) at an enemy `d` metres
// away, looking level: the throw's impulse is (10, 5) × force per unit of mass, so the crate is
// at about 1 m height when it has flown d metres.
float ThrowForceFor(float d) {
    const float f = d * std::sqrt(0.049f / (0.35f + 0.5f * d));
    return std::clamp(f, 0.3f, FirstPersonController::kMaxThrowForce - 0.1f);
}

}  // namespace

std::string AutoPlayer::Outcome::ToJson() const {
    nlohmann::json j;
    j["level"] = level;
    j["won"] = won;
    j["caught"] = caught;
    j["seconds"] = std::round(seconds * 10.0) / 10.0;
    j["attempts"] = attempts;
    return j.dump();
}

AutoPlayer::AutoPlayer(Engine& engine, AutoplayOptions options, BotHands::Mode hands)
    : engine_(engine), options_(options), hands_(engine, hands), world_(engine) {}

void AutoPlayer::SetActivity(std::string what) {
    const bool periodic = seconds_ >= nextTraceAt_;
    if (what == activity_ && !periodic) return;
    activity_ = std::move(what);
    nextTraceAt_ = seconds_ + 2.0;
    // The player's and the enemy's whereabouts with each change, for whoever follows a run.
    char line[256];
    const Vec3 p = world_.Feet();
    const EnemyControl* e = world_.Enemy();
    const Vec3 q = e ? e->Object().Position() : Vec3(0.0f);
    std::snprintf(line, sizeof line,
                  "autoplay %.2f s: player (%.1f, %.1f, %.1f) enemy (%.1f, %.1f, %.1f)%s: ", seconds_, p.x,
                  p.y, p.z, q.x, q.y, q.z,
                  e && e->isChasing ? " chasing"
                  : e && e->isDizzy ? " stunned"
                                    : "");
    Log::Info(line + activity_);
}

void AutoPlayer::NewScene() {
    world_.Refresh();
    hands_.Forget();
    route_.Clear();
    caughtCounted_ = false;
    restartTapped_ = false;
    optionsStep_ = 0;
    replanAt_ = doorWaitUntil_ = hiddenSince_ = 0.0;
    throwStarted_ = -1.0;
    fleeTarget_.reset();
    fleeReplanAt_ = 0.0;
    evading_ = false;
    pickTarget_.Reset();
    pickGivenUp_.clear();
    stuckCheckAt_ = seconds_ + 1.0;
    stuckCheckFrom_ = world_.Feet();
    unstickUntil_ = 0.0;
    stuckCount_ = 0;
    // A pause of 0 to 8 s from the bot's own random source, seeded by the attempt.
    startPauseUntil_ =
        attempts_ > 1 ? seconds_ + 8.0 * std::uniform_real_distribution<double>(0.0, 1.0)(pauseRng_) : 0.0;
}

bool AutoPlayer::Done() const {
    if (options_.mode == AutoplayOptions::Mode::Idle) return caught_ > 0;
    // Won: then the level-complete panel comes up (10 s later on some levels).
    return won_ && (SceneHas(engine_, kLevelCompletePanel) || seconds_ - wonAt_ > 12.0);
}

AutoPlayer::Outcome AutoPlayer::Result() const {
    Outcome o;
    o.level = level_;
    o.won = won_;
    o.caught = caught_;
    o.seconds = seconds_;
    o.attempts = attempts_;
    o.succeeded = options_.mode == AutoplayOptions::Mode::Idle ? caught_ > 0 : won_;
    return o;
}

void AutoPlayer::Step() {
    const double now = engine_.GetTime().time;
    if (!started_) {
        started_ = true;
        startTime_ = now;
    }
    seconds_ = now - startTime_;

    SceneObject* playerObject = engine_.FindWithTag("Player");
    if (playerObject != playerObject_.Get() || !playerObject_) {
        playerObject_.Reset(playerObject);
        NewScene();
    }
    FirstPersonController* p = world_.Player();
    if (!p) {
        SetActivity("waiting for a player");
        return;
    }
    level_ = p->levelNumber;

    // A test advertisement stops game time until it is closed.
    if (SceneHas(engine_, kAdPage)) {
        hands_.Idle();
        SetActivity("closing an advertisement");
        if (SceneHas(engine_, kAdClose)) hands_.Tap(kAdClose);
        return;
    }
    if (options_.mode == AutoplayOptions::Mode::Idle) {
        if (p->isCaught && !caughtCounted_) {
            caughtCounted_ = true;
            ++caught_;
        }
        SetActivity("standing still");
        return;
    }
    if (p->isLevelWon) {
        if (!won_) wonAt_ = seconds_;
        won_ = true;
        hands_.Idle();
        SetActivity("won");
        return;
    }
    if (p->isCaught) {
        hands_.Idle();
        if (!caughtCounted_) {
            caughtCounted_ = true;
            ++caught_;
        }
        SetActivity("caught: waiting for the restart button");
        if (!restartTapped_ && SceneHas(engine_, kRestartButton) && hands_.Tap(kRestartButton)) {
            restartTapped_ = true;
            ++attempts_;
        }
        return;
    }
    if (CloseWindows()) return;
    if (FixSensitivity(*p)) return;
    // Each attempt after a catch starts after a pause of its own, so that it does not repeat the
    // last one step for step (the level's randomness is seeded the same each time).
    if (seconds_ < startPauseUntil_) {
        hands_.Idle();
        SetActivity("pausing before trying again");
        return;
    }
    Play(*p);
}

bool AutoPlayer::CloseWindows() {
    if (optionsStep_ > 0) return false;
    for (const char* w : kWindows) {
        if (!SceneHas(engine_, w)) continue;
        hands_.Idle();
        SetActivity("closing a window");
        hands_.Tap(std::string(w) + "/CloseButton");
        return true;
    }
    return false;
}

bool AutoPlayer::FixSensitivity(const FirstPersonController& p) {
    // Without the main menu's first start the stored sensitivity is 0 and the view cannot turn:
    // a player would set it in the options window.
    if (optionsStep_ == 0 && p.m_MouseLook.xSensitivity > 0.0f) return false;
    hands_.Idle();
    SetActivity("setting the look sensitivity");
    switch (optionsStep_) {
        case 0:
            if (hands_.Tap(kOptionsButton)) optionsStep_ = 1;
            return true;
        case 1:
            if (!SceneHas(engine_, kOptionsWindow)) return true;
            if (hands_.SetSlider(kSensitivitySlider, kFirstStartSensitivity)) optionsStep_ = 2;
            return true;
        default:
            hands_.Tap(std::string(kOptionsWindow) + "/CloseButton");
            optionsStep_ = 0;
            return true;
    }
}

void AutoPlayer::Play(FirstPersonController& p) {
    if (!world_.Mesh()) {
        hands_.Idle();
        SetActivity("no navigation mesh");
        return;
    }
    EnemyControl* enemy = world_.Enemy();
    if (p.isHiding) {
        StayHidden(p, enemy);
        return;
    }
    if (!SceneHas(engine_, kControls)) {
        hands_.Idle();
        SetActivity("the controls are hidden: waiting");
        return;
    }
    // A run left on by controls that went away while held: a tap of the run button ends it.
    if (p.isRunning && !hands_.Running()) {
        hands_.Run(true);
        return;
    }
    if (p.staminaCurrent < 30.0f && p.foodCount > 0 && SceneHas(engine_, kEatButton)) hands_.Tap(kEatButton);
    if (throwStarted_ >= 0.0 && enemy && Throw(p, *enemy)) return;
    if (enemy && enemy->isChasing) {
        Flee(p, *enemy);
        return;
    }
    // The enemy walking close by, not yet after the player: out of his way until he has passed.
    if (enemy && !enemy->isDizzy) {
        const float walk = world_.EnemyWalkLength(enemy->Object().Position(), world_.Feet());
        evading_ = walk < (evading_ ? kEvadeUntil : kEvadeFrom);
        if (evading_) {
            KeepAway(p, *enemy, "keeping out of the enemy's way", false);
            return;
        }
    }
    Pursue(p);
}

void AutoPlayer::StayHidden(const FirstPersonController& p, const EnemyControl* enemy) {
    hands_.Idle();
    if (hiddenSince_ <= 0.0) hiddenSince_ = seconds_;
    const BotGoal goal = BotGoals::Next(world_, p);
    if (goal.kind == BotGoalKind::Hide) {
        SetActivity("hidden until the win");
        return;
    }
    SetActivity("hidden");
    bool safe = seconds_ - hiddenSince_ > 2.0;
    if (enemy) {
        const float walk = world_.EnemyWalkLength(enemy->Object().Position(), world_.Feet());
        safe = safe && !enemy->isChasing && !enemy->isRunning && walk > kSafeEnemyDistance;
    }
    if (safe || seconds_ - hiddenSince_ > 90.0) {
        if (hands_.Tap(kLeaveButton)) hiddenSince_ = 0.0;
    }
}

void AutoPlayer::KeepAway(const FirstPersonController& p, const EnemyControl& enemy, const char* what,
                          bool run) {
    // Towards the place the enemy reaches last compared with the player, by a way that does not
    // pass him, out of his sight if it can be.
    const Vec3 feet = world_.Feet();
    const Vec3 enemyAt = enemy.Object().Position();
    const Vec3 enemyEye = enemyAt + Vec3(0.0f, EnemyControl::kEyeHeight, 0.0f);
    const NavMesh& mesh = *world_.Mesh();
    const std::vector<NavBlock> locked = world_.LockedDoorways();
    if (seconds_ >= fleeReplanAt_ || !fleeTarget_) {
        fleeReplanAt_ = seconds_ + kChaseReplanPeriod;
        std::vector<Vec3> spots = world_.Spots();
        std::sort(spots.begin(), spots.end(),
                  [&](Vec3 a, Vec3 b) { return glm::distance(a, feet) < glm::distance(b, feet); });
        if (spots.size() > kFleeCandidates) spots.resize(kFleeCandidates);
        auto score = [&](Vec3 spot) {
            constexpr float kNone = -std::numeric_limits<float>::infinity();
            if (BotRoute::Flat(spot, feet) < 2.0f) return kNone;
            const NavPath path = mesh.FindPath(feet, spot, locked, false);
            if (!path.complete) return kNone;
            // The lead at the worst point of the way counts most; then how far ahead at its end,
            // and being out of the enemy's sight there.
            const float lead = Lead(path, enemyAt, kPlayerEscapeSpeed);
            const float end = world_.EnemyWalkLength(enemyAt, spot) / EnemyControl::kRunSpeed -
                              WalkSeconds(path, kPlayerEscapeSpeed);
            float sc = std::min(lead, 1.0f) * 4.0f + 0.25f * end;
            if (!world_.ClearLine(enemyEye, spot + Vec3(0.0f, 1.2f, 0.0f))) sc += 1.0f;
            return sc;
        };
        float bestScore = -std::numeric_limits<float>::infinity();
        std::optional<Vec3> best;
        for (const Vec3& spot : spots) {
            const float sc = score(spot);
            if (sc > bestScore) {
                bestScore = sc;
                best = spot;
            }
        }
        const float keptScore = fleeTarget_ ? score(*fleeTarget_) : -std::numeric_limits<float>::infinity();
        if (best && (!fleeTarget_ || !std::isfinite(keptScore) || bestScore > keptScore + 0.5f))
            fleeTarget_ = best;
        if (!best && !std::isfinite(keptScore)) fleeTarget_.reset();
    }
    if (!fleeTarget_) {
        hands_.Idle();
        SetActivity(std::string(what) + ", with nowhere to go");
        return;
    }
    SetActivity(what);
    WalkTo(p, *fleeTarget_, locked, run);
}

float AutoPlayer::WalkSeconds(const NavPath& path, float speed) const {
    // Each closed door on the way costs the time to stop, look at it, open it and wait for it.
    constexpr float kDoorSeconds = 1.6f;
    float seconds = NavMesh::Length(path) / speed;
    for (const BotDoor& d : world_.DoorList()) {
        if (!d.Valid() || d.Open()) continue;
        for (std::size_t i = 1; i < path.corners.size(); ++i)
            if (BotRoute::Crosses(path.corners[i - 1], path.corners[i], d.doorway)) {
                seconds += kDoorSeconds;
                break;
            }
    }
    return seconds;
}

float AutoPlayer::Lead(const NavPath& path, Vec3 enemyAt, float speed) const {
    // Seconds the player is ahead of the enemy at the worst point of the way: at points every
    // 1.5 m along it, his time to get there against the enemy's to come within catching distance.
    constexpr float kSample = 1.5f;  // metres
    const float doorSeconds = WalkSeconds(path, speed) - NavMesh::Length(path) / speed;
    float lead = std::numeric_limits<float>::infinity();
    float along = 0.0f;
    auto check = [&](Vec3 at, float metres) {
        const float theirs =
            std::max(0.0f, world_.EnemyWalkLength(enemyAt, at) - EnemyControl::kCatchDistance) /
            EnemyControl::kRunSpeed;
        const float mine = metres / speed + (metres > 0.0f ? doorSeconds : 0.0f);
        lead = std::min(lead, theirs - mine);
    };
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
        const Vec3 a = path.corners[i - 1], b = path.corners[i];
        const float leg = glm::distance(a, b);
        for (float t = 0.0f; t < leg; t += kSample) check(a + (b - a) * (t / leg), along + t);
        along += leg;
    }
    if (!path.corners.empty()) check(path.corners.back(), along);
    return lead;
}

void AutoPlayer::Flee(const FirstPersonController& p, const EnemyControl& enemy) {
    const Vec3 feet = world_.Feet();
    const Vec3 enemyAt = enemy.Object().Position();
    if (SceneHas(engine_, kHideButton)) {
        TapHide(p);
        return;
    }
    const NavMesh& mesh = *world_.Mesh();
    const std::vector<NavBlock> locked = world_.LockedDoorways();

    // The nearest hiding place reached well before the enemy by a way that keeps clear of him.
    std::optional<Vec3> hideAt;
    float hideSeconds = std::numeric_limits<float>::infinity();
    for (const BotHidingPlace& h : world_.HidingPlaces()) {
        const NavPath path = mesh.FindPath(feet, h.standAt, locked, false);
        if (!path.complete) continue;
        const float mine = WalkSeconds(path, kPlayerRunSpeed);
        if (Lead(path, enemyAt, kPlayerEscapeSpeed) > kHideLead && mine < hideSeconds) {
            hideSeconds = mine;
            hideAt = h.standAt;
        }
    }
    const Vec3 chest = enemyAt + Vec3(0.0f, 1.0f, 0.0f);
    if (p.isCarrying && glm::distance(chest, world_.Eye()) < kThrowRange && (!hideAt || hideSeconds > 2.5f) &&
        world_.ClearLine(world_.Eye(), chest)) {
        if (Throw(p, enemy)) return;
    }
    if (hideAt) {
        SetActivity("chased: running to a hiding place");
        WalkTo(p, *hideAt, locked, p.staminaCurrent > 0.0f);
        return;
    }

    // Nowhere to hide in time: keep away. The chase ends after 13.5 s.
    KeepAway(p, enemy, "chased: keeping away", p.staminaCurrent > 0.0f);
}

void AutoPlayer::TapHide(const FirstPersonController& p) {
    hands_.Move(0.0f, 0.0f);
    SetActivity("hiding");
    // The run button first, a frame ahead: hiding takes the controls away, and a run still held
    // then would carry the player on while he hides.
    if (hands_.Running() || p.isRunning) {
        hands_.Run(false);
        return;
    }
    hands_.Tap(kHideButton);
}

void AutoPlayer::GoHide(const FirstPersonController& p, bool run) {
    if (SceneHas(engine_, kHideButton)) {
        TapHide(p);
        return;
    }
    const BotHidingPlace* best = nullptr;
    float bestLength = std::numeric_limits<float>::infinity();
    const std::vector<BotHidingPlace> places = world_.HidingPlaces();
    for (const BotHidingPlace& h : places) {
        const float length = world_.WalkLength(world_.Feet(), h.standAt);
        if (length < bestLength) {
            bestLength = length;
            best = &h;
        }
    }
    if (!best) {
        hands_.Idle();
        SetActivity("nowhere to hide: waiting");
        return;
    }
    SetActivity("going to hide");
    WalkTo(p, best->standAt, world_.LockedDoorways(), run);
}

AutoPlayer::Approach AutoPlayer::ApproachFor(const BotGoal& goal) const {
    Approach a;
    SceneObject* target = goal.target.Get();
    if (!target) return a;
    const NavMesh& mesh = *world_.Mesh();
    const Vec3 feet = world_.Feet();
    std::vector<Vec3> stands;
    if (goal.kind == BotGoalKind::Unlock) {
        // Before the padlock's door, on either side (the ray reaches the padlock through the leaf).
        SceneObject* leaf = target->Parent();
        SceneObject* frame = leaf ? leaf->Parent() : nullptr;
        if (!frame) return a;
        for (float side : {1.0f, -1.0f})
            if (auto p = world_.OnMesh(frame->Position() + frame->Rotation() * Vec3(0.0f, 0.0f, side)))
                stands.push_back(*p);
    } else if (auto p = world_.OnMesh(target->Position())) {
        stands.push_back(*p);
    }
    const std::vector<NavBlock> locked = world_.LockedDoorways();
    for (const Vec3& s : stands) {
        if (mesh.FindPath(feet, s, locked, false).complete) {
            a.standAt = s;
            a.avoid = locked;
            a.found = true;
            return a;
        }
    }
    return a;
}

void AutoPlayer::Pursue(const FirstPersonController& p) {
    hands_.Run(false);
    BotGoal goal = BotGoals::Next(world_, p);
    if (goal.kind == BotGoalKind::Hide) {
        GoHide(p, false);
        return;
    }
    if (goal.kind == BotGoalKind::Wait || !goal.target) {
        hands_.Idle();
        SetActivity(goal.what);
        return;
    }
    if (TakeThrowable(p)) return;

    Approach a = ApproachFor(goal);
    if (!a.found) {
        // A padlocked door stands in the way: the key, then that door's padlock.
        const Vec3 feet = world_.Feet();
        const NavMesh& mesh = *world_.Mesh();
        std::optional<Vec3> goalAt = world_.OnMesh(goal.target->Position());
        BotDoor* opener = nullptr;
        if (goalAt) {
            for (BotDoor& d : world_.Doors()) {
                if (!d.Valid() || !d.Locked()) continue;
                if (mesh.FindPath(feet, *goalAt, world_.LockedDoorways(&d), false).complete) {
                    opener = &d;
                    break;
                }
            }
        }
        SceneObject* padlock = nullptr;
        if (opener)
            for (SceneObject* lock : engine_.FindAllWithTag("Lock"))
                if (lock->Parent() == opener->leaf.Get() && !lock->IsDestroying()) padlock = lock;
        if (padlock && !p.hasKey && world_.Nearest("Key")) {
            goal.kind = BotGoalKind::Reach;
            goal.target.Reset(world_.Nearest("Key"));
            goal.what = "take \"Key\" for a padlocked door in the way";
        } else if (padlock) {
            goal.kind = BotGoalKind::Unlock;
            goal.target.Reset(padlock);
            goal.button = BotGoals::kLockButton;
            goal.what = "open a padlocked door in the way";
        } else {
            hands_.Idle();
            SetActivity("cannot reach: " + goal.what);
            return;
        }
        a = ApproachFor(goal);
        if (!a.found) {
            hands_.Idle();
            SetActivity("cannot reach: " + goal.what);
            return;
        }
    }
    if (!doorBusy_) SetActivity(goal.what);

    const Vec3 feet = world_.Feet();
    const bool there = BotRoute::Flat(feet, a.standAt) < kArrive + 0.2f;
    switch (goal.kind) {
        case BotGoalKind::Reach:
            if (there) {
                // Into the trigger itself.
                Steer(p, goal.target->Position(), 0.6f, false);
                return;
            }
            break;
        case BotGoalKind::UseZone:
            if (SceneHas(engine_, goal.button.c_str())) {
                hands_.Move(0.0f, 0.0f);
                hands_.Tap(goal.button);
                return;
            }
            if (there) {
                Steer(p, goal.target->Position(), 0.5f, false);
                return;
            }
            break;
        case BotGoalKind::Unlock:
            if (there || BotRoute::Flat(feet, goal.target->Position()) < 1.3f) {
                hands_.Move(0.0f, 0.0f);
                Aim(p, goal.target->Position());
                if (SceneHas(engine_, goal.button.c_str())) hands_.Tap(goal.button);
                return;
            }
            break;
        default:
            break;
    }
    WalkTo(p, a.standAt, a.avoid, false);
}

bool AutoPlayer::TakeThrowable(const FirstPersonController& p) {
    if (p.isCarrying) {
        pickTarget_.Reset();
        return false;
    }
    if (!pickTarget_) {
        for (SceneObject* o : world_.Throwables()) {
            const Vec3 at = o->Position();
            if (glm::distance(at, world_.Feet()) > kPickHandy || at.y > world_.Feet().y + 2.0f) continue;
            if (std::any_of(pickGivenUp_.begin(), pickGivenUp_.end(),
                            [&](const Ref<SceneObject>& r) { return r.Get() == o; }))
                continue;
            if (!std::isfinite(world_.WalkLength(world_.Feet(), world_.OnMesh(at).value_or(at)))) continue;
            pickTarget_.Reset(o);
            pickGiveUpAt_ = seconds_ + 4.0;
            break;
        }
    }
    SceneObject* item = pickTarget_.Get();
    if (!item) return false;
    if (seconds_ > pickGiveUpAt_) {
        // Tried long enough: a throwable the look ray does not reach is not handy.
        pickGivenUp_.emplace_back(item);
        pickTarget_.Reset();
        return false;
    }
    SetActivity("taking a throwable");
    if (SceneHas(engine_, kPickButton) && p.heldItem.Get() == item) {
        hands_.Move(0.0f, 0.0f);
        hands_.Tap(kPickButton);
        return true;
    }
    const float d = BotRoute::Flat(world_.Feet(), item->Position());
    Aim(p, item->Position());
    hands_.Move(d > 1.6f ? 0.6f : 0.0f, 0.0f);
    return true;
}

bool AutoPlayer::Throw(const FirstPersonController& p, const EnemyControl& enemy) {
    const Vec3 target = enemy.Object().Position() + Vec3(0.0f, 1.0f, 0.0f);
    const float d = BotRoute::Flat(world_.Eye(), target);
    hands_.Run(false);
    hands_.Move(0.0f, 0.0f);
    // Level view, turned on the enemy.
    const float yawError = BotRoute::AngleBetween(world_.Yaw(), BotRoute::YawOf(target - world_.Eye()));
    hands_.Look(p, std::clamp(yawError, -kMaxTurn * 2.0f, kMaxTurn * 2.0f),
                std::clamp(-world_.Pitch(), -kMaxTurn, kMaxTurn));
    if (throwStarted_ < 0.0) {
        if (!p.isCarrying || !SceneHas(engine_, kDropButton)) return false;
        SetActivity("throwing at the enemy");
        if (std::abs(yawError) > 4.0f || std::abs(world_.Pitch()) > 3.0f) return true;
        throwForce_ = ThrowForceFor(d);
        if (hands_.Press(kDropButton)) throwStarted_ = seconds_;
        return true;
    }
    const float meter = p.throwForceSlider ? p.throwForceSlider->Value() : 0.0f;
    if (meter >= throwForce_ || seconds_ - throwStarted_ > 2.0 || !SceneHas(engine_, kDropButton)) {
        hands_.Release(kDropButton);
        throwStarted_ = -1.0;
    }
    return true;
}

bool AutoPlayer::WalkTo(const FirstPersonController& p, Vec3 goal, const std::vector<NavBlock>& avoid,
                        bool run) {
    const Vec3 feet = world_.Feet();
    if (BotRoute::Flat(feet, goal) < kArrive && std::abs(feet.y - goal.y) < 1.0f) {
        hands_.Move(0.0f, 0.0f);
        hands_.Look(p, 0.0f, 0.0f);
        route_.Clear();
        return true;
    }
    if (!route_.HasRoute() || glm::distance(routeGoal_, goal) > 0.5f || seconds_ >= replanAt_) {
        route_.Plan(*world_.Mesh(), feet, goal, avoid);
        route_.MoveCorners([&](Vec3 c) { return world_.AwayFromWalls(c, kWallClearance); });
        routeGoal_ = goal;
        replanAt_ = seconds_ + kReplanPeriod;
    }
    doorBusy_ = HandleDoorAhead(p);
    if (doorBusy_) return false;

    // Not getting anywhere for a second while pushing: sidestep a little and plan afresh.
    if (seconds_ >= stuckCheckAt_) {
        const bool stuck = wantedToMove_ && BotRoute::Flat(feet, stuckCheckFrom_) < 0.3f;
        stuckCount_ = stuck ? stuckCount_ + 1 : 0;
        if (stuck) {
            unstickUntil_ = seconds_ + 0.4;
            unstickSide_ = (stuckCount_ % 2) ? 1.0f : -1.0f;
            replanAt_ = seconds_;
        }
        stuckCheckAt_ = seconds_ + 1.0;
        stuckCheckFrom_ = feet;
        wantedToMove_ = false;
    }
    std::optional<Vec3> next = route_.Next(feet);
    if (!next) next = goal;
    if (!run && WouldBeSeen(feet)) {
        // A step on would come into the enemy's sight: wait where he cannot see, a while.
        hands_.Idle();
        SetActivity("waiting out of the enemy's sight");
        doorBusy_ = true;
        return false;
    }
    if (seconds_ < unstickUntil_) {
        hands_.Run(false);
        hands_.Move(-0.3f, unstickSide_);
        hands_.Look(p, 0.0f, 0.0f);
        return false;
    }
    Steer(p, *next, 1.0f, run);
    return false;
}

bool AutoPlayer::WouldBeSeen(Vec3 feet) {
    const EnemyControl* enemy = world_.Enemy();
    if (!enemy || enemy->isChasing || enemy->isDizzy) {
        waitedUnseen_ = 0.0;
        return false;
    }
    const Vec3 eye = enemy->Object().Position() + Vec3(0.0f, EnemyControl::kEyeHeight, 0.0f);
    const Vec3 body(0.0f, 0.9f, 0.0f);
    auto seen = [&](Vec3 at) {
        return glm::distance(eye, at + body) < enemy->sightDistance && world_.ClearLine(eye, at + body);
    };
    const auto legs = route_.LegsAhead(feet, kPeekAhead);
    bool ahead = false;
    for (const auto& [a, b] : legs)
        for (float t = 0.25f; t <= 1.0f && !ahead; t += 0.25f) ahead = seen(a + (b - a) * t);
    if (legs.empty() || !ahead || seen(feet)) {
        waitedUnseen_ = 0.0;
        return false;
    }
    if (waitedUnseen_ <= 0.0) waitedUnseen_ = seconds_;
    // Not for ever: the enemy may stand and watch that spot.
    return seconds_ - waitedUnseen_ < kMaxWaitUnseen;
}

bool AutoPlayer::HandleDoorAhead(const FirstPersonController& p) {
    const Vec3 feet = world_.Feet();
    const auto legs = route_.LegsAhead(feet, kDoorLookAhead + kDoorStandOff);
    for (BotDoor& d : world_.Doors()) {
        if (!d.Valid() || d.Open()) continue;
        const std::pair<Vec3, Vec3>* crossing = nullptr;
        for (const auto& leg : legs)
            if (!crossing && BotRoute::Crosses(leg.first, leg.second, d.doorway)) crossing = &leg;
        if (!crossing) continue;
        if (d.Locked()) {
            // A door locked since the plan (or a route through it): plan afresh around it.
            replanAt_ = seconds_;
            return false;
        }
        const Vec3 front = d.Front();
        const Vec3 frame = d.frame->Position();
        // The side the route comes from, which need not be the player's own yet (a wall may
        // stand between him and the door while the route turns towards it).
        const float routeSide = glm::dot(crossing->first - frame, front) >= 0.0f ? 1.0f : -1.0f;
        const float side = glm::dot(feet - frame, front) * routeSide;  // metres before the door
        // The leaf swings into the far side of +z: keep out of its sweep there.
        const float standOff = routeSide < 0.0f ? kDoorStandOff : 1.1f;
        const bool inFront = side > 0.0f && side < standOff + 0.6f &&
                             BotRoute::Flat(feet, frame) < standOff + 0.6f &&
                             std::abs(feet.y - frame.y) < 1.0f;
        if (!inFront) return false;  // walk on: the route leads before it
        hands_.Run(false);
        char what[200];
        std::snprintf(what, sizeof what, "opening the door %s (open %d, swung %.0f, button %d, aimed %d)",
                      d.frame->Path().c_str(), d.door->isOpen ? 1 : 0, d.Swing(),
                      SceneHas(engine_, kDoorButton) ? 1 : 0, p.targetDoor.Get() == d.door.Get() ? 1 : 0);
        SetActivity(what);
        if (side < standOff - 0.25f) {
            Aim(p, d.AimPoint());
            hands_.Move(-0.7f, 0.0f);
            return true;
        }
        hands_.Move(0.0f, 0.0f);
        Aim(p, d.AimPoint());
        if (d.door->isOpen || seconds_ < doorWaitUntil_) return true;  // swinging
        if (SceneHas(engine_, kDoorButton) && p.targetDoor.Get() == d.door.Get() && hands_.Tap(kDoorButton))
            doorWaitUntil_ = seconds_ + 0.8;
        return true;
    }
    return false;
}

void AutoPlayer::Steer(const FirstPersonController& p, Vec3 towards, float push, bool run) {
    const Vec3 feet = world_.Feet();
    const float yawError = BotRoute::AngleBetween(world_.Yaw(), BotRoute::YawOf(towards - feet));
    const float maxTurn = run ? kMaxTurn * 3.0f : kMaxTurn;
    hands_.Look(p, std::clamp(yawError, -maxTurn, maxTurn), std::clamp(-world_.Pitch(), -kMaxTurn, kMaxTurn));
    // The joystick moves the player any way at once, relative to his view, while the view turns.
    const float rad = glm::radians(yawError);
    // The run button walks straight ahead whatever the joystick says: only on a straight heading.
    const bool running = run && std::abs(yawError) < 30.0f;
    hands_.Run(running);
    hands_.Move(std::cos(rad) * push, std::sin(rad) * push);
    if (push > 0.3f) wantedToMove_ = true;
}

void AutoPlayer::Aim(const FirstPersonController& p, Vec3 point, float pitchOffset) {
    const Vec3 eye = world_.Eye();
    const float yawError = BotRoute::AngleBetween(world_.Yaw(), BotRoute::YawOf(point - eye));
    const float pitchError = BotRoute::PitchTo(eye, point) + pitchOffset - world_.Pitch();
    hands_.Look(p, std::clamp(yawError, -kMaxTurn, kMaxTurn), std::clamp(pitchError, -kMaxTurn, kMaxTurn));
}

int AutoPlayer::Run(Engine& engine, double frameTime, const AutoplayOptions& options) {
    AutoPlayer bot(engine, options);
    // Game time stands still while an advertisement or a window is open: a cap on frames too.
    const long long maxFrames = static_cast<long long>(options.Limit() / frameTime) * 3 + 60000;
    for (long long f = 0; f < maxFrames && !engine.QuitRequested(); ++f) {
        engine.Frame(frameTime);
        bot.Step();
        if (bot.Done() || bot.Seconds() >= options.Limit()) break;
    }
    const Outcome o = bot.Result();
    std::printf("%s\n", o.ToJson().c_str());
    std::fflush(stdout);
    return o.succeeded ? 0 : 1;
}

}  // namespace hh
