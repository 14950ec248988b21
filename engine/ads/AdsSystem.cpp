/*
 * Builds the overlay and both ad SDKs over it, passes fill changes to both and steps them with
 * real, unscaled time.
 */
#include "engine/ads/AdsSystem.h"

#include "engine/core/Engine.h"

namespace hh {

AdsSystem::AdsSystem(Engine& engine, AdsFill fill)
    : overlay_(engine),
      mobileAds_(std::make_shared<MobileAdsSdk>(overlay_, fill)),
      videoAds_(overlay_, fill) {}

AdsSystem::~AdsSystem() = default;

AdsSystem* AdsSystem::Of(const Engine& engine) {
    return engine.GetSystem<AdsSystem>();
}

void AdsSystem::SetFill(AdsFill fill) {
    mobileAds_->SetFill(fill);
    videoAds_.SetFill(fill);
}

void AdsSystem::Animate(Engine&, float, float unscaledDt) {
    // The overlay steps first, so an interstitial page it ends here reports its closed event in
    // this same frame.
    overlay_.Advance(unscaledDt);
    mobileAds_->Advance(unscaledDt);
    videoAds_.Advance(unscaledDt);
}

}  // namespace hh
