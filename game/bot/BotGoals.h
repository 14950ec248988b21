#pragma once
// The level's win rule as the next thing to do, from the level number and
// what the player has done so far:
//   1, 6, 12            the key, then a padlock and its Unlock button
//   3, 4, 13            "ItemForDisactivate", then the zone "DisActivateObj" and Switch off
//   2, 7, 8, 9, 10, 14  "Loot", then "Home"
//   15                  "Loot", then "Home"; then survive the closing 10 s
//   5, 11               "ItemForActivate", then the zone "ActivateObj" and Use; then survive 10 s
// Surviving is best done hidden, so those goals send the player to hide.
#include <string>

#include "engine/core/Ref.h"

namespace hh {

class SceneObject;
class FirstPersonController;
class BotWorld;

enum class BotGoalKind {
    Reach,    // walk into the target (a trigger volume that takes the item, or "Home")
    UseZone,  // stand in the target zone and tap the button
    Unlock,   // stand before the target padlock, look at it and tap the button
    Hide,     // get into a hiding place and stay there
    Wait,     // nothing to do but wait (the win is on its way, or the controls are gone)
};

struct BotGoal {
    BotGoalKind kind = BotGoalKind::Wait;
    Ref<SceneObject> target;  // none for Hide and Wait
    std::string button;       // the interface button the goal ends with, if any
    std::string what;         // a few words for the log
};

class BotGoals {
public:
    static constexpr const char* kLockButton = "Canvas/LockButton";
    static constexpr const char* kActivateButton = "Canvas/ActivateButton";
    static constexpr const char* kDeactivateButton = "Canvas/DeactivateButton";

    /// The win rule's next goal for the player's level. A missing goal object gives a Wait goal
    /// whose `what` names it (the level cannot be won by its rule).
    static BotGoal Next(const BotWorld& world, const FirstPersonController& player);

    /// The padlock the player should open next: the nearest one he can walk to (the exit, on
    /// levels won at a padlock), or none.
    static SceneObject* NearestPadlock(const BotWorld& world);
};

}  // namespace hh
