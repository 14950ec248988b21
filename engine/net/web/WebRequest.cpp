// The browser's WebRequest: the same class over fetch(). There are no threads in the page: the
// browser's own network stack does the transfer, its promises and timers call back into C++
// between frames, and the frame loop polls IsDone() as it does on the desktop.
//
// The page side keeps each fetch under an integer id (Module.hhFetches), and C++ keeps the
// running transfers under the same id (WebWorker). A callback carries only its id and numbers;
// C++ pulls any bytes or text it needs while the callback runs. A callback for an id C++ no
// longer knows (ended, aborted, dropped) is ignored, so none can reach freed memory, and the
// page goes on with a fetch only while its id is still in its table: C++ takes it out
// (hh_fetch_forget) whenever a request ends, whichever side saw the end first.
//
// What the browser decides for us: TLS and the certificates it trusts (caFile is not used),
// the size of the reply's headers (maxHeaderBytes is not used), and redirects: it follows up to
// 20 (maxRedirects is not used) and reports a loop as a network error, so only the final
// address is ours to judge.
#include "engine/net/WebRequest.h"

#include <emscripten/emscripten.h>  // EM_JS, EMSCRIPTEN_KEEPALIVE

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/net/WebRequestRules.h"

// The page side. EM_JS functions are plain C imports, so they live outside any namespace; the
// script inside is JavaScript, which clang-format would break.
// clang-format off

// Sets up the page side once: the table of running fetches and the functions that use it.
EM_JS(void, hh_fetch_setup, (), {
    if (Module.hhFetches) return;
    var table = new Map();
    var forget = function(id) {
        var s = table.get(id);
        if (!s) return;
        table.delete(id);
        clearTimeout(s.connectTimer);
        clearTimeout(s.totalTimer);
        clearInterval(s.slowTimer);
        s.controller.abort();
    };
    var start = function(id, url, connectMs, totalMs, slowBytes, slowWindowMs) {
        var s = {controller: new AbortController(), text: "", chunk: null, windowBytes: 0, replied: false};
        table.set(id, s);
        var end = function(outcome, text) {
            if (table.get(id) !== s) return;
            s.text = text || "";
            Module["_hh_web_request_end"](id, outcome);
            forget(id);
        };
        s.totalTimer = setTimeout(function() { end(4); }, totalMs);
        s.connectTimer = setTimeout(function() { end(3); }, connectMs);
        var pump = function(reader) {
            return reader.read().then(function(part) {
                if (table.get(id) !== s) return;
                if (part.done) return end(0);
                s.windowBytes += part.value.length;
                s.chunk = part.value;
                Module["_hh_web_request_chunk"](id, part.value.length);
                s.chunk = null;
                return pump(reader);
            });
        };
        /* No cookies or stored credentials, no cache and no referrer: the switch page must
           read the same for every player and learn nothing about the page asking. */
        var init = {redirect: "follow", credentials: "omit", cache: "no-store", referrerPolicy: "no-referrer",
                    signal: s.controller.signal};
        fetch(url, init)
            .then(function(response) {
                if (table.get(id) !== s) return;
                s.replied = true;
                clearTimeout(s.connectTimer);
                s.text = response.url;
                var header = response.headers.get("Content-Length");
                var length = header === null ? -1 : Number(header);
                Module["_hh_web_request_reply"](id, response.status, response.redirected ? 1 : 0,
                                                length >= 0 ? length : -1);
                if (table.get(id) !== s) return;
                if (slowBytes > 0) {
                    s.slowTimer = setInterval(function() {
                        if (s.windowBytes < slowBytes * slowWindowMs / 1000) end(5);
                        s.windowBytes = 0;
                    }, slowWindowMs);
                }
                if (!response.body) return end(0);
                return pump(response.body.getReader());
            })
            .catch(function(e) { end(s.replied ? 2 : 1, String(e)); });
    };
    Module.hhFetches = {table: table, forget: forget, start: start};
});

// Starts fetch `id`; 0 when this browser has no fetch() or AbortController.
EM_JS(int, hh_fetch_start,
      (int id, const char* url, double connectMs, double totalMs, double slowBytes, double slowWindowMs), {
    if (typeof fetch != "function" || typeof AbortController != "function") return 0;
    Module.hhFetches.start(id, UTF8ToString(url), connectMs, totalMs, slowBytes, slowWindowMs);
    return 1;
});

// Stops fetch `id` (if still running) and forgets it: no callback for it comes after this.
EM_JS(void, hh_fetch_forget, (int id), { Module.hhFetches.forget(id); });

// The text the page holds for fetch `id` (the final address in a reply callback, the error in
// an end callback) into `out`, NUL-terminated, if `size` allows; returns its length in bytes.
EM_JS(int, hh_fetch_text, (int id, char* out, int size), {
    var s = Module.hhFetches.table.get(id);
    var text = s ? s.text : "";
    if (size > 0) stringToUTF8(text, out, size);
    return lengthBytesUTF8(text);
});

// Copies the chunk that fetch `id` is reporting to `out`, which has room for all of it.
EM_JS(void, hh_fetch_copy_chunk, (int id, char* out), {
    var s = Module.hhFetches.table.get(id);
    if (s && s.chunk) HEAPU8.set(s.chunk, out);
});

// Part `which` (0: protocol without ':', 1: host name) of `url` as the browser's URL parser,
// the same one fetch() uses, reads it; -1 when it cannot read the address at all.
EM_JS(int, hh_url_part, (const char* url, int which, char* out, int size), {
    var parsed;
    try {
        parsed = new URL(UTF8ToString(url));
    } catch (e) {
        return -1;
    }
    var text = which == 0 ? parsed.protocol.slice(0, -1) : parsed.hostname;
    if (size > 0) stringToUTF8(text, out, size);
    return lengthBytesUTF8(text);
});

// clang-format on

namespace hh {

namespace {

// How the page side ends a fetch: the numbers its script passes to hh_web_request_end.
enum class PageEnd {
    Complete = 0,        // the whole body arrived
    NetworkError = 1,    // fetch() failed before any reply
    CutShort = 2,        // reading the body failed
    ConnectTimeout = 3,  // no reply headers within connectTimeout
    TotalTimeout = 4,    // not done within totalTimeout
    TooSlow = 5,         // fewer than lowSpeedBytesPerSecond over a lowSpeedWindow
};

// Reads a text that the page side measures first (a call with size 0), then writes.
template <class Read>
std::string PullText(Read read) {
    const int length = read(nullptr, 0);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0) read(text.data(), length + 1);  // + 1: the NUL goes where std::string keeps its own
    return text;
}

}  // namespace

namespace detail {

struct WebTransfer : WebResult {
    int id = 0;
    std::size_t maxBodyBytes = 0;
    long connectMs = 0;
    long totalMs = 0;
    long lowSpeedBytesPerSecond = 0;
    long lowSpeedSeconds = 0;
};

const WebResult& ResultOf(const WebTransfer& transfer) {
    return transfer;
}

/// The page's running fetches by id: where the page side's callbacks find their request.
class WebWorker {
public:
    static std::shared_ptr<WebWorker> Shared() {
        static const std::shared_ptr<WebWorker> instance = std::make_shared<WebWorker>();
        return instance;
    }

    WebWorker() { hh_fetch_setup(); }

    /// Starts the fetch; false when this browser cannot fetch.
    bool Start(const std::shared_ptr<WebTransfer>& transfer, const std::string& url) {
        transfer->id = ++lastId;
        const double slowBytes = static_cast<double>(transfer->lowSpeedBytesPerSecond);
        if (!hh_fetch_start(transfer->id, url.c_str(), static_cast<double>(transfer->connectMs),
                            static_cast<double>(transfer->totalMs), slowBytes,
                            static_cast<double>(transfer->lowSpeedSeconds) * 1000.0)) {
            return false;
        }
        running[transfer->id] = transfer;
        return true;
    }

    /// The running transfer with this id, or null once it has ended in any way.
    WebTransfer* Find(int id) {
        auto it = running.find(id);
        return it == running.end() ? nullptr : it->second.get();
    }

    /// Ends a running transfer: the page drops its fetch, and its id's callbacks are ignored.
    void End(WebTransfer& t, WebRequestFailure failure, std::string error) {
        auto it = running.find(t.id);
        if (it == running.end()) return;
        const std::shared_ptr<WebTransfer> keep = std::move(it->second);
        running.erase(it);
        hh_fetch_forget(t.id);
        Finish(t, failure, std::move(error));
    }

private:
    int lastId = 0;
    std::unordered_map<int, std::shared_ptr<WebTransfer>> running;
};

// Each build reads addresses with its transport's parser: here the browser's.
std::string ParseUrl(std::string_view url, UrlParts& parts) {
    if (url.find('\0') != std::string_view::npos) return kNulInAddressText;
    const std::string text(url);
    auto part = [&](int which) {
        return [&text, which](char* out, int size) { return hh_url_part(text.c_str(), which, out, size); };
    };
    if (hh_url_part(text.c_str(), 0, nullptr, 0) < 0) return "malformed address: not an absolute URL";
    parts.scheme = PullText(part(0));
    parts.host = PullText(part(1));
    return "";
}

}  // namespace detail

namespace {

using detail::WebTransfer;
using detail::WebWorker;
using F = WebRequestFailure;

std::string FetchText(int id) {
    return PullText([id](char* out, int size) { return hh_fetch_text(id, out, size); });
}

void OnReply(int id, int status, bool redirected, double contentLength) {
    auto worker = WebWorker::Shared();
    WebTransfer* t = worker->Find(id);
    if (!t) return;
    t->status = status;
    // The browser has already followed the redirects (it gives no say in each hop), so what is
    // refused is the result: one that ended anywhere but at an allowed https address.
    if (redirected) {
        if (std::string why = detail::CheckRedirectTarget(FetchText(id)); !why.empty()) {
            return worker->End(*t, F::Redirect, std::move(why));
        }
    }
    // Fails early when the length is known; OnChunk covers chunked and close-delimited replies.
    if (contentLength > static_cast<double>(t->maxBodyBytes)) {
        return worker->End(*t, F::TooLarge, detail::BodyTooLargeText(t->maxBodyBytes));
    }
}

void OnChunk(int id, int bytes) {
    auto worker = WebWorker::Shared();
    WebTransfer* t = worker->Find(id);
    if (!t || bytes <= 0) return;
    const auto n = static_cast<std::size_t>(bytes);
    if (n > t->maxBodyBytes - std::min(t->body.size(), t->maxBodyBytes)) {
        return worker->End(*t, F::TooLarge, detail::BodyTooLargeText(t->maxBodyBytes));
    }
    const std::size_t old = t->body.size();
    t->body.resize(old + n);
    hh_fetch_copy_chunk(id, t->body.data() + old);
}

void OnEnd(int id, PageEnd how) {
    auto worker = WebWorker::Shared();
    WebTransfer* t = worker->Find(id);
    if (!t) return;
    const std::string pageError = FetchText(id);  // the script's error text, if any
    switch (how) {
        case PageEnd::Complete:
            if (t->status >= 200 && t->status <= 299) return worker->End(*t, F::None, "");
            return worker->End(*t, F::HttpStatus, detail::StatusText(t->status));
        case PageEnd::NetworkError:
            // The page sees one TypeError for every way a fetch fails before its reply (and
            // the browser's console says which), a refused cross-origin reply among them.
            return worker->End(*t, F::Connect,
                               "network error before any reply (" + pageError +
                                   "): the server is unreachable or refused the connection or its "
                                   "certificate, or is of another origin and sent no "
                                   "Access-Control-Allow-Origin header");
        case PageEnd::CutShort:
            return worker->End(*t, F::Transfer, "reply cut short (" + pageError + ")");
        case PageEnd::ConnectTimeout:
            return worker->End(*t, F::Timeout,
                               "no reply within " + std::to_string(t->connectMs) + " ms (connect time-out)");
        case PageEnd::TotalTimeout:
            return worker->End(*t, F::Timeout,
                               "not done within " + std::to_string(t->totalMs) + " ms (total time-out)");
        case PageEnd::TooSlow:
            return worker->End(*t, F::Timeout,
                               "transfer too slow: under " + std::to_string(t->lowSpeedBytesPerSecond) +
                                   " bytes/s for " + std::to_string(t->lowSpeedSeconds) + " s");
    }
    worker->End(*t, F::Transfer, "unknown end of a fetch");
}

// A callback must not throw back into the page's script, which would take it for a failed
// fetch and call again: running out of memory ends the request here instead.
template <class Handle>
void Guarded(int id, Handle handle) noexcept {
    try {
        handle();
    } catch (const std::exception&) {
        auto worker = WebWorker::Shared();
        if (WebTransfer* t = worker->Find(id))
            worker->End(*t, F::Transfer, "out of memory storing the reply");
    }
}

}  // namespace

// Called by the page side only.
extern "C" {

/// The reply's status and headers arrived; `contentLength` is -1 when it gave none.
EMSCRIPTEN_KEEPALIVE void hh_web_request_reply(int id, int status, int redirected, double contentLength) {
    Guarded(id, [&] { OnReply(id, status, redirected != 0, contentLength); });
}

/// A piece of the body arrived: `bytes` long, copied on request (hh_fetch_copy_chunk).
EMSCRIPTEN_KEEPALIVE void hh_web_request_chunk(int id, int bytes) {
    Guarded(id, [&] { OnChunk(id, bytes); });
}

/// The page side ended the fetch in the way `how` names (PageEnd).
EMSCRIPTEN_KEEPALIVE void hh_web_request_end(int id, int how) {
    Guarded(id, [&] { OnEnd(id, static_cast<PageEnd>(how)); });
}

}  // extern "C"

WebRequest::WebRequest(std::string url, std::shared_ptr<WebTransfer> transfer,
                       std::shared_ptr<WebWorker> worker)
    : url(std::move(url)), transfer(std::move(transfer)), worker(std::move(worker)) {}

WebRequest::~WebRequest() {
    Abort();
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, const WebRequestOptions& options) {
    auto transfer = std::make_shared<WebTransfer>();
    auto refuse = [&](WebRequestFailure failure, std::string why) {
        detail::Finish(*transfer, failure, std::move(why));
        return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), transfer, nullptr));
    };
    // Checked as the browser's parser reads it, which is how fetch() will read it.
    if (std::string why = CheckUrl(url); !why.empty()) return refuse(F::BadAddress, std::move(why));

    transfer->maxBodyBytes = options.maxBodyBytes;
    // Before the reply the connect time-out rules (the page cannot tell a slow connect from a
    // slow server), after it the low-speed rule; the total time-out holds throughout.
    transfer->connectMs = std::max<long>(1, static_cast<long>(options.connectTimeout.count()));
    transfer->totalMs = std::max<long>(1, static_cast<long>(options.totalTimeout.count()));
    transfer->lowSpeedBytesPerSecond = std::max(0L, options.lowSpeedBytesPerSecond);
    transfer->lowSpeedSeconds = std::max<long>(1, static_cast<long>(options.lowSpeedWindow.count()));

    auto worker = WebWorker::Shared();
    if (!worker->Start(transfer, url)) {
        return refuse(F::Transfer, "this browser has no fetch() with AbortController");
    }
    return std::shared_ptr<WebRequest>(
        new WebRequest(std::move(url), std::move(transfer), std::move(worker)));
}

void WebRequest::Abort() {
    if (!worker || IsDone()) return;
    worker->End(*transfer, F::Aborted, detail::kAbortedText);
}

}  // namespace hh
