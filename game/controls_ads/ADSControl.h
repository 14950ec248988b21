#pragma once
// The advertising controller: wraps the banner/interstitial SDK and the video
// SDK. One instance lives through every scene load; its show and hide
// operations are class-wide so any scene can call them without a reference.
// At creation it reads the remote switch page (CheckSwitchPage), which can
// turn advertising off for this run.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

class ADSControl : public Component {
public:
    std::string mobileAdsAppId;  // scene data (a setting when empty)

    // Class-wide state.
    static std::string switchPageUrl;  // the remote switch page's address, a setting
    static bool adsSwitchedOff;        // false at program start; written only by CheckSwitchPage

    // Class-wide operations.
    static void ShowAdMobBanner();
    static void BannerHide();
    static void ShowSimpleAd();
    static void ShowRewardedVideo();

    void OnCreate() override;
    void OnStart() override;
    void AdMobStart();
    void HandleOnAdOpened();
    void HandleOnAdClosed();

    static void Register(TypeBuilder<ADSControl>& t);
};

}  // namespace hh
