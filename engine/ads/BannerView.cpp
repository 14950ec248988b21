/*
 * Runs a banner through load, show, hide and destroy as a set of flags, drawing nothing itself.
 * LoadAd only starts a countdown; the SDK's frame step runs it down through Advance, which fires
 * the loaded or failed event. Each change of visibility asks the SDK to choose again which banner
 * the overlay shows, and once the SDK is gone the calls have no visible effect.
 */
#include "engine/ads/BannerView.h"

#include <utility>

#include "engine/ads/MobileAdsSdk.h"

namespace hh {

BannerView::BannerView(Key, std::weak_ptr<MobileAdsSdk> sdk, std::string unitId, AdSize size,
                       AdPosition position)
    : sdk_(std::move(sdk)), unitId_(std::move(unitId)), size_(size), position_(position) {}

BannerView::~BannerView() {
    // Dropped without Destroy: it leaves the screen all the same.
    destroyed_ = true;
    // The SDK's weak pointer to this banner has expired by now, so the refresh passes over it and
    // picks another or clears the strip.
    if (auto sdk = sdk_.lock()) sdk->RefreshBanner();
}

void BannerView::LoadAd(const AdRequest& request) {
    auto sdk = sdk_.lock();
    if (!sdk || destroyed_) return;
    sdk->Record("Banner.LoadAd" + std::string(request.keywords.empty() && request.testDevices.empty()
                                                  ? ""
                                                  : " (keywords or test devices)"));
    loading_ = true;
    loadLeft_ = AdTiming::kLoadDelay;
    // A failing load is decided when it ends; a never-filled one never ends.
    if (sdk->Fill() == AdsFill::NoFill) loadLeft_ = -1.0;
    failing_ = sdk->Fill() == AdsFill::Fail;
}

void BannerView::Show() {
    auto sdk = sdk_.lock();
    if (!sdk || destroyed_) return;
    sdk->Record("Banner.Show");
    hidden_ = false;
    sdk->RefreshBanner();
}

void BannerView::Hide() {
    auto sdk = sdk_.lock();
    if (!sdk || destroyed_) return;
    sdk->Record("Banner.Hide");
    hidden_ = true;
    sdk->RefreshBanner();
}

void BannerView::Destroy() {
    auto sdk = sdk_.lock();
    if (destroyed_) return;
    destroyed_ = true;
    loading_ = false;
    if (!sdk) return;
    sdk->Record("Banner.Destroy");
    sdk->RefreshBanner();
}

bool BannerView::Advance(double realDt) {
    if (!loading_ || destroyed_ || loadLeft_ < 0.0) return false;
    loadLeft_ -= realDt;
    if (loadLeft_ > 0.0) return false;
    // Cleared before the event so that a listener can call LoadAd and have the new load stay
    // pending.
    loading_ = false;
    if (failing_) {
        onAdFailedToLoad.Invoke();
    } else {
        loaded_ = true;
        onAdLoaded.Invoke();
    }
    return true;
}

}  // namespace hh
