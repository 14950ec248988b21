#pragma once
// The advertising controller in a headless engine with every system, the
// game's types and settings whose switch page is `switchUrl`.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ads/AdsSystem.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/core/Engine.h"
#include "engine/platform/SettingsSystem.h"
#include "game/GameTypes.h"
#include "game/controls_ads/ADSControl.h"
#include "support/TestEngine.h"

namespace hh::test {

inline Settings AdsTestSettings(std::string switchUrl) {
    Settings s;
    s.switchPageUrl = std::move(switchUrl);
    s.storePageUrl = "https://store.example/hollow-house";
    s.otherGamesUrl = "https://store.example/developer";
    s.mobileAdsAppId = "ca-app-pub-1~2";
    s.videoGameId = "7654321";
    s.bannerUnitId = "ca-app-pub-1/10";
    s.interstitialUnitId = "ca-app-pub-1/20";
    return s;
}

/// The class-wide state as at program start.
inline void ResetAdsClassState() {
    ADSControl::adsSwitchedOff = false;
    ADSControl::switchPageUrl.clear();
    ADSControl::banner.reset();
    ADSControl::interstitial.reset();
}

inline const char* kAdsScene = R"({"objects": [{"name": "ADS", "components": [{"type": "ADSControl"}]}]})";

class AdsWorld {
public:
    explicit AdsWorld(const Settings& settings) : te(Options()) {
        ResetAdsClassState();
        RegisterGameTypes(te->Types());
        te->AddSystem(std::make_unique<SettingsSystem>(settings, false));
        ads = AdsSystem::Of(*te);
        te.LoadText("Empty", R"({"objects": []})");
    }
    ~AdsWorld() { ResetAdsClassState(); }

    /// Loads the start-up scene holding the controller; runs its first frame when asked.
    ADSControl* Start(bool firstFrame = true, const char* scene = kAdsScene) {
        te.LoadText("Logo", scene);
        if (firstFrame) te.Frames(1, kFrame);
        return te->FindComponent<ADSControl>();
    }

    MobileAdsSdk& Mobile() { return ads->MobileAds(); }
    VideoAdsSdk& Video() { return ads->VideoAds(); }

    static constexpr double kFrame = 0.125;  // seconds; ad delays fall on whole frames

    TestEngine te;
    AdsSystem* ads = nullptr;

private:
    static TestEngineOptions Options() {
        TestEngineOptions o;
        o.installSystems = true;
        return o;
    }
};

}  // namespace hh::test
