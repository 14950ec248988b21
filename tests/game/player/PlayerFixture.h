#pragma once
// A headless engine with every engine system, the game's types, the game's
// project (layers and prefabs from scenes/) and the automation ops, for
// scenes built around the shipped player rig and level interface: a floor, the
// "player" prefab, the "levelui" prefab and whatever a test adds. Input is
// driven as a player drives it (virtual axes and buttons, taps on widgets).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "engine/input/Input.h"
#include "engine/platform/AutomationOps.h"
#include "engine/platform/EngineSetup.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameTypes.h"
#include "game/controls_ads/ControlTypeScript.h"
#include "game/flow/UIController.h"
#include "game/player/FirstPersonController.h"
#include "support/TestEngine.h"

namespace hh::test {

inline TestEngineOptions PlayerEngineOptions() {
    TestEngineOptions o;
    o.installSystems = true;
    o.contentDir = ContentDir();
    return o;
}

/// What the scene around the player holds.
struct PlayerScene {
    Vec3 playerAt{0.0f, 0.0f, 0.0f};  // the player's feet, on a floor at 0
    float yaw = 0.0f;                 // degrees; 0 faces +z
    std::string playerFields;         // extra FirstPersonController fields, e.g. R"("levelNumber": 3)"
    std::string objects;              // further root objects, comma-separated, no leading comma
    bool music = false;               // keep the rig's music (made on first play: slow to make)
    bool floor = true;                // a 40 x 40 m floor at y = 0

    PlayerScene& At(Vec3 p) { return playerAt = p, *this; }
    PlayerScene& Yaw(float degrees) { return yaw = degrees, *this; }
    PlayerScene& Fields(std::string f) { return playerFields = std::move(f), *this; }
    PlayerScene& Objects(std::string o) { return objects = std::move(o), *this; }
    PlayerScene& WithMusic() { return music = true, *this; }
    PlayerScene& NoFloor() { return floor = false, *this; }
};

class PlayerFixture : public ::testing::Test {
protected:
    PlayerFixture() : te(PlayerEngineOptions()) {
        RegisterGameTypes(te->Types());
        RegisterCoreAutomation(ops, 1.0 / 60.0);
        RegisterEngineAutomation(*te, ops);
        RegisterGameAutomation(*te, ops);
        ControlTypeScript::controlType = 0;
        Log::TakeLines();
    }

    static std::string SceneText(const PlayerScene& s) {
        std::string player = R"({"prefab": "player", "position": [)" + std::to_string(s.playerAt.x) + ", " +
                             std::to_string(s.playerAt.y) + ", " + std::to_string(s.playerAt.z) +
                             R"(], "rotation": [0, )" + std::to_string(s.yaw) + R"(, 0])";
        if (!s.playerFields.empty())
            player += R"(, "components": [{"type": "FirstPersonController", )" + s.playerFields + "}]";
        if (!s.music)
            player += R"(, "overrides": {"Music": {"components": [
                {"type": "SoundContr", "musicClip": "pick", "catchClip": "throw"}]}})";
        player += "}";
        std::string objects = R"({"prefab": "levelui"}, )" + player;
        if (s.floor)
            objects += R"(, {"name": "Floor", "position": [0, -0.5, 0],
                "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})";
        if (!s.objects.empty()) objects += ", " + s.objects;
        return R"({"settings": {"physics": {"ignoreLayerCollisions": [["Player", "Carried"]]}}, "objects": [)" +
               objects + "]}";
    }

    /// Loads the scene under `name` (a level number where the level matters) and runs its first frame.
    void Load(const PlayerScene& s, const std::string& name = "1") {
        te.LoadText(name, SceneText(s));
        player = te->FindByName("Player")->GetComponent<FirstPersonController>();
        ASSERT_NE(player, nullptr);
        Frames(1);
    }

    void Frames(int n) { te.Frames(n, 1.0 / 60.0); }
    void Run(double seconds) { te.Run(seconds, 1.0 / 60.0); }

    Json Ask(const Json& request) { return ops.Handle(*te, request); }
    /// A finger tapping the widget at `path` ("Canvas/PickButton"); false with the reason when it could not.
    ::testing::AssertionResult Tap(const std::string& path) {
        Json r = Ask({{"op", "tap"}, {"path", path}});
        if (r["ok"] == true) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << r.dump();
    }
    void Axis(const std::string& name, std::optional<float> value, const std::string& manager = "virtual") {
        Json r = Ask({{"op", "axis"},
                      {"name", name},
                      {"value", value ? Json(*value) : Json(nullptr)},
                      {"manager", manager}});
        ASSERT_EQ(r["ok"], true) << r.dump();
    }
    void Button(const std::string& name, bool down) {
        Json r = Ask({{"op", "button"}, {"name", name}, {"state", down ? "down" : "up"}});
        ASSERT_EQ(r["ok"], true) << r.dump();
    }

    SceneObject* Obj(const std::string& path) {
        SceneObject* o = te->FindPath(path);
        EXPECT_NE(o, nullptr) << "no object " << path;
        return o;
    }
    template <class T>
    T* Get(const std::string& path) {
        SceneObject* o = Obj(path);
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << "no component on " << path;
        return c;
    }
    /// Shown on the screen: active with every ancestor.
    bool Shown(const std::string& path) {
        SceneObject* o = Obj(path);
        return o && o->ActiveInHierarchy();
    }
    /// The loudest sample the mixer would play now (the player's own sounds:
    /// set "Volume" 1 and "MusicVolume" 0 before loading to hear only them).
    float Loudness() {
        std::vector<float> buffer(2 * 2048);
        AudioSystem::Of(*te)->GetMixer().Render(buffer.data(), 2048, 2, 44100);
        float peak = 0.0f;
        for (float v : buffer) peak = std::max(peak, std::abs(v));
        return peak;
    }
    /// Turns the player to a heading (degrees, 0 facing +z, 90 facing +x).
    void Face(float yaw) { Body().SetLocalRotation(glm::angleAxis(glm::radians(yaw), kUp)); }

    SceneObject& Body() { return player->Object(); }
    SceneObject& Camera() { return *player->mainCamera; }
    PreferenceStore& Prefs() { return te->Prefs(); }

    TestEngine te;
    AutomationOps ops;
    FirstPersonController* player = nullptr;
};

}  // namespace hh::test
