#pragma once
// A headless engine with every engine system and the game's types, the game's
// scene list, and look-ups for the flow and menu tests. Class-wide values
// (the selected level, the control type) start from their program-start values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameTypes.h"
#include "game/controls_ads/ControlTypeScript.h"
#include "game/flow/MainMenuScript.h"
#include "support/TestEngine.h"

namespace hh::test {

inline TestEngineOptions FlowEngineOptions(uint64_t seed = 1) {
    TestEngineOptions o;
    o.installSystems = true;
    o.seed = seed;
    return o;
}

/// The game's scene list: the logo first, the menu, the loading scene, the levels.
inline const char* kFlowProject = R"({"scenes": ["Logo", "MainMenu", "Loading",
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"]})";

class FlowFixture : public ::testing::Test {
protected:
    explicit FlowFixture(uint64_t seed = 1) : te(FlowEngineOptions(seed)) {
        RegisterGameTypes(te->Types());
        std::string err;
        EXPECT_TRUE(te->Scenes().LoadProjectText(kFlowProject, "project.json", &err)) << err;
        MainMenuScript::selectedLevel = 0;
        ControlTypeScript::controlType = 0;
        Log::TakeLines();
    }

    /// A scene the flow can load later by name.
    void Add(const std::string& name, const std::string& json) { te->Scenes().AddSceneText(name, json); }
    /// An empty scene under that name (a place the flow goes to).
    void AddEmpty(const std::string& name) { Add(name, R"({"objects": [{"name": "Marker"}]})"); }
    void Load(const std::string& name, const std::string& json) { te.LoadText(name, json); }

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
    bool Shown(const std::string& path) {
        SceneObject* o = Obj(path);
        return o && o->ActiveSelf();
    }
    const std::string& Scene() { return te->ActiveSceneName(); }
    PreferenceStore& Prefs() { return te->Prefs(); }
    /// Error lines logged since the last call.
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (auto& l : Log::TakeLines())
            if (l.rfind("error: ", 0) == 0) out.push_back(l);
        return out;
    }

    TestEngine te;
};

}  // namespace hh::test
