#include "engine/net/WebRequestRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace hh {

namespace detail {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Both parsers have already normalised IPv4 hosts to dotted quads ("127.1" and "0x7f000001"
// read "127.0.0.1") and IPv6 hosts to their short form in brackets.
bool IsLoopbackHost(std::string_view host) {
    if (EqualsNoCase(host, "localhost") || host == "[::1]") return true;
    int parts = 0;
    int first = -1;
    std::size_t i = 0;
    while (i <= host.size()) {
        std::size_t end = host.find('.', i);
        if (end == std::string_view::npos) end = host.size();
        std::string_view part = host.substr(i, end - i);
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        if (parts == 0) first = value;
        ++parts;
        i = end + 1;
    }
    return parts == 4 && first == 127;
}

}  // namespace

std::string CheckUrlParts(const UrlParts& parts) {
    if (parts.scheme.empty()) return "malformed address: no protocol";
    if (parts.host.empty()) return "malformed address: no host";
    if (parts.scheme == "https") return "";
    if (parts.scheme == "http") {
        if (IsLoopbackHost(parts.host)) return "";
        return "plain http refused for host \"" + parts.host + "\": only https is fetched";
    }
    return "protocol \"" + parts.scheme + "\" refused: only https is fetched";
}

std::string CheckRedirectTarget(std::string_view url) {
    UrlParts parts;
    // A plain http start (loopback only) may still be redirected to https; nothing may be
    // redirected to http, not even from loopback to loopback.
    if (!ParseUrl(url, parts).empty() || parts.scheme != "https" || !CheckUrlParts(parts).empty()) {
        return kRedirectRefusedText;
    }
    return "";
}

void Finish(WebResult& result, WebRequestFailure failure, std::string error) {
    result.failure = failure;
    result.error = std::move(error);
    if (failure != WebRequestFailure::None && failure != WebRequestFailure::HttpStatus) {
        std::string().swap(result.body);
    }
    result.done.store(true, std::memory_order_release);
}

std::string BodyTooLargeText(std::size_t maxBodyBytes) {
    return "response body over " + std::to_string(maxBodyBytes) + " bytes";
}

std::string StatusText(long status) {
    return "server answered HTTP " + std::to_string(status);
}

}  // namespace detail

std::string WebRequest::CheckUrl(std::string_view url) {
    detail::UrlParts parts;
    if (std::string why = detail::ParseUrl(url, parts); !why.empty()) return why;
    return detail::CheckUrlParts(parts);
}

bool WebRequest::IsDone() const {
    return detail::ResultOf(*transfer).done.load(std::memory_order_acquire);
}

bool WebRequest::Succeeded() const {
    return IsDone() && detail::ResultOf(*transfer).failure == WebRequestFailure::None;
}

WebRequestFailure WebRequest::Failure() const {
    return IsDone() ? detail::ResultOf(*transfer).failure : WebRequestFailure::None;
}

std::string_view WebRequest::Error() const {
    return IsDone() ? std::string_view(detail::ResultOf(*transfer).error) : "";
}

long WebRequest::HttpStatus() const {
    return IsDone() ? detail::ResultOf(*transfer).status : 0;
}

const std::string& WebRequest::Body() const {
    static const std::string empty;
    return IsDone() ? detail::ResultOf(*transfer).body : empty;
}

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s` and its code point, or 0.
// Overlong forms, surrogates and values past U+10FFFF are not well formed. (The core's decoder
// turns a bad sequence into U+FFFD; a log line must show its bytes instead.)
std::size_t DecodeUtf8(std::string_view s, std::uint32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const unsigned char c = byte(i);
        if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF)) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    return len;
}

// Code points a terminal or log viewer may act on: C1 controls (U+009B starts an escape
// sequence on some terminals), line and paragraph separators, text-direction overrides.
bool IsUnsafeCodePoint(std::uint32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string LogSafe(std::string_view body, std::size_t maxChars) {
    std::string out;
    out.reserve(std::min(body.size(), maxChars) + 16);
    char hex[12];
    std::size_t i = 0;
    for (std::size_t chars = 0; i < body.size() && chars < maxChars; ++chars) {
        const unsigned char c = static_cast<unsigned char>(body[i]);
        if (c < 0x80) {
            ++i;
            switch (c) {
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        std::snprintf(hex, sizeof hex, "\\x%02x", c);
                        out += hex;
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            continue;
        }
        std::uint32_t cp = 0;
        const std::size_t len = DecodeUtf8(body.substr(i), cp);
        if (len == 0) {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            ++i;
        } else if (IsUnsafeCodePoint(cp)) {
            std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(cp));
            out += hex;
            i += len;
        } else {
            out.append(body.substr(i, len));
            i += len;
        }
    }
    if (i < body.size()) out += "...(+" + std::to_string(body.size() - i) + " bytes)";
    return out;
}

}  // namespace hh
