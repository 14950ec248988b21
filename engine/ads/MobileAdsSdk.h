#pragma once
// The stand-in for the mobile-ads SDK (banners and interstitials). It has the
// calls the game makes, shows clearly marked test ads on the TestAdOverlay,
// answers loads by its fill setting (AdsFill) after AdTiming::kLoadDelay real
// seconds, and records every call the game makes, in order, for tests:
//   "Initialize <app id>", "CreateBanner <unit> 320x50 bottom-left",
//   "Banner.LoadAd", "Banner.Show", "Banner.Hide", "Banner.Destroy",
//   "CreateInterstitial <unit>", "Interstitial.LoadAd", "Interstitial.Show",
//   "Interstitial.Destroy".
// Owned by the AdsSystem (held by shared_ptr so that ads the game keeps
// longer than the engine turn inert instead of dangling). Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/AdSize.h"
#include "engine/ads/AdsFill.h"

namespace hh {

class BannerView;
class InterstitialAd;
class TestAdOverlay;

class MobileAdsSdk : public std::enable_shared_from_this<MobileAdsSdk> {
public:
    MobileAdsSdk(TestAdOverlay& overlay, AdsFill fill);
    MobileAdsSdk(const MobileAdsSdk&) = delete;
    MobileAdsSdk& operator=(const MobileAdsSdk&) = delete;

    void Initialize(std::string appId);
    bool IsInitialized() const { return initialized_; }
    const std::string& AppId() const { return appId_; }

    std::shared_ptr<BannerView> CreateBanner(std::string unitId, AdSize size, AdPosition position);
    std::shared_ptr<InterstitialAd> CreateInterstitial(std::string unitId);

    /// Applies to loads that start from now on.
    void SetFill(AdsFill fill) { fill_ = fill; }
    AdsFill Fill() const { return fill_; }

    /// Advances loads and delivers events (the AdsSystem, once a frame).
    void Advance(double realDt);

    /// The banner on the screen now, or null.
    BannerView* VisibleBanner() const;
    /// The interstitial showing now, or null.
    InterstitialAd* ShowingInterstitial() const;

    const std::vector<std::string>& Calls() const { return calls_; }
    /// How many recorded calls are `call` or start with `call` and a space.
    std::size_t CountCalls(std::string_view call) const;
    void ClearCalls() { calls_.clear(); }

private:
    friend class BannerView;
    friend class InterstitialAd;
    void Record(std::string call) { calls_.push_back(std::move(call)); }
    void RefreshBanner();
    TestAdOverlay& Overlay() { return overlay_; }

    TestAdOverlay& overlay_;
    AdsFill fill_;
    bool initialized_ = false;
    std::string appId_;
    std::vector<std::weak_ptr<BannerView>> banners_;  // in creation order; destroyed ones drop out
    std::vector<std::weak_ptr<InterstitialAd>> interstitials_;
    std::vector<std::string> calls_;
};

}  // namespace hh
