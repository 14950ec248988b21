#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/BuildInfo.h"
#include "engine/net/WebRequestRules.h"

namespace hh {

namespace detail {

struct WebTransfer : WebResult {
    WebTransfer() = default;
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;
    ~WebTransfer() {
        if (easy) curl_easy_cleanup(easy);
        if (address) curl_url_cleanup(address);
    }

    // Owned by whichever thread holds the transfer: the caller of Get() while it is set up,
    // then the worker until `done`.
    CURL* easy = nullptr;
    CURLU* address = nullptr;
    std::size_t maxBodyBytes = 0;
    std::size_t maxHeaderBytes = 0;
    int maxRedirects = 0;
    std::size_t headerBytes = 0;
    bool bodyTooLarge = false;
    bool headersTooLarge = false;
    bool outOfMemory = false;
    bool headersComplete = false;  // the blank line after the last response's headers came
    char errorBuffer[CURL_ERROR_SIZE] = {};

    std::atomic<bool> abortRequested{false};
};

const WebResult& ResultOf(const WebTransfer& transfer) {
    return transfer;
}

/// Runs every request on one thread through a curl multi handle. A shared thread, rather than
/// one per request, lets Abort() and shutdown wake it at once (curl_multi_wakeup) instead of
/// waiting for a blocking transfer to notice a flag.
class WebWorker {
public:
    /// The process's worker, started on first use; null if it could not be started.
    static std::shared_ptr<WebWorker> Shared();

    WebWorker();
    ~WebWorker();
    WebWorker(const WebWorker&) = delete;
    WebWorker& operator=(const WebWorker&) = delete;

    /// Hands the transfer to the worker thread; false if the worker is shutting down.
    bool Start(std::shared_ptr<WebTransfer> transfer);
    /// Makes the worker look at its queue and abort flags now. Any thread.
    void Wake() { curl_multi_wakeup(multi); }

private:
    void Run();
    void AddIncoming(std::vector<std::shared_ptr<WebTransfer>>& active);
    void CollectFinished(std::vector<std::shared_ptr<WebTransfer>>& active);

    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<std::shared_ptr<WebTransfer>> pending;  // guarded by mutex
    bool stopping = false;                              // guarded by mutex
    std::thread thread;
};

}  // namespace detail

namespace {

using detail::WebTransfer;
using detail::WebWorker;

// Longest wait in curl_multi_poll. Curl shortens it for its own timers and Wake() breaks it, so
// this only bounds how long an idle worker sleeps between checks.
constexpr int kPollCapMs = 1000;
constexpr int kMaxRedirectsLimit = 20;

bool GlobalInit() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

std::string CurlText(const char* text) {
    std::string out = text ? text : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Parses an address with curl's own parser. On success returns "" and, if `out` is given, hands
// over the parsed handle, so the transfer fetches exactly the address that the rules judged.
std::string ParseWithCurl(std::string_view url, detail::UrlParts& parts, CURLU** out) {
    if (url.find('\0') != std::string_view::npos) return detail::kNulInAddressText;
    CURLU* handle = curl_url();
    if (!handle) return "out of memory parsing the address";
    std::string why;
    const std::string text(url);
    char* scheme = nullptr;
    char* host = nullptr;
    if (CURLUcode rc = curl_url_set(handle, CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK) {
        why = "malformed address: " + CurlText(curl_url_strerror(rc));
    } else {
        // A missing part leaves its field empty, which the rules refuse with their own words.
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme) parts.scheme = scheme;
        if (curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) parts.host = host;
    }
    curl_free(scheme);
    curl_free(host);
    if (!why.empty() || !out) {
        curl_url_cleanup(handle);
    } else {
        *out = handle;
    }
    return why;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<WebTransfer*>(user);
    const std::size_t n = size * count;
    // Counted here and not from Content-Length: chunked and close-delimited replies carry none.
    if (n > t.maxBodyBytes - std::min(t.body.size(), t.maxBodyBytes)) {
        t.bodyTooLarge = true;
        return 0;
    }
    try {
        t.body.append(data, n);
    } catch (const std::bad_alloc&) {
        t.outOfMemory = true;
        return 0;
    }
    return n;
}

// Called once per complete header line, status lines and the closing blank line included.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<WebTransfer*>(user);
    const std::size_t n = size * count;
    t.headerBytes += n;
    if (t.headerBytes > t.maxHeaderBytes) {
        t.headersTooLarge = true;
        return 0;
    }
    const std::string_view line(data, n);
    if (line.starts_with("HTTP/")) t.headersComplete = false;
    if (line == "\r\n" || line == "\n") t.headersComplete = true;
    return n;
}

void Publish(WebTransfer& t, WebRequestFailure failure, std::string error) {
    if (t.easy) {
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }
    if (t.address) {
        curl_url_cleanup(t.address);
        t.address = nullptr;
    }
    detail::Finish(t, failure, std::move(error));
}

// Turns curl's verdict into ours; called on the worker with the easy handle still alive.
void Complete(WebTransfer& t, CURLcode result) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.status = status;
    if (result == CURLE_OK) {
        // Curl takes a close in the middle of the headers for the end of a reply with no body.
        if (!t.headersComplete) {
            return Publish(t, WebRequestFailure::Transfer, "reply ended inside its headers");
        }
        if (status >= 200 && status <= 299) {
            Publish(t, WebRequestFailure::None, "");
        } else {
            Publish(t, WebRequestFailure::HttpStatus, detail::StatusText(status));
        }
        return;
    }
    std::string text = CurlText(curl_easy_strerror(result));
    const std::string curlDetail = CurlText(t.errorBuffer);
    if (!curlDetail.empty() && curlDetail != text) text += " (" + curlDetail + ")";
    const std::string bodyLimit = detail::BodyTooLargeText(t.maxBodyBytes);
    using F = WebRequestFailure;
    switch (result) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return Publish(t, F::Connect, text);
        case CURLE_OPERATION_TIMEDOUT:
            return Publish(t, F::Timeout, text);
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_INITFAILED:
            return Publish(t, F::Tls, text);
        case CURLE_FILESIZE_EXCEEDED:
            return Publish(t, F::TooLarge, bodyLimit);
        case CURLE_WRITE_ERROR:
            if (t.bodyTooLarge) return Publish(t, F::TooLarge, bodyLimit);
            if (t.headersTooLarge) {
                return Publish(t, F::TooLarge,
                               "response headers over " + std::to_string(t.maxHeaderBytes) + " bytes");
            }
            if (t.outOfMemory) return Publish(t, F::Transfer, "out of memory storing the body");
            return Publish(t, F::Transfer, text);
        case CURLE_TOO_MANY_REDIRECTS:
            return Publish(t, F::Redirect, "more than " + std::to_string(t.maxRedirects) + " redirects");
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The first address was checked before starting, so a 3xx here means curl refused
            // where it was sent (CURLOPT_REDIR_PROTOCOLS_STR).
            if (status >= 300 && status <= 399) {
                return Publish(t, F::Redirect, detail::kRedirectRefusedText);
            }
            return Publish(t, F::Transfer, text);
        default:
            return Publish(t, F::Transfer, text);
    }
}

}  // namespace

namespace detail {

std::shared_ptr<WebWorker> WebWorker::Shared() {
    // Destroyed at exit, which stops and joins the thread; requests still alive then keep it
    // until they are dropped.
    static std::mutex guard;
    static std::shared_ptr<WebWorker> instance;
    std::lock_guard lock(guard);
    if (!instance) {
        try {
            auto worker = std::make_shared<WebWorker>();
            if (!worker->multi) return nullptr;
            worker->thread = std::thread([w = worker.get()] { w->Run(); });
            instance = std::move(worker);
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return instance;
}

WebWorker::WebWorker() : multi(curl_multi_init()) {}

WebWorker::~WebWorker() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    if (thread.joinable()) {
        Wake();
        thread.join();
    }
    for (auto& t : pending) Publish(*t, WebRequestFailure::Aborted, "network shut down");
    if (multi) curl_multi_cleanup(multi);
}

bool WebWorker::Start(std::shared_ptr<WebTransfer> transfer) {
    {
        std::lock_guard lock(mutex);
        if (stopping) return false;
        pending.push_back(std::move(transfer));
    }
    Wake();
    return true;
}

void WebWorker::AddIncoming(std::vector<std::shared_ptr<WebTransfer>>& active) {
    std::vector<std::shared_ptr<WebTransfer>> incoming;
    {
        std::lock_guard lock(mutex);
        incoming.swap(pending);
    }
    for (auto& t : incoming) {
        if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
            Publish(*t, WebRequestFailure::Transfer, "could not start the transfer");
        } else {
            active.push_back(std::move(t));
        }
    }
}

void WebWorker::CollectFinished(std::vector<std::shared_ptr<WebTransfer>>& active) {
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode result = msg->data.result;  // msg dies with the removal below
        auto it = std::find_if(active.begin(), active.end(), [&](auto& t) { return t->easy == easy; });
        curl_multi_remove_handle(multi, easy);
        if (it == active.end()) continue;
        Complete(**it, result);
        active.erase(it);
    }
}

void WebWorker::Run() {
    std::vector<std::shared_ptr<WebTransfer>> active;
    for (;;) {
        AddIncoming(active);
        bool stop = false;
        {
            std::lock_guard lock(mutex);
            stop = stopping;
        }
        for (auto it = active.begin(); it != active.end();) {
            auto& t = **it;
            if (stop || t.abortRequested.load(std::memory_order_relaxed)) {
                curl_multi_remove_handle(multi, t.easy);
                Publish(t, WebRequestFailure::Aborted, stop ? "network shut down" : detail::kAbortedText);
                it = active.erase(it);
            } else {
                ++it;
            }
        }
        if (stop) {
            AddIncoming(active);  // anything queued just before the stop: abort it too
            for (auto& t : active) {
                curl_multi_remove_handle(multi, t->easy);
                Publish(*t, WebRequestFailure::Aborted, "network shut down");
            }
            return;
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        CollectFinished(active);
        curl_multi_poll(multi, nullptr, 0, kPollCapMs, nullptr);
    }
}

}  // namespace detail

WebRequest::WebRequest(std::string url, std::shared_ptr<WebTransfer> transfer,
                       std::shared_ptr<WebWorker> worker)
    : url(std::move(url)), transfer(std::move(transfer)), worker(std::move(worker)) {}

WebRequest::~WebRequest() {
    Abort();
}

namespace detail {

std::string ParseUrl(std::string_view url, UrlParts& parts) {
    return ParseWithCurl(url, parts, nullptr);
}

}  // namespace detail

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, const WebRequestOptions& options) {
    auto transfer = std::make_shared<WebTransfer>();
    auto refuse = [&](WebRequestFailure failure, std::string why) {
        Publish(*transfer, failure, std::move(why));
        return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), transfer, nullptr));
    };
    if (!GlobalInit()) return refuse(WebRequestFailure::Transfer, "libcurl failed to initialise");
    detail::UrlParts parts;
    std::string why = ParseWithCurl(url, parts, &transfer->address);
    if (why.empty()) why = detail::CheckUrlParts(parts);
    if (!why.empty()) return refuse(WebRequestFailure::BadAddress, std::move(why));
    const bool plainHttp = parts.scheme == "http";
    transfer->easy = curl_easy_init();
    if (!transfer->easy) return refuse(WebRequestFailure::Transfer, "libcurl could not make a handle");

    transfer->maxBodyBytes = options.maxBodyBytes;
    transfer->maxHeaderBytes = options.maxHeaderBytes;
    transfer->maxRedirects = std::clamp(options.maxRedirects, 0, kMaxRedirectsLimit);
    const long connectMs = std::max<long>(1, static_cast<long>(options.connectTimeout.count()));
    const long totalMs = std::max<long>(1, static_cast<long>(options.totalTimeout.count()));
    const long lowSpeedSeconds = std::max<long>(1, static_cast<long>(options.lowSpeedWindow.count()));
    const std::string userAgent = std::string("HollowHouse/") + GameVersion();

    CURL* easy = transfer->easy;
    WebTransfer* user = transfer.get();
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_CURLU, transfer->address);
    // A plain http start (loopback only) may still be redirected to https; nothing may be
    // redirected to http.
    set(CURLOPT_PROTOCOLS_STR, plainHttp ? "http,https" : "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, static_cast<long>(transfer->maxRedirects));
    set(CURLOPT_NOSIGNAL, 1L);  // no SIGALRM for resolver time-outs on a non-main thread
    set(CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    set(CURLOPT_TIMEOUT_MS, totalMs);
    set(CURLOPT_LOW_SPEED_LIMIT, std::max(0L, options.lowSpeedBytesPerSecond));
    set(CURLOPT_LOW_SPEED_TIME, options.lowSpeedBytesPerSecond > 0 ? lowSpeedSeconds : 0L);
    // Fails early when a Content-Length already says too much; OnBody covers the rest.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min<std::size_t>(
                                       options.maxBodyBytes, static_cast<std::size_t>(INT64_MAX))));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) set(CURLOPT_CAINFO, options.caFile.c_str());
    set(CURLOPT_USERAGENT, userAgent.c_str());
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(user));
    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(user));
    set(CURLOPT_ERRORBUFFER, user->errorBuffer);
    // A proxy from the environment must not see, or break, loopback traffic.
    if (plainHttp) set(CURLOPT_PROXY, "");
    if (!ok) return refuse(WebRequestFailure::Transfer, "libcurl refused an option (too old a libcurl?)");

    auto worker = WebWorker::Shared();
    if (!worker) return refuse(WebRequestFailure::Transfer, "could not start the network thread");
    if (!worker->Start(transfer)) return refuse(WebRequestFailure::Aborted, "network shut down");
    return std::shared_ptr<WebRequest>(
        new WebRequest(std::move(url), std::move(transfer), std::move(worker)));
}

void WebRequest::Abort() {
    if (!worker || IsDone()) return;
    transfer->abortRequested.store(true, std::memory_order_relaxed);
    worker->Wake();
}

}  // namespace hh
