#pragma once
// Small scenes for the enemy's tests: a floor, walls, the enemy prefab, the
// player and patrol points, as scene text. Metres, y up; an object's +z faces
// where it looks. The project's layers and prefabs (scenes/) are loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"
#include "game/GameTypes.h"
#include "game/enemy/EnemyControl.h"
#include "game/enemy/MinimapCameraScript.h"
#include "game/player/FirstPersonController.h"
#include "support/TestEngine.h"

namespace hh::enemytest {

inline std::string Num(float v) {
    std::string s = std::to_string(v);
    return s;
}
inline std::string V3(Vec3 v) {
    return "[" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + "]";
}

/// A static box (a wall, a floor slab) centred at `at`.
inline std::string Box(const std::string& name, Vec3 at, Vec3 size, const std::string& layer = "Default") {
    return R"({"name": ")" + name + R"(", "layer": ")" + layer + R"(", "position": )" + V3(at) +
           R"(, "components": [{"type": "BoxCollider", "size": )" + V3(size) + "}]}";
}

/// A floor slab with its top at y = 0, `w` by `d` metres, centred on the origin.
inline std::string Ground(float w = 40.0f, float d = 40.0f) {
    return Box("Ground", Vec3(0, -0.1f, 0), Vec3(w, 0.2f, d));
}

/// A trigger volume with a CurFloorScript for floor `floor`, spanning `min`..`max`.
inline std::string FloorTrigger(const std::string& name, int floor, Vec3 min, Vec3 max) {
    return R"({"name": ")" + name + R"(", "position": )" + V3((min + max) * 0.5f) +
           R"(, "components": [{"type": "BoxCollider", "isTrigger": true, "size": )" + V3(max - min) +
           R"(}, {"type": "CurFloorScript", "floorNumber": )" + std::to_string(floor) + "}]}";
}

/// Two floors: the ground floor (top at 0) spans x -10..10, z -8..8; the upper
/// floor (top at 3.2) spans x 2..10 and is reached by 16 steps (0.2 m rise,
/// 0.28 m run) climbing along +x from x = -2.48 at z -7.5..-6.
inline std::vector<std::string> TwoFloors() {
    std::vector<std::string> v{Box("Ground", Vec3(0, -0.1f, 0), Vec3(20, 0.2f, 16)),
                               Box("Upper", Vec3(6, 3.1f, 0), Vec3(8, 0.2f, 16))};
    for (int i = 0; i < 16; ++i) {
        const float x0 = -2.48f + 0.28f * static_cast<float>(i), h = 0.2f * static_cast<float>(i + 1);
        v.push_back(
            Box("Step" + std::to_string(i), Vec3(x0 + 0.14f, h * 0.5f, -6.75f), Vec3(0.28f, h, 1.5f)));
    }
    return v;
}

/// The shipped door ("door", or "lockeddoor" with its padlock) standing in a
/// 1 m doorway centred at `at`, its leaf across the local x axis (turned `yaw`
/// degrees); its frame carries the enemy's door trigger.
inline std::string Door(const std::string& name, Vec3 at, float yaw, bool locked) {
    return R"({"prefab": ")" + std::string(locked ? "lockeddoor" : "door") + R"(", "name": ")" + name +
           R"(", "position": )" + V3(at) + R"(, "rotation": [0, )" + Num(yaw) + ", 0]}";
}

/// An empty object marking a place (a patrol point).
inline std::string Marker(const std::string& name, Vec3 at) {
    return R"({"name": ")" + name + R"(", "position": )" + V3(at) + "}";
}

/// The enemy prefab at `at` facing `yaw` degrees (0 faces +z); `fields` are
/// more EnemyControl fields, e.g. R"("patrolPoints": ["P0"])".
inline std::string Enemy(Vec3 at, float yaw = 0.0f, const std::string& fields = "") {
    std::string s =
        R"({"prefab": "enemy", "position": )" + V3(at) + R"(, "rotation": [0, )" + Num(yaw) + R"(, 0])";
    if (!fields.empty()) s += R"(, "components": [{"type": "EnemyControl", )" + fields + "}]";
    return s + "}";
}

/// The player (the "player" prefab) standing on the floor at `at`, facing
/// `yaw`. No interface: nobody touches the controls. His origin is at his
/// feet, so the enemy's sight ray (1 m above the line between their origins)
/// meets his capsule.
inline std::string Player(Vec3 at, float yaw = 0.0f) {
    return R"({"prefab": "player", "position": )" + V3(at) + R"(, "rotation": [0, )" + Num(yaw) + ", 0]}";
}

/// A whole scene: the objects joined, navigation baked over everything but
/// the moving things' layers, fine enough to pass the 1 m doorways of the
/// shipped doors (at the engine's 0.4 m radius and 0.2 m cells they close).
inline std::string Scene(const std::vector<std::string>& objects, const std::string& extraSettings = "") {
    std::string s = R"({"settings": {"navigation": {"agentRadius": 0.3, "cellSize": 0.15,
        "excludeLayers": ["DoorMainLayer", "LockLayer", "Pick", "Player", "Enemy", "Carried"]})";
    if (!extraSettings.empty()) s += ", " + extraSettings;
    s += R"(}, "objects": [)";
    for (size_t i = 0; i < objects.size(); ++i) s += (i ? ",\n" : "\n") + objects[i];
    return s + "]}";
}

/// An engine with every system, the project's content and the game's types.
class EnemyTest : public ::testing::Test {
protected:
    explicit EnemyTest(uint64_t seed = 7) : te(Options(seed)) { RegisterGameTypes(te->Types()); }
    static test::TestEngineOptions Options(uint64_t seed = 7) {
        test::TestEngineOptions o;
        o.seed = seed;
        o.contentDir = test::ContentDir();
        o.installSystems = true;
        return o;
    }
    void Load(const std::vector<std::string>& objects, const std::string& extraSettings = "") {
        te.LoadText("t", Scene(objects, extraSettings));
        enemyObject = te->FindWithTag("Enemy");
        enemy = enemyObject ? enemyObject->GetComponent<EnemyControl>() : nullptr;
        agent = enemyObject ? enemyObject->GetComponent<NavAgent>() : nullptr;
        playerObject = te->FindByName("Player");
        player = playerObject ? playerObject->GetComponent<FirstPersonController>() : nullptr;
    }
    /// Steps one frame of 1/60 s.
    void Step() { te.Frames(1); }
    /// Steps frames until `done` holds or `seconds` of game time have passed; true if it held.
    template <class Pred>
    bool RunUntil(Pred done, double seconds) {
        const int n = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < n; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    double Now() { return te->GetTime().time; }
    float Flat(Vec3 a, Vec3 b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

    test::TestEngine te;
    SceneObject* enemyObject = nullptr;
    EnemyControl* enemy = nullptr;
    NavAgent* agent = nullptr;
    SceneObject* playerObject = nullptr;
    FirstPersonController* player = nullptr;
};

}  // namespace hh::enemytest
