#pragma once
// A timed sequence's wait for a web request:
//   auto request = WebRequest::Get(url);
//   co_await WaitForRequest(request);
// Tested once a frame from the next frame on (one atomic load), so the frame
// loop never waits on the network; a request that is already done (a refused
// address) does not wait at all. The wait keeps no reference of its own: the
// sequence's local owns the request, and ending the sequence aborts it.
#include <memory>

#include "engine/core/Sequence.h"
#include "engine/net/WebRequest.h"

namespace hh {

struct WaitForRequest : WaitUntil {
    explicit WaitForRequest(const std::shared_ptr<WebRequest>& request)
        : WaitUntil([weak = std::weak_ptr<WebRequest>(request)] {
              auto r = weak.lock();
              return !r || r->IsDone();
          }),
          ready(!request || request->IsDone()) {}
    bool await_ready() const { return ready; }

private:
    bool ready;
};

}  // namespace hh
