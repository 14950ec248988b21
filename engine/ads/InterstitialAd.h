#pragma once
// A full-screen interstitial of the mobile-ads stand-in. Made by
// MobileAdsSdk::CreateInterstitial; LoadAd, then Show once IsLoaded. Showing
// opens the test page; its close button closes it. An interstitial shows once:
// load it again (or make a new one) for the next. Events fire on the main
// thread, from the AdsSystem's frame step after the change: onAdOpening in the
// frame Show was called, onAdClosed in the frame the page was closed.
#include <memory>
#include <string>

#include "engine/ads/AdRequest.h"
#include "engine/ui/ListenerList.h"

namespace hh {

class MobileAdsSdk;

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    struct Key {  // only the SDK makes interstitials
    private:
        friend class MobileAdsSdk;
        Key() = default;
    };
    InterstitialAd(Key, std::weak_ptr<MobileAdsSdk> sdk, std::string unitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return loaded_ && !destroyed_; }
    /// Opens the test page if loaded and no other full-screen ad shows; otherwise nothing.
    void Show();
    /// Frees it; a page it shows goes away without a closed event.
    void Destroy();

    bool IsLoading() const { return loading_; }
    bool IsShowing() const { return showing_; }
    bool IsDestroyed() const { return destroyed_; }
    const std::string& UnitId() const { return unitId_; }

    ListenerList<> onAdLoaded;
    ListenerList<> onAdFailedToLoad;
    ListenerList<> onAdOpening;
    ListenerList<> onAdClosed;

private:
    friend class MobileAdsSdk;
    void Advance(double realDt);
    void PageClosed();

    std::weak_ptr<MobileAdsSdk> sdk_;
    std::string unitId_;
    bool loading_ = false;
    bool failing_ = false;   // the fill setting when the load began was "fail"
    double loadLeft_ = 0.0;  // real seconds; < 0: never ends (no fill)
    bool loaded_ = false;
    bool showing_ = false;
    bool destroyed_ = false;
    bool openingDue_ = false;  // events waiting for the next frame step
    bool closedDue_ = false;
};

}  // namespace hh
