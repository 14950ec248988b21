#pragma once
// A headless engine with every engine system and the game's types, the game's
// scene list, and look-ups for the flow and menu tests. Class-wide values
// (the selected level, the control type) start from their program-start values.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ads/AdsSystem.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/ads/TestAdOverlay.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widget.h"
#include "game/GameTypes.h"
#include "game/controls_ads/ADSControl.h"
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
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"],
    "layers": {"8": "Player", "9": "Enemy", "10": "DoorMainLayer", "11": "LockLayer", "12": "Pick", "13": "Zone",
               "14": "Furniture", "15": "Carried"}})";

/// The test level of tests/game/flow/data (a player and the whole in-level interface).
inline std::string TestLevelText() {
    std::ifstream f(std::filesystem::path(HH_SOURCE_DIR) / "tests/game/flow/data/Level.json");
    EXPECT_TRUE(f.good()) << "no test level";
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

/// The text of a scene file the game ships (scenes/NAME.json).
inline std::string ShippedSceneText(const std::string& name) {
    std::ifstream f(ContentDir() / (name + ".json"));
    EXPECT_TRUE(f.good()) << "no scene file " << name;
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class FlowFixture : public ::testing::Test {
protected:
    explicit FlowFixture(uint64_t seed = 1) : te(FlowEngineOptions(seed)) {
        RegisterGameTypes(te->Types());
        std::string err;
        EXPECT_TRUE(te->Scenes().LoadProjectText(kFlowProject, "project.json", &err)) << err;
        MainMenuScript::selectedLevel = 0;
        ControlTypeScript::controlType = 0;
        // The advertising controller's class-wide state belongs to one run of the game.
        ADSControl::adsSwitchedOff = false;
        ADSControl::banner.reset();
        ADSControl::interstitial.reset();
        Log::TakeLines();
    }
    ~FlowFixture() override {
        ADSControl::banner.reset();
        ADSControl::interstitial.reset();
        ADSControl::adsSwitchedOff = false;
    }

    // ---- advertising, seen through the SDK stand-ins ----

    /// Starts the game's advertising controller as the logo scene does (it
    /// outlives every later scene) and lets the stand-ins load their ads.
    void StartAds() {
        Load("Boot", R"({"objects": [{"name": "Ads", "components": [{"type": "ADSControl"}]}]})");
        te.Run(1.0);
        ASSERT_NE(te->FindByName("Ads"), nullptr);
    }
    /// The remote switch page turned advertising off (after its check ended,
    /// so the check cannot turn it back on).
    void SwitchAdsOff() {
        auto* ads = te->FindByName("Ads")->GetComponent<ADSControl>();
        for (int i = 0; i < 600 && ads->IsCheckingSwitchPage(); ++i) te.Frames(1);
        ASSERT_FALSE(ads->IsCheckingSwitchPage());
        ADSControl::adsSwitchedOff = true;
    }
    AdsSystem& Ads() { return *AdsSystem::Of(*te); }
    /// Waits for the full-screen test ad's close button and taps it, as a player would.
    void CloseAdPage() {
        ASSERT_TRUE(Ads().Overlay().PageOpen());
        for (int i = 0; i < 600 && !Ads().Overlay().CloseShown(); ++i) te.Frames(1);
        ASSERT_TRUE(TapAt("TestAdOverlay/Close"));
        te.Frames(1);
        EXPECT_FALSE(Ads().Overlay().PageOpen());
    }
    /// A finger down and up on the widget at `path`; false when a finger would
    /// not reach it there (hidden, covered, off the screen).
    bool TapAt(const std::string& path) {
        SceneObject* o = te->FindPath(path);
        UiSystem* ui = UiSystem::Of(*te);
        if (!o || !o->ActiveInHierarchy()) return false;
        Widget* w = nullptr;
        for (auto& c : o->Components())
            if (auto* wd = dynamic_cast<Widget*>(c.get()); wd && wd->HandlesPointer()) w = wd;
        if (!w) return false;
        ui->UpdateLayout();
        const Vec2 at = w->ScreenRect().Center();
        if (ui->HitTest(at).handler != w) return false;
        const int64_t finger = ui->NewAutomationFinger();
        ui->PointerDown(finger, at);
        ui->PointerUp(finger, at);
        return true;
    }
    /// Interstitials asked for: each reaches the video SDK's default placement
    /// or, when that is not ready, the interstitial.
    size_t InterstitialAsks() {
        return Ads().VideoAds().CountCalls("Show video") + Ads().MobileAds().CountCalls("Interstitial.Show");
    }
    size_t RewardedAsks() { return Ads().VideoAds().CountCalls("Show rewardedVideo"); }
    size_t BannerRequests() { return Ads().MobileAds().CountCalls("CreateBanner"); }
    size_t BannerHides() { return Ads().MobileAds().CountCalls("Banner.Hide"); }

    /// A scene the flow can load later by name.
    void Add(const std::string& name, const std::string& json) { te->Scenes().AddSceneText(name, json); }
    /// An empty scene under that name (a place the flow goes to).
    void AddEmpty(const std::string& name) { Add(name, R"({"objects": [{"name": "Marker"}]})"); }
    void Load(const std::string& name, const std::string& json) { te.LoadText(name, json); }
    /// The game's own scene file, added under its name (loaded when `load`).
    void AddShipped(const std::string& name) { Add(name, ShippedSceneText(name)); }
    void LoadShipped(const std::string& name) { Load(name, ShippedSceneText(name)); }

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
