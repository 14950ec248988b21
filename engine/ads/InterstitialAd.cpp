/*
 * Takes an interstitial from load to page to close. LoadAd starts a countdown that Advance ends;
 * Show trades the loaded state for an open page on the overlay. Show and the page's close callback
 * only set due flags, and the next Advance turns them into events, so listeners for opening and
 * closing never run inside the call that caused them.
 */
#include "engine/ads/InterstitialAd.h"

#include <utility>

#include "engine/ads/MobileAdsSdk.h"
#include "engine/ads/TestAdOverlay.h"

namespace hh {

InterstitialAd::InterstitialAd(Key, std::weak_ptr<MobileAdsSdk> sdk, std::string unitId)
    : sdk_(std::move(sdk)), unitId_(std::move(unitId)) {}

InterstitialAd::~InterstitialAd() {
    if (showing_)
        if (auto sdk = sdk_.lock()) sdk->Overlay().DropPage();
}

void InterstitialAd::LoadAd(const AdRequest& request) {
    auto sdk = sdk_.lock();
    if (!sdk || destroyed_) return;
    sdk->Record("Interstitial.LoadAd" + std::string(request.keywords.empty() && request.testDevices.empty()
                                                        ? ""
                                                        : " (keywords or test devices)"));
    if (showing_) return;  // the SDK refuses to reload an ad on the screen
    // A reload gives up the ad already loaded, so Show is refused until the new load completes.
    loaded_ = false;
    loading_ = true;
    failing_ = sdk->Fill() == AdsFill::Fail;
    loadLeft_ = sdk->Fill() == AdsFill::NoFill ? -1.0 : AdTiming::kLoadDelay;
}

void InterstitialAd::Show() {
    auto sdk = sdk_.lock();
    if (!sdk || destroyed_) return;
    if (!loaded_) {
        sdk->Record("Interstitial.Show (not loaded)");
        return;
    }
    // The overlay keeps this callback while the page is open; a weak pointer lets the ad be freed
    // meanwhile, and then the close does nothing here.
    std::weak_ptr<InterstitialAd> self = weak_from_this();
    if (!sdk->Overlay().OpenPage("interstitial " + unitId_, [self] {
            if (auto ad = self.lock()) ad->PageClosed();
        })) {
        sdk->Record("Interstitial.Show (another ad is showing)");
        // loaded_ stays true here, so the ad can still be shown once the other page has gone.
        return;
    }
    sdk->Record("Interstitial.Show");
    loaded_ = false;  // each load shows once
    showing_ = true;
    openingDue_ = true;
}

void InterstitialAd::Destroy() {
    if (destroyed_) return;
    auto sdk = sdk_.lock();
    destroyed_ = true;
    loading_ = false;
    loaded_ = false;
    openingDue_ = closedDue_ = false;
    if (!sdk) return;
    sdk->Record("Interstitial.Destroy");
    if (showing_) sdk->Overlay().DropPage();
    showing_ = false;
}

void InterstitialAd::PageClosed() {
    showing_ = false;
    closedDue_ = true;
}

void InterstitialAd::Advance(double realDt) {
    if (destroyed_) return;
    if (loading_ && loadLeft_ >= 0.0) {
        loadLeft_ -= realDt;
        if (loadLeft_ <= 0.0) {
            loading_ = false;
            if (failing_) {
                onAdFailedToLoad.Invoke();
            } else {
                loaded_ = true;
                onAdLoaded.Invoke();
            }
        }
    }
    // A listener may destroy this ad (the game requests a new one on close).
    if (openingDue_ && !destroyed_) {
        // Opening goes before closed, so if both are due in one step the listeners still hear them
        // in order.
        openingDue_ = false;
        onAdOpening.Invoke();
    }
    if (closedDue_ && !destroyed_) {
        closedDue_ = false;
        onAdClosed.Invoke();
    }
}

}  // namespace hh
