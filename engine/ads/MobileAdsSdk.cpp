/*
 * Creates banners and interstitials, logs the calls made on them and drives their loads once a
 * frame. The game owns the ads through shared pointers; the lists here are weak, so an ad that is
 * let go simply drops out. Whichever way a banner changes, RefreshBanner recomputes the overlay's
 * strip from the list instead of keeping a current banner.
 */
#include "engine/ads/MobileAdsSdk.h"

#include <algorithm>
#include <utility>

#include "engine/ads/BannerView.h"
#include "engine/ads/CallCount.h"
#include "engine/ads/InterstitialAd.h"
#include "engine/ads/TestAdOverlay.h"

namespace hh {

MobileAdsSdk::MobileAdsSdk(TestAdOverlay& overlay, AdsFill fill) : overlay_(overlay), fill_(fill) {}

void MobileAdsSdk::Initialize(std::string appId) {
    Record("Initialize " + appId);
    appId_ = std::move(appId);
    initialized_ = true;
}

std::shared_ptr<BannerView> MobileAdsSdk::CreateBanner(std::string unitId, AdSize size, AdPosition position) {
    Record("CreateBanner " + unitId + " " + std::to_string(size.width) + "x" + std::to_string(size.height) +
           " " + EnumName(position));
    // weak_from_this needs the SDK itself to be held by a shared_ptr; otherwise the banner gets an
    // empty pointer and its calls do nothing.
    auto banner =
        std::make_shared<BannerView>(BannerView::Key{}, weak_from_this(), std::move(unitId), size, position);
    banners_.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> MobileAdsSdk::CreateInterstitial(std::string unitId) {
    Record("CreateInterstitial " + unitId);
    auto ad = std::make_shared<InterstitialAd>(InterstitialAd::Key{}, weak_from_this(), std::move(unitId));
    interstitials_.push_back(ad);
    return ad;
}

void MobileAdsSdk::Advance(double realDt) {
    // Listeners may create and destroy ads: step copies, keep them alive meanwhile.
    std::vector<std::shared_ptr<BannerView>> banners;
    for (auto& w : banners_)
        if (auto b = w.lock(); b && !b->IsDestroyed()) banners.push_back(std::move(b));
    std::vector<std::shared_ptr<InterstitialAd>> interstitials;
    for (auto& w : interstitials_)
        if (auto i = w.lock(); i && !i->IsDestroyed()) interstitials.push_back(std::move(i));

    bool bannerChanged = false;
    // The |= evaluates Advance for every banner even after one has reported a change; a
    // short-circuiting || would stop there and freeze the other loads.
    for (auto& b : banners) bannerChanged |= b->Advance(realDt);
    for (auto& i : interstitials) i->Advance(realDt);
    if (bannerChanged) RefreshBanner();

    // Pruned only after the listeners have run, since they may create or destroy ads during the
    // step.
    std::erase_if(banners_, [](const std::weak_ptr<BannerView>& w) {
        auto b = w.lock();
        return !b || b->IsDestroyed();
    });
    std::erase_if(interstitials_, [](const std::weak_ptr<InterstitialAd>& w) {
        auto i = w.lock();
        return !i || i->IsDestroyed();
    });
}

BannerView* MobileAdsSdk::VisibleBanner() const {
    // The newest visible banner is the one on the strip.
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
        if (auto b = it->lock(); b && b->IsVisible()) return b.get();
    return nullptr;
}

InterstitialAd* MobileAdsSdk::ShowingInterstitial() const {
    // The locked pointer ends with the return, so the result is valid only while someone else owns
    // the ad.
    for (auto& w : interstitials_)
        if (auto i = w.lock(); i && i->IsShowing()) return i.get();
    return nullptr;
}

std::size_t MobileAdsSdk::CountCalls(std::string_view call) const {
    return CountAdCalls(calls_, call);
}

void MobileAdsSdk::RefreshBanner() {
    if (BannerView* b = VisibleBanner())
        overlay_.ShowBanner("banner " + b->UnitId());
    else
        overlay_.HideBanner();
}

}  // namespace hh
