#pragma once
// Listeners added at run time to a widget event. Safe to change from inside a
// listener: one added during a call runs from the next call on; removing all
// during a call skips the ones not yet called. A listener that throws is
// logged and the others still run.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace hh {

template <class... Args>
class ListenerList {
public:
    using Fn = std::function<void(Args...)>;

    void Add(Fn fn) {
        if (!fn) return;
        if (depth_ > 0)
            pending_.push_back(std::move(fn));
        else
            fns_.push_back(std::move(fn));
    }

    void RemoveAll() {
        pending_.clear();
        if (depth_ > 0)
            cleared_ = true;  // freed when the call ends: a running listener may be among them
        else
            fns_.clear();
    }

    size_t Count() const { return (cleared_ ? 0 : fns_.size()) + pending_.size(); }

    void Invoke(Args... args) {
        ++depth_;
        const size_t n = fns_.size();
        for (size_t i = 0; i < n && !cleared_; ++i) {
            try {
                fns_[i](args...);
            } catch (const std::exception& e) {
                Log::Error(std::string("a widget listener failed: ") + e.what());
            } catch (...) {
                Log::Error("a widget listener failed");
            }
        }
        if (--depth_ == 0) {
            if (cleared_) fns_.clear();
            cleared_ = false;
            for (auto& f : pending_) fns_.push_back(std::move(f));
            pending_.clear();
        }
    }

private:
    std::vector<Fn> fns_;
    std::vector<Fn> pending_;
    int depth_ = 0;
    bool cleared_ = false;
};

}  // namespace hh
