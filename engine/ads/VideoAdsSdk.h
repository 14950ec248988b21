#pragma once
// The stand-in for the video-ad SDK: a default placement ("video") and the
// rewarded placement ("rewardedVideo"). After Initialize each placement loads
// by the fill setting (AdsFill) in AdTiming::kLoadDelay real seconds and is
// then ready; a shown placement loads again once its page closes. Show opens
// the test page (close button after AdTiming::kCloseDelay); the result
// handler gets Finished when the page is closed after AdTiming::kVideoLength,
// Skipped before, and Failed when the placement was not ready or another ad
// was showing. Results arrive on the main thread, from the AdsSystem's frame
// step. Records every call, in order, for tests:
//   "Initialize <game id> test=<true|false>", "Show <placement>".
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ads/AdsFill.h"
#include "engine/ui/EnumField.h"

namespace hh {

class TestAdOverlay;

enum class ShowResult { Finished, Skipped, Failed };

template <>
struct EnumNames<ShowResult> {
    static constexpr const char* kTypeName = "show result";
    static constexpr std::pair<ShowResult, const char*> kNames[] = {
        {ShowResult::Finished, "finished"}, {ShowResult::Skipped, "skipped"}, {ShowResult::Failed, "failed"}};
};

class VideoAdsSdk {
public:
    static constexpr const char* kDefaultPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";
    using ResultHandler = std::function<void(ShowResult)>;

    VideoAdsSdk(TestAdOverlay& overlay, AdsFill fill);
    VideoAdsSdk(const VideoAdsSdk&) = delete;
    VideoAdsSdk& operator=(const VideoAdsSdk&) = delete;

    void Initialize(std::string gameId, bool testMode);
    bool IsInitialized() const { return initialized_; }
    const std::string& GameId() const { return gameId_; }
    bool TestMode() const { return testMode_; }

    /// Whether the placement can show now; "" is the default placement. Unknown placements never are.
    bool IsReady(std::string_view placement = {}) const;
    /// Shows the placement ("" the default); `resultHandler` may be empty.
    void Show(std::string_view placement = {}, ResultHandler resultHandler = {});
    bool IsShowing() const { return showing_ != nullptr; }

    /// Applies to loads that start from now on, and clears the per-placement fills.
    void SetFill(AdsFill fill);
    /// One placement's fill for its loads from now on ("" the default placement), so that
    /// the rewarded placement can be empty while the default one fills.
    void SetPlacementFill(std::string_view placement, AdsFill fill);
    AdsFill Fill() const { return fill_; }

    /// Advances loads and delivers results (the AdsSystem, once a frame).
    void Advance(double realDt);

    const std::vector<std::string>& Calls() const { return calls_; }
    std::size_t CountCalls(std::string_view call) const;
    void ClearCalls() { calls_.clear(); }

private:
    struct Placement {
        std::string id;
        std::optional<AdsFill> fill;  // overrides the SDK's fill
        bool loading = false;
        bool failing = false;
        double loadLeft = 0.0;  // real seconds; < 0: never ends (no fill)
        bool ready = false;
    };
    Placement* Find(std::string_view placement);
    const Placement* Find(std::string_view placement) const;
    void StartLoad(Placement& p);
    void PageClosed();

    TestAdOverlay& overlay_;
    AdsFill fill_;
    bool initialized_ = false;
    bool testMode_ = false;
    std::string gameId_;
    Placement placements_[2];
    Placement* showing_ = nullptr;
    ResultHandler showingHandler_;
    std::vector<std::pair<ResultHandler, ShowResult>> dueResults_;  // delivered at the next Advance
    std::vector<std::string> calls_;
};

}  // namespace hh
