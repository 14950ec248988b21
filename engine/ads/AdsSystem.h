#pragma once
// The advertising stand-ins of a running engine: the mobile-ads SDK (banners,
// interstitials), the video-ad SDK and the test overlay they draw on. Once a
// frame, after the late tick, it advances them by the frame's real time (ads
// run on while game time is stopped) and they deliver their events there, on
// the main thread.
#include <memory>

#include "engine/ads/AdsFill.h"
#include "engine/ads/MobileAdsSdk.h"
#include "engine/ads/TestAdOverlay.h"
#include "engine/ads/VideoAdsSdk.h"
#include "engine/core/EngineSystem.h"

namespace hh {

class Engine;

class AdsSystem : public EngineSystem {
public:
    explicit AdsSystem(Engine& engine, AdsFill fill = AdsFill::Fill);
    ~AdsSystem() override;

    /// The AdsSystem of an engine, or null when none is installed.
    static AdsSystem* Of(const Engine& engine);

    MobileAdsSdk& MobileAds() { return *mobileAds_; }
    VideoAdsSdk& VideoAds() { return videoAds_; }
    TestAdOverlay& Overlay() { return overlay_; }

    /// Both SDKs, for loads that start from now on.
    void SetFill(AdsFill fill);

    void Animate(Engine& engine, float dt, float unscaledDt) override;

private:
    TestAdOverlay overlay_;
    std::shared_ptr<MobileAdsSdk> mobileAds_;
    VideoAdsSdk videoAds_;
};

}  // namespace hh
