#pragma once
// Small levels for the bot's tests, built from the shipped prefabs (player,
// level interface, doors, bed, enemy, crate) on the enemy tests' scene
// helpers, and the fixture that plays them with an AutoPlayer between frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/GameTypes.h"
#include "game/bot/AutoPlayer.h"
#include "game/controls_ads/ControlTypeScript.h"
#include "game/enemy/EnemyControl.h"
#include "game/enemy/support/EnemyTestScenes.h"
#include "game/player/FirstPersonController.h"
#include "support/TestEngine.h"

namespace hh::bottest {

using enemytest::Box;
using enemytest::Door;
using enemytest::Enemy;
using enemytest::Marker;
using enemytest::V3;

/// A trigger volume named `name` on the layer "Zone" (the loot, "Home", a goal zone).
inline std::string Zone(const std::string& name, Vec3 at, Vec3 size) {
    return R"({"name": ")" + name + R"(", "layer": "Zone", "position": )" + V3(at) +
           R"(, "components": [{"type": "BoxCollider", "isTrigger": true, "size": )" + V3(size) + "}]}";
}

/// The player rig with the level interface.
inline std::vector<std::string> PlayerWithInterface(Vec3 at, float yaw) {
    return {R"({"prefab": "levelui"})", R"({"prefab": "player", "position": )" + V3(at) +
                                            R"(, "rotation": [0, )" + enemytest::Num(yaw) +
                                            R"(, 0], "overrides": {"Music": {"components": [
                {"type": "SoundContr", "musicClip": "pick", "catchClip": "throw"}]}}})"};
}

/// A wall along x at z = `z` (0.2 m thick, 2.8 m high) from x = -10 to 10, with 1 m doorways
/// centred at each of `doorways` (a lintel over each).
inline std::vector<std::string> WallWithDoorways(const std::string& name, float z,
                                                 std::vector<float> doorways) {
    std::vector<std::string> out;
    float from = -10.0f;
    int i = 0;
    doorways.push_back(10.5f);  // the wall's end
    for (float x : doorways) {
        const float to = x - 0.5f;
        if (to > from)
            out.push_back(Box(name + std::to_string(i++), Vec3(0.5f * (from + to), 1.4f, z),
                              Vec3(to - from, 2.8f, 0.2f)));
        if (x < 10.0f)
            out.push_back(Box(name + "Lintel" + std::to_string(i++), Vec3(x, 2.4f, z), Vec3(1, 0.8f, 0.2f)));
        from = x + 0.5f;
    }
    return out;
}

/// The 20 x 16 m ground (x -10..10, z -8..8) walled round, 2.8 m high.
inline std::vector<std::string> WalledGround() {
    return {enemytest::Ground(20, 16), Box("WallS", Vec3(0, 1.4f, -8.1f), Vec3(20.4f, 2.8f, 0.2f)),
            Box("WallN", Vec3(0, 1.4f, 8.1f), Vec3(20.4f, 2.8f, 0.2f)),
            Box("WallW", Vec3(-10.1f, 1.4f, 0), Vec3(0.2f, 2.8f, 16)),
            Box("WallE", Vec3(10.1f, 1.4f, 0), Vec3(0.2f, 2.8f, 16))};
}

inline std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

/// The scene text with the player's physics settings and a navigation mesh fine enough for 1 m doorways.
inline std::string LevelScene(const std::vector<std::string>& objects) {
    return enemytest::Scene(objects, R"("physics": {"ignoreLayerCollisions": [["Player", "Carried"]]})");
}

// The enemy stands 12 m north of the player, facing him, with patrol points along the north wall;
// a bed lies 3 m from the player; the loot is beyond the enemy.
inline std::vector<std::string> ChaseRoom(bool bed) {
    std::vector<std::string> objects =
        Join({WalledGround(),
              PlayerWithInterface(Vec3(0, 0, -6), 0),
              {Zone("Loot", Vec3(-8, 0.5f, 6), Vec3(0.5f, 0.5f, 0.5f)),
               Zone("Home", Vec3(-8, 0.9f, -7), Vec3(2, 1.8f, 0.8f)),
               R"({"name": "PatrolPoints", "children": [)" + Marker("P0", Vec3(8, 0, 7)) + ", " +
                   Marker("P1", Vec3(8.5f, 0, 5)) + ", " + Marker("P2", Vec3(7, 0, 6.5f)) + "]}",
               Enemy(Vec3(0, 0, 6), 180,
                     R"("patrolPoints": ["PatrolPoints/P0", "PatrolPoints/P1", "PatrolPoints/P2"])")}});
    if (bed) objects.push_back(R"({"prefab": "bed", "position": [3.5, 0.9, -6]})");
    return objects;
}

class BotFixture : public ::testing::Test {
protected:
    BotFixture() : te(Options()) {
        RegisterGameTypes(te->Types());
        ControlTypeScript::controlType = 0;
    }
    static test::TestEngineOptions Options() {
        test::TestEngineOptions o;
        o.seed = 1;
        o.contentDir = test::ContentDir();
        o.installSystems = true;
        return o;
    }

    /// Loads a level under `name` (its number) and makes the bot that plays it.
    void Load(const std::string& name, const std::vector<std::string>& objects,
              AutoplayOptions::Mode mode = AutoplayOptions::Mode::Play) {
        te.LoadText(name, LevelScene(objects));
        StartBot(mode);
    }
    void StartBot(AutoplayOptions::Mode mode = AutoplayOptions::Mode::Play) {
        AutoplayOptions o;
        o.mode = mode;
        bot = std::make_unique<AutoPlayer>(*te, o);
    }

    FirstPersonController* Player() {
        SceneObject* o = te->FindWithTag("Player");
        return o ? o->GetComponent<FirstPersonController>() : nullptr;
    }
    EnemyControl* TheEnemy() { return te->FindComponent<EnemyControl>(); }

    /// One frame, then the bot's decisions.
    void Step() {
        te.Frames(1);
        bot->Step();
    }
    /// Plays until `done` holds or `seconds` of game time have passed; true if it held.
    template <class Pred>
    bool PlayUntil(Pred done, double seconds) {
        const double until = te->GetTime().time + seconds;
        // Frames while game time stands still (an advertisement) count too, within reason.
        for (int frames = 0; te->GetTime().time < until && frames < static_cast<int>(seconds * 180.0);
             ++frames) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    test::TestEngine te;
    std::unique_ptr<AutoPlayer> bot;
};

}  // namespace hh::bottest
