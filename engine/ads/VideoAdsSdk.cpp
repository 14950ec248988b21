/*
 * Plays the part of a video-ad service with timers and a test page. Initialize starts a load for
 * both placements, Advance counts the loads down in real seconds, Show opens the overlay's page,
 * and PageClosed turns the time watched into a result and loads the placement again. Results wait
 * in dueResults_ and go out at Advance, so a handler is not run from inside Show.
 */
#include "engine/ads/VideoAdsSdk.h"

#include <utility>

#include "engine/ads/CallCount.h"
#include "engine/ads/TestAdOverlay.h"
#include "engine/core/Log.h"

namespace hh {

VideoAdsSdk::VideoAdsSdk(TestAdOverlay& overlay, AdsFill fill) : overlay_(overlay), fill_(fill) {
    placements_[0].id = kDefaultPlacement;
    placements_[1].id = kRewardedPlacement;
}

void VideoAdsSdk::Initialize(std::string gameId, bool testMode) {
    calls_.push_back("Initialize " + gameId + " test=" + (testMode ? "true" : "false"));
    // A repeated call is still recorded but leaves the first game id and the running loads alone.
    if (initialized_) return;
    initialized_ = true;
    gameId_ = std::move(gameId);
    testMode_ = testMode;
    for (Placement& p : placements_) StartLoad(p);
}

VideoAdsSdk::Placement* VideoAdsSdk::Find(std::string_view placement) {
    if (placement.empty()) placement = kDefaultPlacement;
    for (Placement& p : placements_)
        if (p.id == placement) return &p;
    return nullptr;
}

const VideoAdsSdk::Placement* VideoAdsSdk::Find(std::string_view placement) const {
    return const_cast<VideoAdsSdk*>(this)->Find(placement);
}

bool VideoAdsSdk::IsReady(std::string_view placement) const {
    const Placement* p = Find(placement);
    return p && p->ready && !showing_;
}

void VideoAdsSdk::SetFill(AdsFill fill) {
    fill_ = fill;
    for (Placement& p : placements_) p.fill.reset();
}

void VideoAdsSdk::SetPlacementFill(std::string_view placement, AdsFill fill) {
    if (Placement* p = Find(placement)) p->fill = fill;
}

void VideoAdsSdk::StartLoad(Placement& p) {
    const AdsFill fill = p.fill.value_or(fill_);
    p.ready = false;
    p.loading = true;
    p.failing = fill == AdsFill::Fail;
    // -1 marks a load that never ends: Advance skips it, so the placement stays loading and not
    // ready.
    p.loadLeft = fill == AdsFill::NoFill ? -1.0 : AdTiming::kLoadDelay;
}

void VideoAdsSdk::Show(std::string_view placement, ResultHandler resultHandler) {
    Placement* p = Find(placement);
    calls_.push_back("Show " + (p ? p->id : std::string(placement)));
    // OpenPage comes last in the test, so a page opens only when all else allows it. On refusal
    // the handler still gets its Failed, at an Advance.
    if (!p || !p->ready || showing_ || !overlay_.OpenPage("video " + p->id, [this] { PageClosed(); })) {
        calls_.back() += " (not ready)";
        if (resultHandler) dueResults_.emplace_back(std::move(resultHandler), ShowResult::Failed);
        return;
    }
    p->ready = false;
    showing_ = p;
    showingHandler_ = std::move(resultHandler);
}

void VideoAdsSdk::PageClosed() {
    if (!showing_) return;
    // The time is read after the page has gone, so the overlay has to keep PageSeconds until then.
    ShowResult result =
        overlay_.PageSeconds() >= AdTiming::kVideoLength ? ShowResult::Finished : ShowResult::Skipped;
    if (showingHandler_) dueResults_.emplace_back(std::move(showingHandler_), result);
    showingHandler_ = nullptr;
    StartLoad(*showing_);
    showing_ = nullptr;
}

void VideoAdsSdk::Advance(double realDt) {
    for (Placement& p : placements_) {
        if (!p.loading || p.loadLeft < 0.0) continue;
        p.loadLeft -= realDt;
        if (p.loadLeft > 0.0) continue;
        p.loading = false;
        p.ready = !p.failing;
        if (p.failing) Log::Warn("video ads: placement \"" + p.id + "\" failed to load (test fill \"fail\")");
    }
    // A handler may show another video: take the list first.
    auto due = std::move(dueResults_);
    // A moved-from vector has no promised contents, so it is emptied before handlers can add to
    // it.
    dueResults_.clear();
    for (auto& [handler, result] : due) handler(result);
}

std::size_t VideoAdsSdk::CountCalls(std::string_view call) const {
    return CountAdCalls(calls_, call);
}

}  // namespace hh
