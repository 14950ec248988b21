/*
 * Chooses what the bot should do next from the player's level number and what he has done so far.
 * Nothing is remembered between calls: Next reads the player's flags afresh, so the goal moves on
 * as soon as a flag changes. Goals for named objects fall back to Wait when the object is not
 * found, and padlock levels choose their target by walking length.
 */
#include "game/bot/BotGoals.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "game/bot/BotWorld.h"
#include "game/player/FirstPersonController.h"

namespace hh {

namespace {

bool IsOneOf(int level, std::initializer_list<int> levels) {
    return std::find(levels.begin(), levels.end(), level) != levels.end();
}

BotGoal Goal(BotGoalKind kind, SceneObject* target, std::string button, std::string what) {
    BotGoal g;
    g.kind = kind;
    g.target.Reset(target);
    g.button = std::move(button);
    g.what = std::move(what);
    return g;
}

BotGoal ReachNamed(const BotWorld& world, const char* name) {
    SceneObject* o = world.Nearest(name);
    if (!o) return Goal(BotGoalKind::Wait, nullptr, "", std::string("no \"") + name + "\" in the level");
    return Goal(BotGoalKind::Reach, o, "", std::string("take \"") + name + "\"");
}

BotGoal ZoneNamed(const BotWorld& world, const char* name, const char* button) {
    SceneObject* o = world.Nearest(name);
    if (!o) return Goal(BotGoalKind::Wait, nullptr, "", std::string("no \"") + name + "\" in the level");
    return Goal(BotGoalKind::UseZone, o, button, std::string("use \"") + name + "\"");
}

}  // namespace

// Measures the walk from the player's feet to a standing point before each padlock and keeps the
// shortest.
SceneObject* BotGoals::NearestPadlock(const BotWorld& world) {
    SceneObject* best = nullptr;
    float bestLength = std::numeric_limits<float>::infinity();
    for (SceneObject* lock : world.GetEngine().FindAllWithTag("Lock")) {
        if (lock->IsDestroying()) continue;
        SceneObject* leaf = lock->Parent();
        // The lock must hang two levels deep, under a leaf that has a frame. The frame gives the
        // position and facing, so a frame at (2, 0, 5) without rotation puts the point at (2, 0,
        // 6).
        SceneObject* frame = leaf ? leaf->Parent() : nullptr;
        if (!frame) continue;
        // The padlock hangs on the leaf's +z face: it is opened from that side.
        const Vec3 front = frame->Position() + frame->Rotation() * Vec3(0.0f, 0.0f, 1.0f);
        const std::optional<Vec3> stand = world.OnMesh(front);
        // Without a point on the mesh there is nowhere to stand, so this padlock is passed over.
        if (!stand) continue;
        const float length = world.WalkLength(world.Feet(), *stand);
        // The comparison is strict and starts at infinity: an infinite length is not chosen, and
        // of two equal lengths the first stays.
        if (length < bestLength) {
            bestLength = length;
            best = lock;
        }
    }
    return best;
}

BotGoal BotGoals::Next(const BotWorld& world, const FirstPersonController& p) {
    const int level = p.levelNumber;
    if (IsOneOf(level, {1, 6, 12})) {
        if (!p.hasKey) return ReachNamed(world, "Key");
        SceneObject* lock = NearestPadlock(world);
        if (!lock) return Goal(BotGoalKind::Wait, nullptr, "", "no padlock to open");
        return Goal(BotGoalKind::Unlock, lock, kLockButton, "open the padlock");
    }
    if (IsOneOf(level, {3, 4, 13})) {
        if (!p.hasDeactivateItem) return ReachNamed(world, "ItemForDisactivate");
        return ZoneNamed(world, "DisActivateObj", kDeactivateButton);
    }
    if (IsOneOf(level, {2, 7, 8, 9, 10, 14, 15})) {
        if (!p.hasLoot) return ReachNamed(world, "Loot");
        // On the last level "Home" starts the closing sequence: nothing is left to do but wait.
        if (level == 15 && p.finalEscapeObject && p.finalEscapeObject->ActiveInHierarchy())
            return Goal(BotGoalKind::Wait, nullptr, "", "the escape is under way");
        return ReachNamed(world, "Home");
    }
    if (IsOneOf(level, {5, 11})) {
        // The two flags are tested in order: item first, then the switched-on object. Hide comes
        // only when both are set.
        if (!p.hasActivateItem) return ReachNamed(world, "ItemForActivate");
        if (!p.objectActivated) return ZoneNamed(world, "ActivateObj", kActivateButton);
        return Goal(BotGoalKind::Hide, nullptr, "", "hide until it has run 10 s");
    }
    // Reached by a number in none of the lists above, such as 0 or 16.
    return Goal(BotGoalKind::Wait, nullptr, "", "level " + std::to_string(level) + " has no win rule");
}

}  // namespace hh
