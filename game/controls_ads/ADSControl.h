#pragma once
// The advertising controller: wraps the banner/interstitial SDK and the video
// SDK. One instance lives through every scene load; its show and hide
// operations are class-wide so any scene can call them without a reference
// (with no instance alive they do nothing, except BannerHide, which needs
// only the banner). At creation it reads the remote switch page
// (CheckSwitchPage), which can turn advertising off for this run.
//
// The identifiers come from the game's settings (SettingsSystem):
// videoGameId, bannerUnitId, interstitialUnitId, and mobileAdsAppId when the
// scene leaves it empty; the switch page's address, time-outs and
// certificates likewise.
#include <memory>
#include <string>

#include "engine/ads/AdRequest.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class BannerView;
class InterstitialAd;
class WebRequest;
enum class ShowResult;

class ADSControl : public Component {
public:
    std::string mobileAdsAppId;  // scene data (a setting when empty)

    // Class-wide state.
    static std::string switchPageUrl;  // the remote switch page's address, a setting
    static bool adsSwitchedOff;        // false at program start; written only by CheckSwitchPage
    static std::shared_ptr<InterstitialAd> interstitial;  // the current interstitial, or none
    static std::shared_ptr<BannerView> banner;            // the current banner, or none

    // Class-wide operations.
    static void ShowAdMobBanner();
    static void BannerHide();
    static void ShowSimpleAd();
    static void ShowRewardedVideo();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void AdMobStart();
    void HandleOnAdOpened();
    void HandleOnAdClosed();

    /// Reads the remote switch page once and sets adsSwitchedOff from it; started at creation.
    Sequence CheckSwitchPage();
    /// Whether this instance's switch page check still waits for the page.
    bool IsCheckingSwitchPage() const { return switchPageCheck_.IsRunning(); }

    static void Register(TypeBuilder<ADSControl>& t);

private:
    /// The instance the class-wide operations work through: the newest one alive, or null.
    static ADSControl* Current();
    void RequestBanner();
    void RequestInterstitial();
    static void ShowInterstitialIfLoaded();
    static AdRequest CreateAdRequest();
    static void HandleShowResult(ShowResult result);

    Sequence switchPageCheck_;
};

}  // namespace hh
