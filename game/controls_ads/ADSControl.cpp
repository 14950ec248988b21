/*
 * Requests and shows advertisements through two SDKs and pauses the game while an interstitial is
 * open. OnCreate registers the instance and starts the switch page check; OnStart keeps the object
 * across scene loads, initializes the video SDK and then requests the first banner and
 * interstitial. The static show operations work through the newest live instance. The banner and
 * the interstitial are shared by all instances, and requesting a new one destroys the one before.
 */
#include "game/controls_ads/ADSControl.h"

#include <algorithm>
#include <vector>

#include "engine/ads/AdsSystem.h"
#include "engine/ads/BannerView.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/WaitForRequest.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/SettingsSystem.h"
#include "engine/prefs/PreferenceStore.h"

namespace hh {

std::string ADSControl::switchPageUrl;
bool ADSControl::adsSwitchedOff = false;
std::shared_ptr<InterstitialAd> ADSControl::interstitial;
std::shared_ptr<BannerView> ADSControl::banner;

namespace {

// Every live instance, oldest first; the class-wide operations use the newest.
std::vector<ADSControl*> gInstances;

// The pointer leads into the settings system's own data and is null when the engine has no such
// system.
const Settings* GameSettings(const Engine& engine) {
    const SettingsSystem* s = SettingsSystem::Of(engine);
    return s ? &s->Get() : nullptr;
}

// The member pointer picks which text setting to read; without settings the result is an empty
// string.
std::string Setting(const Engine& engine, std::string Settings::*member) {
    const Settings* s = GameSettings(engine);
    return s ? s->*member : std::string();
}

// A transfer that never produced a reply; an HTTP error status still carries a page.
bool IsNetworkError(const WebRequest& r) {
    return r.Failure() != WebRequestFailure::None && r.Failure() != WebRequestFailure::HttpStatus;
}

}  // namespace

ADSControl* ADSControl::Current() {
    return gInstances.empty() ? nullptr : gInstances.back();
}

void ADSControl::OnCreate() {
    gInstances.push_back(this);
    // The address is copied before the check starts because the request is built from it. Without
    // settings the address already held stays.
    if (const Settings* s = GameSettings(GetEngine())) switchPageUrl = s->switchPageUrl;
    switchPageCheck_ = CheckSwitchPage();
}

void ADSControl::OnDestroy() {
    // Once the newest instance is gone, the one created before it becomes current again.
    std::erase(gInstances, this);
}

void ADSControl::OnStart() {
    GetEngine().DontDestroyOnLoad(&Object());
    if (AdsSystem* ads = AdsSystem::Of(GetEngine()))
        ads->VideoAds().Initialize(Setting(GetEngine(), &Settings::videoGameId), false);
    AdMobStart();
}

Sequence ADSControl::CheckSwitchPage() {
    WebRequestOptions options;
    if (const Settings* s = GameSettings(GetEngine())) options = s->SwitchPageOptions();
    // The coroutine's own shared pointer keeps the request alive across the wait.
    std::shared_ptr<WebRequest> request = WebRequest::Get(switchPageUrl, options);
    co_await WaitForRequest(request);
    if (IsNetworkError(*request)) {
        Log::Info(LogSafe(request->Error()));
        // With no reply at all, advertising counts as on.
        adsSwitchedOff = false;
    } else {
        const std::string& text = request->Body();
        Log::Info(LogSafe(text));
        // An empty reply or an HTML page, such as an error page sent with a 404, is no answer to
        // the question, so the flag keeps its value.
        if (text.empty() || text.find("!DOCTYPE") != std::string::npos ||
            text.find("!doctype") != std::string::npos) {
            Log::Info("Break");
        } else {
            // The whole body must equal the word exactly: "OFF", or "off" followed by a line
            // break, leaves advertising on.
            adsSwitchedOff = text == "off";
        }
    }
    request.reset();
}

void ADSControl::AdMobStart() {
    AdsSystem* ads = AdsSystem::Of(GetEngine());
    if (!ads) return;
    // An identifier set in the scene wins over the one in the settings. The SDK is initialized
    // before anything is requested from it.
    ads->MobileAds().Initialize(!mobileAdsAppId.empty() ? mobileAdsAppId
                                                        : Setting(GetEngine(), &Settings::mobileAdsAppId));
    RequestBanner();
    RequestInterstitial();
}

// Asks for a new banner each time and does not bring back one that BannerHide has hidden.
void ADSControl::ShowAdMobBanner() {
    ADSControl* self = Current();
    if (!self || adsSwitchedOff) return;
    self->RequestBanner();
}

void ADSControl::BannerHide() {
    // The hidden banner stays held until the next request replaces it.
    if (banner) banner->Hide();
}

void ADSControl::ShowSimpleAd() {
    ADSControl* self = Current();
    if (!self) return;
    Engine& engine = self->GetEngine();
    // A non-zero AdsRemoved preference stops the show; without a preference store this test is
    // passed over.
    if (engine.HasPrefs() && engine.Prefs().GetInt("AdsRemoved") != 0) return;
    AdsSystem* ads = AdsSystem::Of(engine);
    if (!ads) return;
    if (ads->VideoAds().IsReady())
        ads->VideoAds().Show();
    else
        ShowInterstitialIfLoaded();
}

// Tries the rewarded video first, then an ordinary video, then a loaded interstitial. When none is
// ready, nothing is shown. Only the rewarded video is given a result handler.
void ADSControl::ShowRewardedVideo() {
    ADSControl* self = Current();
    if (!self) return;
    Engine& engine = self->GetEngine();
    if (engine.HasPrefs() && engine.Prefs().GetInt("AdsRemoved") != 0) return;
    AdsSystem* ads = AdsSystem::Of(engine);
    if (!ads) return;
    VideoAdsSdk& video = ads->VideoAds();
    if (video.IsReady(VideoAdsSdk::kRewardedPlacement))
        video.Show(VideoAdsSdk::kRewardedPlacement, &ADSControl::HandleShowResult);
    else if (video.IsReady())
        video.Show();
    else
        ShowInterstitialIfLoaded();
}

// Game time and sound stay at zero until HandleOnAdClosed sets them back.
void ADSControl::HandleOnAdOpened() {
    GetEngine().SetTimeScale(0.0);
    if (AudioSystem* audio = AudioSystem::Of(GetEngine())) audio->SetMasterVolume(0.0f);
}

// An interstitial that has been closed is replaced at once, so another is loading for the next
// show. Time scale and volume are set to 1, not to the values they had before the ad.
void ADSControl::HandleOnAdClosed() {
    RequestInterstitial();
    GetEngine().SetTimeScale(1.0);
    if (AudioSystem* audio = AudioSystem::Of(GetEngine())) audio->SetMasterVolume(1.0f);
}

void ADSControl::RequestBanner() {
    AdsSystem* ads = AdsSystem::Of(GetEngine());
    if (!ads) return;
    // The static pointer is about to be overwritten, so the old banner is destroyed while it can
    // still be reached.
    if (banner) banner->Destroy();
    banner = ads->MobileAds().CreateBanner(Setting(GetEngine(), &Settings::bannerUnitId), AdSize::Banner(),
                                           AdPosition::BottomLeft);
    banner->LoadAd(CreateAdRequest());
}

void ADSControl::RequestInterstitial() {
    AdsSystem* ads = AdsSystem::Of(GetEngine());
    if (!ads) return;
    if (interstitial) interstitial->Destroy();
    interstitial = ads->MobileAds().CreateInterstitial(Setting(GetEngine(), &Settings::interstitialUnitId));
    interstitial->LoadAd(CreateAdRequest());
    // The interstitial is static and can outlive this component, so the handlers hold a checked
    // reference instead of a bare pointer; after the component is destroyed they do nothing.
    Ref<ADSControl> self(this);
    interstitial->onAdClosed.Add([self] {
        if (self) self->HandleOnAdClosed();
    });
    interstitial->onAdOpening.Add([self] {
        if (self) self->HandleOnAdOpened();
    });
}

void ADSControl::ShowInterstitialIfLoaded() {
    // When the interstitial is not loaded yet the call is dropped: nothing waits for it or
    // requests another.
    if (interstitial && interstitial->IsLoaded()) interstitial->Show();
}

AdRequest ADSControl::CreateAdRequest() {
    return AdRequestBuilder().Build();
}

void ADSControl::HandleShowResult(ShowResult) {
    // Nothing is rewarded: finished, skipped and failed alike.
}

void ADSControl::Register(TypeBuilder<ADSControl>& t) {
    // Static members have no member pointer to give to Field, so they are registered as properties
    // with accessors. Writing one through any instance changes it for all.
    t.Field("mobileAdsAppId", &ADSControl::mobileAdsAppId)
        .Property<std::string>(
            "switchPageUrl", [](const ADSControl&) { return switchPageUrl; },
            [](ADSControl&, const std::string& v) { switchPageUrl = v; })
        .Property<bool>(
            "adsSwitchedOff", [](const ADSControl&) { return adsSwitchedOff; },
            [](ADSControl&, bool v) { adsSwitchedOff = v; })
        .Method("ShowAdMobBanner", &ADSControl::ShowAdMobBanner)
        .Method("BannerHide", &ADSControl::BannerHide)
        .Method("ShowSimpleAd", &ADSControl::ShowSimpleAd)
        .Method("ShowRewardedVideo", &ADSControl::ShowRewardedVideo)
        .Method("AdMobStart", &ADSControl::AdMobStart)
        .Method("HandleOnAdOpened", &ADSControl::HandleOnAdOpened)
        .Method("HandleOnAdClosed", &ADSControl::HandleOnAdClosed)
        .Method("IsCheckingSwitchPage", &ADSControl::IsCheckingSwitchPage);
}

}  // namespace hh
