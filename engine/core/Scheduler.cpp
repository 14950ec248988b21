/*
 * A sequence enters here at its first wait: Suspend records what it waits for and registers its
 * shared state. Step later resumes the sequences whose wait is over, then runs the due calls. The
 * promise's destructor marks the state done, so returning, throwing and being destroyed all end a
 * sequence the same way. Ended sequences and cancelled calls are flagged first and erased after
 * Step's loops, which keeps indexes valid while sequences and calls add new entries.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace hh {

// ---- the coroutine promise ----

void Sequence::promise_type::Bind(Component& owner) {
    state->owner = &owner;
    state->ownerLife = owner.LifeToken();
    state->scheduler = &owner.GetEngine().GetScheduler();
    state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
}

Sequence::promise_type::~promise_type() {
    state->done = true;
    state->handle = nullptr;
    // A sequence that ended without reaching a wait was never registered or counted, so it must
    // not lower the count. The life token is tested before the owner pointer is followed, since
    // the component may already be gone.
    if (state->registered && !state->ownerLife.expired()) --state->owner->runningSequences_;
}

void Sequence::promise_type::unhandled_exception() {
    // A sequence that throws ends; the frame loop goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("a timed sequence stopped on an exception: ") + e.what());
    } catch (...) {
        Log::Error("a timed sequence stopped on an unknown exception");
    }
}

void Sequence::Stop() {
    auto s = state_.lock();
    if (!s || s->done) return;
    if (s->resuming) {
        s->stopRequested = true;  // cannot destroy a running frame: it ends at its next wait
        return;
    }
    s->handle.destroy();
}

bool Sequence::IsRunning() const {
    auto s = state_.lock();
    return s && !s->done;
}

void detail::Suspend(SequenceHandle h, WaitKind kind, double seconds, std::function<bool()> until) {
    auto& state = h.promise().state;
    if (state->stopRequested) {
        h.destroy();  // legal: the coroutine counts as suspended inside await_suspend
        // The reference above points into the frame just destroyed, so nothing may use it after
        // this.
        return;
    }
    Scheduler& sched = *state->scheduler;
    const Time& t = sched.GetTime();
    state->wait = kind;
    state->suspendFrame = t.frameCount;
    // At game time 10.0 a wait of 2.5 seconds gives 12.5. Ready ignores this value for Frame and
    // Until waits.
    state->wakeTime = kind == WaitKind::Realtime ? t.unscaledTime + seconds : t.time + seconds;
    state->until = std::move(until);
    // Later waits reuse the entry made at the first one, so a sequence is listed and counted once.
    if (!state->registered) {
        state->registered = true;
        sched.Register(state);
    }
}

// ---- the scheduler ----

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Register(std::shared_ptr<detail::SequenceState> s) {
    ++s->owner->runningSequences_;
    sequences_.push_back(std::move(s));
}

bool Scheduler::Ready(const detail::SequenceState& s) const {
    if (time_.frameCount <= s.suspendFrame) return false;
    switch (s.wait) {
        case detail::WaitKind::Frame: return true;
        case detail::WaitKind::Seconds: return time_.time >= s.wakeTime;
        case detail::WaitKind::Realtime: return time_.unscaledTime >= s.wakeTime;
        case detail::WaitKind::Until: return !s.until || s.until();
        case detail::WaitKind::None: return true;
    }
    return true;
}

void Scheduler::Step() {
    // Sequences registered during the loop land past n and wait for the next Step.
    const size_t n = sequences_.size();
    bool anyDone = false;
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<detail::SequenceState> s = sequences_[i];  // copy: the vector may grow
        if (s->done) {
            anyDone = true;
            continue;
        }
        if (s->ownerLife.expired()) {
            // The promise's destructor sets done here; the local copy keeps the state alive after
            // the frame is gone.
            s->handle.destroy();
            anyDone = true;
            continue;
        }
        if (!Ready(*s)) continue;
        s->resuming = true;
        s->handle.resume();
        if (!s->done) s->resuming = false;
        if (s->done) anyDone = true;
    }
    if (anyDone)
        std::erase_if(sequences_, [](const std::shared_ptr<detail::SequenceState>& s) { return s->done; });

    // Counted after the sequences ran, so a zero-delay call made by one of them runs in this same
    // Step, while a call scheduled by another call waits for the next.
    const size_t m = calls_.size();
    bool anyGone = false;
    for (size_t i = 0; i < m; ++i) {
        Call& c = calls_[i];
        if (c.cancelled || (c.owner && c.ownerLife.expired())) {
            Drop(c);
            anyGone = true;
            continue;
        }
        if (time_.time < c.due) continue;
        // Copy out first: the call may schedule more calls and grow the vector.
        std::function<void()> fn = c.fn;
        if (c.period > 0.0) {
            // With due 5.0 and period 2.0, running at 5.1 gives 7.0. Running at 9.5 also gives
            // 7.0, which is already past, so due becomes 11.5 and the missed runs are skipped.
            c.due += c.period;
            if (c.due <= time_.time) c.due = time_.time + c.period;  // at most once a frame
        } else {
            // A one-shot call leaves its owner's count before it runs; the copied function is what
            // stays callable.
            Drop(c);
            anyGone = true;
        }
        fn();
    }
    if (anyGone) std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

Scheduler::CallId Scheduler::Schedule(Component* owner, double delay, double period, std::function<void()> fn) {
    Call c;
    c.id = nextId_++;
    c.owner = owner;
    if (owner) {
        c.ownerLife = owner->LifeToken();
        ++owner->pendingCalls_;
    }
    c.due = time_.time + (delay > 0.0 ? delay : 0.0);
    c.period = period;
    c.fn = std::move(fn);
    calls_.push_back(std::move(c));
    return calls_.back().id;
}

// Flags the call and lowers its owner's count once, however often it is cancelled. Step erases the
// entry later.
void Scheduler::Drop(Call& c) {
    if (c.cancelled) return;
    c.cancelled = true;
    if (c.owner && !c.ownerLife.expired()) --const_cast<Component*>(c.owner)->pendingCalls_;
}

void Scheduler::Cancel(CallId id) {
    for (auto& c : calls_)
        if (c.id == id) Drop(c);
}

void Scheduler::CancelCallsOf(const Component* owner) {
    if (!owner || owner->pendingCalls_ <= 0) return;
    for (auto& c : calls_)
        if (c.owner == owner) Drop(c);
}

void Scheduler::StopSequencesOf(const Component* owner) {
    if (!owner || owner->runningSequences_ <= 0) return;
    // The size is read again on each turn because destroying a frame runs the destructors of its
    // locals, which may start new sequences.
    for (size_t i = 0; i < sequences_.size(); ++i) {
        std::shared_ptr<detail::SequenceState> s = sequences_[i];
        if (s->done || s->owner != owner) continue;
        if (s->resuming)
            s->stopRequested = true;
        else
            s->handle.destroy();
    }
}

void Scheduler::SweepDeadOwners() {
    for (size_t i = 0; i < sequences_.size(); ++i) {
        std::shared_ptr<detail::SequenceState> s = sequences_[i];
        if (s->done || !s->ownerLife.expired()) continue;
        if (s->resuming)
            s->stopRequested = true;
        else
            s->handle.destroy();
    }
    // The flag is set directly because the count that Drop would lower died with the owner.
    for (auto& c : calls_)
        if (c.owner && c.ownerLife.expired()) c.cancelled = true;
}

void Scheduler::Clear() {
    for (size_t i = 0; i < sequences_.size(); ++i) {
        std::shared_ptr<detail::SequenceState> s = sequences_[i];
        if (!s->done && !s->resuming) s->handle.destroy();
    }
    sequences_.clear();
    calls_.clear();
}

size_t Scheduler::RunningSequences() const {
    size_t n = 0;
    for (auto& s : sequences_) n += s->done ? 0 : 1;
    return n;
}

}  // namespace hh
