#pragma once
// Runs the engine's timed sequences and scheduled calls, once a frame after
// the frame tick. Times are game seconds (scaled) unless a wait says real.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Sequence.h"
#include "engine/core/Time.h"

namespace hh {

class Scheduler {
public:
    using CallId = uint64_t;

    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Resumes every sequence whose wait is over, then runs the calls that are due.
    void Step();

    /// Calls `fn` after `delay` game seconds, then every `period` seconds if
    /// period > 0. Owned calls end with their component (owner may be null).
    CallId Schedule(Component* owner, double delay, double period, std::function<void()> fn);
    void Cancel(CallId id);
    void CancelCallsOf(const Component* owner);
    /// Stops the sequences of a component (destroyed or deactivated).
    void StopSequencesOf(const Component* owner);
    /// Ends the sequences and calls of components that have been destroyed.
    void SweepDeadOwners();
    /// Stops everything (engine shutdown).
    void Clear();

    size_t RunningSequences() const;
    size_t PendingCalls() const { return calls_.size(); }
    const Time& GetTime() const { return time_; }

    // Used by the coroutine machinery.
    void Register(std::shared_ptr<detail::SequenceState> s);

private:
    struct Call {
        CallId id;
        const Component* owner;
        std::weak_ptr<char> ownerLife;
        double due;
        double period;
        std::function<void()> fn;
        bool cancelled = false;
    };
    bool Ready(const detail::SequenceState& s) const;
    void Drop(Call& c);

    const Time& time_;
    std::vector<std::shared_ptr<detail::SequenceState>> sequences_;
    std::vector<Call> calls_;
    CallId nextId_ = 1;
};

}  // namespace hh
