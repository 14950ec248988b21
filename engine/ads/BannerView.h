#pragma once
// A banner of the mobile-ads stand-in. Made by MobileAdsSdk::CreateBanner;
// shows on the test overlay once its load completes, until hidden or
// destroyed. Events fire on the main thread, from the AdsSystem's frame step.
#include <memory>
#include <string>

#include "engine/ads/AdRequest.h"
#include "engine/ads/AdSize.h"
#include "engine/ui/ListenerList.h"

namespace hh {

class MobileAdsSdk;

class BannerView {
public:
    struct Key {  // only the SDK makes banners
    private:
        friend class MobileAdsSdk;
        Key() = default;
    };
    BannerView(Key, std::weak_ptr<MobileAdsSdk> sdk, std::string unitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    /// Starts a load; a banner already shown stays until the new one arrives.
    void LoadAd(const AdRequest& request);
    /// Shows a loaded banner again after Hide.
    void Show();
    /// Takes it off the screen; it stays loaded (Show brings it back).
    void Hide();
    /// Takes it off the screen for good; every later call does nothing.
    void Destroy();

    bool IsLoading() const { return loading_; }
    bool IsLoaded() const { return loaded_; }
    bool IsHidden() const { return hidden_; }
    bool IsDestroyed() const { return destroyed_; }
    /// Loaded, not hidden, not destroyed: on the screen.
    bool IsVisible() const { return loaded_ && !hidden_ && !destroyed_; }
    const std::string& UnitId() const { return unitId_; }
    AdSize Size() const { return size_; }
    AdPosition Position() const { return position_; }

    ListenerList<> onAdLoaded;
    ListenerList<> onAdFailedToLoad;

private:
    friend class MobileAdsSdk;
    bool Advance(double realDt);  // true when its load ended

    std::weak_ptr<MobileAdsSdk> sdk_;
    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    bool loading_ = false;
    bool failing_ = false;   // the fill setting when the load began was "fail"
    double loadLeft_ = 0.0;  // real seconds; < 0: never ends (no fill)
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
};

}  // namespace hh
