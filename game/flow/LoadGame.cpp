/*
 * Runs the loading scene: OnCreate sets up the banner, music, hint and empty bar, then starts
 * FillLoadingBar, which carries on to the level load. The fill value decides when the interstitial
 * and the load come; the bar only mirrors it.
 */
#include "game/flow/LoadGame.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/controls_ads/ADSControl.h"
#include "game/flow/MainMenuScript.h"

namespace hh {

void LoadGame::OnCreate() {
    ADSControl::ShowAdMobBanner();
    musicSource.Reset(Object().GetComponent<AudioSource>());
    if (musicSource) musicSource->SetVolume(GetEngine().Prefs().GetFloat("MusicVolume"));
    ShowHint();
    commercialShown = false;
    // Reset before FillLoadingBar starts, since its loop continues from this value.
    fill_ = 0.0f;
    if (loadingBar) loadingBar->fillAmount = fill_;
    FillLoadingBar();
}

void LoadGame::ShowHint() {
    for (const Ref<SceneObject>& h : hints)
        if (h) h->SetActive(false);
    // Returns before a random index is drawn, as an empty list has no valid one.
    if (hints.empty()) return;
    hintIndex = GetEngine().Rng().Range(0, static_cast<int>(hints.size()));
    if (const Ref<SceneObject>& h = hints[static_cast<size_t>(hintIndex)]) h->SetActive(true);
}

void LoadGame::ShowCommercial() {
    // Set so that later steps of the loop, which are also past 0.6, don't ask again.
    commercialShown = true;
    ADSControl::ShowSimpleAd();
}

Sequence LoadGame::FillLoadingBar() {
    Engine& engine = GetEngine();
    // Takes 5 to 7 steps: four of 0.22 reach only 0.88 and six of 0.15 only 0.90. The waits add up
    // to between 4.5 and 20.3 game seconds.
    while (fill_ < kFullFill) {
        co_await WaitSeconds(engine.Rng().Range(kMinWait, kMaxWait));
        fill_ += engine.Rng().Range(kMinStep, kMaxStep);
        if (loadingBar) loadingBar->fillAmount = fill_;
        if (!commercialShown && fill_ >= kCommercialFill && !ADSControl::adsSwitchedOff) ShowCommercial();
    }
    ADSControl::BannerHide();
    engine.LoadScene(std::to_string(MainMenuScript::selectedLevel));
}

void LoadGame::Register(TypeBuilder<LoadGame>& t) {
    t.Field("hintIndex", &LoadGame::hintIndex)
        .Field("commercialShown", &LoadGame::commercialShown)
        .Field("loadingBar", &LoadGame::loadingBar)
        .Field("musicSource", &LoadGame::musicSource)
        .Field("hints", &LoadGame::hints)
        .Method("ShowHint", &LoadGame::ShowHint)
        .Method("ShowCommercial", &LoadGame::ShowCommercial);
}

}  // namespace hh
