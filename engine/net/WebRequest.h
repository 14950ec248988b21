#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace hh {

namespace detail {
struct WebTransfer;  // a request's state, shared with whatever runs it
class WebWorker;     // runs every request: one network thread (desktop), the page's fetches (browser)
}  // namespace detail

/// Limits for one web request. The defaults suit the start-up switch page: a few bytes of
/// plain text from a server we do not control, fetched while the frame loop runs.
/// The browser build keeps the same limits except where it says otherwise below.
struct WebRequestOptions {
    /// Time allowed to resolve the name and finish the TCP (and TLS) connect; in the browser,
    /// which shows no connect, until the reply's headers arrive. [Limit: > 0]
    std::chrono::milliseconds connectTimeout{10'000};
    /// Time allowed for the whole request, redirects included. [Limit: > 0]
    std::chrono::milliseconds totalTimeout{30'000};
    /// Largest accepted body, in bytes. A longer body fails the request: it is counted as it
    /// arrives, so a chunked or close-delimited reply cannot get past it.
    std::size_t maxBodyBytes = 64 * 1024;
    /// Largest accepted total of response header bytes over all responses (redirects too).
    /// The browser applies its own limit instead.
    std::size_t maxHeaderBytes = 64 * 1024;
    /// The request fails once fewer than this many bytes per second arrive for lowSpeedWindow,
    /// so a server that trickles a byte a second, or never answers, is cut off before
    /// totalTimeout (with the defaults: after 10 s). 0 turns the check off. In the browser it
    /// counts body bytes from the reply's headers on (connectTimeout covers the wait for them).
    long lowSpeedBytesPerSecond = 32;
    /// Curl measures the low-speed window in whole seconds. [Limit: >= 1 s]
    std::chrono::seconds lowSpeedWindow{10};
    /// Redirects followed, each only to an https address. [Limit: 0..20] The browser follows up
    /// to 20 whatever this says and reports a loop as Connect; only its final address is judged.
    int maxRedirects = 5;
    /// A PEM file of trusted certificates used instead of the system's. Empty: system store.
    /// Peer and host name checks stay on either way. Not used in the browser: it trusts its own.
    std::string caFile;
};

/// Why a request did not succeed, for code that must react differently (retry, fall back).
enum class WebRequestFailure {
    None,        ///< still running, or succeeded
    BadAddress,  ///< refused before starting: malformed address or a protocol/host we never use
    Connect,     ///< name not resolved, or connection refused; in the browser any failure before a
                 ///< reply (a certificate, a cross-origin reply without Access-Control-Allow-Origin)
    Timeout,     ///< connect timeout, total timeout or the low-speed limit
    Tls,         ///< certificate not trusted, wrong host name, or the handshake failed
    TooLarge,    ///< body over maxBodyBytes, or headers over maxHeaderBytes
    Redirect,    ///< too many redirects, or a redirect to a non-https address
    HttpStatus,  ///< the server answered with a status outside 200..299
    Aborted,     ///< Abort() was called, or the engine shut down
    Transfer,    ///< anything else: connection closed mid-reply, malformed reply, out of memory
};

/// One HTTP GET, run beside the frame loop so that it never waits on it: on the engine's network
/// worker thread on the desktop, through fetch() in the browser (whose callbacks come between
/// frames, on the one thread a page has).
///
/// Only https addresses are fetched, plus plain http to the loopback host (127.0.0.0/8, ::1,
/// "localhost") for local tools and tests; redirects are followed only to https (the browser
/// follows them itself, and a reply that ends anywhere else is refused). Certificate and host
/// name checks are always on. Each build judges an address as its own transport reads it.
///
/// The main thread polls IsDone() each frame (one atomic load); once it is true the result is
/// fixed and may be read from any thread. Dropping the last reference aborts a running request:
/// the worker lets go of its connection on its own and never touches this object again.
class WebRequest {
public:
    /// Starts a request and returns at once; never throws for network or address problems.
    /// A refused address gives a request that is already done, with Failure() BadAddress.
    static std::shared_ptr<WebRequest> Get(std::string url, const WebRequestOptions& options = {});

    /// Why `url` would be refused by Get(), or an empty string when it is allowed.
    /// Touches no network.
    static std::string CheckUrl(std::string_view url);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    /// True once the request has ended in any way. Cheap: one atomic load.
    bool IsDone() const;
    /// Done, transfer complete and HTTP status 200..299.
    bool Succeeded() const;
    /// WebRequestFailure::None while running and on success.
    WebRequestFailure Failure() const;
    /// A readable reason for the failure ("Couldn't connect to server (...)",
    /// "response body over 65536 bytes"); empty while running and on success.
    std::string_view Error() const;
    /// The last HTTP status received (after redirects), 0 if none yet or none at all.
    long HttpStatus() const;
    /// The response body once done: complete for Succeeded() and for an HTTP error status,
    /// empty when the transfer itself failed (a partial body is never handed out).
    /// Empty while running.
    const std::string& Body() const;
    /// The address as given to Get().
    const std::string& Url() const { return url; }

    /// Asks the worker to stop this request; IsDone() turns true shortly after (the worker
    /// wakes at once; in the browser before Abort() returns), with Failure() Aborted unless it
    /// had already ended. Never blocks.
    void Abort();

private:
    WebRequest(std::string url, std::shared_ptr<detail::WebTransfer> transfer,
               std::shared_ptr<detail::WebWorker> worker);

    std::string url;
    std::shared_ptr<detail::WebTransfer> transfer;
    std::shared_ptr<detail::WebWorker> worker;  // null when refused before starting
};

/// A body cut for a log line: at most `maxChars` characters (whole UTF-8 sequences, never half
/// of one), control characters escaped as \n, \r, \t or \xNN, bytes that are not UTF-8 as \xNN,
/// C1 controls and text-direction overrides as \uNNNN, and a backslash as \\, so outside text
/// cannot forge log lines or terminal escapes. A cut body ends with "...(+N bytes)".
std::string LogSafe(std::string_view body, std::size_t maxChars = 200);

}  // namespace hh
