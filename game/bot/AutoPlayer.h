#pragma once
// The bot that plays a level as a player would, to prove it can be won. It
// runs between frames: it reads the scene (positions, fields such as the
// enemy's isChasing or the player's staminaCurrent, the navigation mesh,
// which buttons are shown) and acts only through BotHands: the joystick and
// look axes, the run button, and taps on the interface.
//
// What it does, in order of urgency: closes a test advertisement; after a
// catch, waits for the game-over panel and taps its restart button (one more
// attempt); while hidden, leaves once the chase is over and the enemy is far;
// while chased, runs to the hiding place it can reach before the enemy and
// hides, or throws what it carries at the enemy when no hiding place is near;
// otherwise walks to the level's next goal (BotGoals) along the navigation
// mesh around locked doors, opening closed doors on its way (look at the leaf,
// tap the door button, wait for it to swing), taking a throwable lying close
// by, eating when tired, and ends the goal with its button.
//
// In idle mode it touches nothing of the game (only a test advertisement's
// close button, so game time runs on) and waits to be caught.
//
// With hands that only say (BotHands::Mode::Say) it decides the same but
// touches nothing: after each Step, Hands().TakeFingers() is what a player's
// fingers must do for the next frame (see AutoplayFingers).
#include <optional>
#include <random>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/bot/AutoplayOptions.h"
#include "game/bot/BotGoals.h"
#include "game/bot/BotHands.h"
#include "game/bot/BotRoute.h"
#include "game/bot/BotWorld.h"

namespace hh {

class Engine;
class EnemyControl;
class FirstPersonController;

class AutoPlayer {
public:
    static constexpr const char* kRestartButton = "Canvas/GameOverPanel/RestartButton";
    static constexpr const char* kLevelCompletePanel = "Canvas/LevelCompletePanel";
    static constexpr const char* kDoorButton = "Canvas/DoorButton";
    static constexpr const char* kHideButton = "Canvas/HideButton";
    static constexpr const char* kLeaveButton = "Canvas/LeaveHidingButton";
    static constexpr const char* kEatButton = "Canvas/EatButton";
    static constexpr const char* kPickButton = "Canvas/PickButton";
    static constexpr const char* kDropButton = "Canvas/DropButton";
    static constexpr const char* kAdPage = "TestAdOverlay/Page";
    static constexpr const char* kAdClose = "TestAdOverlay/Close";
    static constexpr float kFirstStartSensitivity = 4.9f;  // what the main menu stores on a first start
    static constexpr float kMaxTurn = 12.0f;  // degrees a frame, a brisk swipe (three times that in a chase)
    static constexpr float kSafeEnemyDistance = 9.0f;  // metres of walking before leaving a hiding place

    struct Outcome {
        int level = 0;
        bool won = false;
        int caught = 0;
        double seconds = 0.0;  // game seconds since the bot started
        int attempts = 1;
        bool succeeded = false;  // won (playing) or caught (idle)
        std::string ToJson() const;
    };

    AutoPlayer(Engine& engine, AutoplayOptions options, BotHands::Mode hands = BotHands::Mode::Act);

    /// The decisions after one frame; the hands' settings are read by the next.
    void Step();
    /// Won (and the level-complete panel is up), or caught in idle mode.
    bool Done() const;
    Outcome Result() const;
    double Seconds() const { return seconds_; }
    /// What the bot is about, in a few words.
    const std::string& Activity() const { return activity_; }
    BotHands& Hands() { return hands_; }

    /// Plays the loaded level to the end or the limit, one frame of `frameTime` seconds at a time;
    /// prints the outcome's line on stdout and returns the exit code (0 success, 1 not).
    static int Run(Engine& engine, double frameTime, const AutoplayOptions& options);

private:
    void NewScene();
    void Play(FirstPersonController& p);
    bool CloseWindows();
    bool FixSensitivity(const FirstPersonController& p);
    void StayHidden(const FirstPersonController& p, const EnemyControl* enemy);
    void Flee(const FirstPersonController& p, const EnemyControl& enemy);
    void Pursue(const FirstPersonController& p);
    bool TakeThrowable(const FirstPersonController& p);
    bool Throw(const FirstPersonController& p, const EnemyControl& enemy);
    void GoHide(const FirstPersonController& p, bool run);
    void TapHide(const FirstPersonController& p);
    /// Walks (or runs) away from the enemy to the best place to be out of his reach.
    void KeepAway(const FirstPersonController& p, const EnemyControl& enemy, const char* what, bool run);
    /// Seconds to walk a path at `speed` m/s, opening its closed doors on the way.
    float WalkSeconds(const NavPath& path, float speed) const;
    /// Seconds the player walking the path at `speed` stays ahead of an enemy at `enemyAt` coming
    /// within catching distance, at the worst point of the way (negative: caught on it).
    float Lead(const NavPath& path, Vec3 enemyAt, float speed) const;
    /// Plans (or keeps) a route to `goal` and walks it; true once standing at its end.
    bool WalkTo(const FirstPersonController& p, Vec3 goal, const std::vector<NavBlock>& avoid, bool run);
    /// Whether the next steps of the route (not yet in the enemy's sight) would come into it.
    bool WouldBeSeen(Vec3 feet);
    /// A closed door across the next stretch of the route, handled; true while it holds the walk up.
    bool HandleDoorAhead(const FirstPersonController& p);
    void Steer(const FirstPersonController& p, Vec3 towards, float push, bool run);
    void Aim(const FirstPersonController& p, Vec3 point, float pitchOffset = 0.0f);
    /// The goal's standing point and the doorways to keep out of on the way there.
    struct Approach {
        Vec3 standAt{0.0f};
        std::vector<NavBlock> avoid;
        bool found = false;
    };
    Approach ApproachFor(const BotGoal& goal) const;
    void SetActivity(std::string what);

    Engine& engine_;
    AutoplayOptions options_;
    BotHands hands_;
    BotWorld world_;
    BotRoute route_;
    Ref<SceneObject> playerObject_;
    std::string activity_;
    double nextTraceAt_ = 0.0;

    // Counters for the outcome.
    int level_ = 0;
    int caught_ = 0;
    int attempts_ = 1;
    bool won_ = false;
    bool started_ = false;
    double startTime_ = 0.0;
    double seconds_ = 0.0;
    double wonAt_ = 0.0;

    // Per attempt.
    bool caughtCounted_ = false;
    bool restartTapped_ = false;
    int optionsStep_ = 0;
    Vec3 routeGoal_{0.0f};
    double replanAt_ = 0.0;
    double doorWaitUntil_ = 0.0;
    double hiddenSince_ = 0.0;
    double throwStarted_ = -1.0;
    float throwForce_ = 0.0f;
    Ref<SceneObject> pickTarget_;
    std::vector<Ref<SceneObject>> pickGivenUp_;  // throwables the bot could not take
    double pickGiveUpAt_ = 0.0;
    double stuckCheckAt_ = 0.0;
    Vec3 stuckCheckFrom_{0.0f};
    double unstickUntil_ = 0.0;
    float unstickSide_ = 1.0f;
    int stuckCount_ = 0;
    bool wantedToMove_ = false;
    bool doorBusy_ = false;  // the last walk was held up by a door
    std::optional<Vec3> fleeTarget_;
    bool evading_ = false;
    double waitedUnseen_ = 0.0;
    double startPauseUntil_ = 0.0;
    std::mt19937 pauseRng_{20261230u};  // the bot's own: the game's random draws stay the game's  // since
                                        // when the bot has waited out of the enemy's sight
    double fleeReplanAt_ = 0.0;
};

}  // namespace hh
