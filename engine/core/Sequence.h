#pragma once
// Timed sequences: C++20 coroutines that belong to a component.
//
//   Sequence EnemyControl::ChaseSequence() {
//       isChasing = true;
//       co_await WaitSeconds(13.5);
//       isChasing = false;
//   }
//
// Calling a sequence member function starts it: its first step runs at once,
// inside the call. It is then resumed by the engine after the frame tick of
// each frame whose condition holds. A sequence ends with its component (and
// when the component's object is deactivated), and can be stopped through the
// Sequence value the call returns. Only member functions of components can be
// sequences: the promise takes its owner from the implicit object argument.
// (The coroutine header lives here alone so that another toolchain's spelling
// of it is one edit away.)
#include <concepts>
#if __has_include(<coroutine>)
#include <coroutine>
#else
// libc++ 13 (the web toolchain's) has the same machinery under std::experimental;
// the compiler finds it through these names.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <functional>
#include <memory>
#include <type_traits>

namespace hh {

class Component;
class Scheduler;

namespace detail {
enum class WaitKind { None, Seconds, Frame, Until, Realtime };

struct SequenceState {
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    std::weak_ptr<char> ownerLife;
    Scheduler* scheduler = nullptr;
    WaitKind wait = WaitKind::None;
    double wakeTime = 0.0;          // game or real seconds, by kind
    long long suspendFrame = 0;     // never resumed in the frame it suspended in
    std::function<bool()> until;
    bool done = false;
    bool resuming = false;
    bool stopRequested = false;
    bool registered = false;
};
}  // namespace detail

class Sequence {
public:
    struct promise_type {
        std::shared_ptr<detail::SequenceState> state = std::make_shared<detail::SequenceState>();

        template <class Owner, class... Args>
            requires std::derived_from<std::remove_cvref_t<Owner>, Component>
        explicit promise_type(Owner& self, Args&&...) {
            Bind(static_cast<Component&>(self));
        }
        ~promise_type();

        Sequence get_return_object() { return Sequence(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

    private:
        void Bind(Component& owner);
    };

    Sequence() = default;
    /// Stops the sequence if it still runs; its frame and locals are destroyed.
    void Stop();
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

private:
    explicit Sequence(std::weak_ptr<detail::SequenceState> s) : state_(std::move(s)) {}
    std::weak_ptr<detail::SequenceState> state_;
};

namespace detail {
using SequenceHandle = std::coroutine_handle<Sequence::promise_type>;
void Suspend(SequenceHandle h, WaitKind kind, double seconds, std::function<bool()> until);
}  // namespace detail

/// Waits this many seconds of game time (scaled; stops while the time scale is 0).
/// Always lasts at least until the next frame, even for 0.
struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::SequenceHandle h) { detail::Suspend(h, detail::WaitKind::Seconds, seconds, {}); }
    void await_resume() const noexcept {}
};

/// Waits this many seconds of real (unscaled) time.
struct WaitRealSeconds {
    double seconds;
    explicit WaitRealSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::SequenceHandle h) { detail::Suspend(h, detail::WaitKind::Realtime, seconds, {}); }
    void await_resume() const noexcept {}
};

/// Waits one frame; runs on even while the time scale is 0.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::SequenceHandle h) { detail::Suspend(h, detail::WaitKind::Frame, 0.0, {}); }
    void await_resume() const noexcept {}
};

/// Waits until the condition holds, tested once a frame from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return false; }
    void await_suspend(detail::SequenceHandle h) {
        detail::Suspend(h, detail::WaitKind::Until, 0.0, std::move(condition));
    }
    void await_resume() const noexcept {}
};

}  // namespace hh
