#pragma once
// What the desktop's and the browser's WebRequest share, so it is written once: the address
// rules, the result a request ends with (and the accessors that read it), and the words of the
// failures both report. Each build brings its own transport (libcurl on a worker thread, the
// browser's fetch()) and its own address parser: the rules judge an address as read by the
// parser of the transport that will fetch it, so the check and the fetch cannot disagree about
// which host is meant.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/net/WebRequest.h"

namespace hh::detail {

/// An address as one build's parser reads it.
struct UrlParts {
    std::string scheme;  // lower case, no ':' ("https")
    std::string host;    // as the parser normalised it: IPv4 as a dotted quad, IPv6 in brackets
};

/// Parses `url` as this build's transport will; "" on success, else why it is malformed.
/// Defined by each build's WebRequest.cpp.
std::string ParseUrl(std::string_view url, UrlParts& parts);

/// The rules on a parsed address (only https, plus plain http to the loopback host);
/// "" when it is allowed.
std::string CheckUrlParts(const UrlParts& parts);

/// Whether a followed redirect may end at `url`: only at an https address that the rules
/// allow. "" when it may.
std::string CheckRedirectTarget(std::string_view url);

/// How a request ended. Written once, by whoever ends it, then only read (from any thread once
/// `done` reads true). Each build's WebTransfer derives from it.
struct WebResult {
    std::atomic<bool> done{false};  // release-stored by Finish after the fields below
    WebRequestFailure failure = WebRequestFailure::None;
    std::string error;
    long status = 0;
    std::string body;
};

/// Ends a request: records the failure and its reason, drops the body unless the request
/// succeeded or ended on an HTTP error status (a partial body is never handed out), then marks
/// it done.
void Finish(WebResult& result, WebRequestFailure failure, std::string error);

/// The result inside a build's transfer; defined beside each build's WebTransfer.
const WebResult& ResultOf(const WebTransfer& transfer);

// Reasons that both builds give in the same words.
std::string BodyTooLargeText(std::size_t maxBodyBytes);  // "response body over N bytes"
std::string StatusText(long status);                     // "server answered HTTP N"
inline constexpr const char* kAbortedText = "request aborted";
inline constexpr const char* kRedirectRefusedText = "redirect to a non-https address refused";
inline constexpr const char* kNulInAddressText = "malformed address: contains a NUL byte";

}  // namespace hh::detail
