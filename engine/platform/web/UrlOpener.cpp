// The browser's UrlOpener: an address opens in a new tab. A page starts no programs, so there
// are never children to reap or wait for.
#include "engine/platform/UrlOpener.h"

#include <emscripten/emscripten.h>  // EM_JS (em_js.h alone lacks what it needs)

#include <string>

// The script inside is JavaScript, which clang-format would break.
// clang-format off

// Opens `url` in a new tab that gets neither a handle on this page nor its address. 1 when the
// tab was asked for, 0 with the reason in `why` (room for `size` bytes) when the browser will
// not open one. With "noopener" window.open() returns null even when it opens the tab, so a
// blocked pop-up cannot be seen in its result; what browsers block is a tab not asked for by
// the player, so one is asked for only while the page has the transient activation of a
// recent tap or click, as a pop-up blocker requires.
EM_JS(int, hh_open_in_new_tab, (const char* url, char* why, int size), {
    var refuse = function(text) {
        stringToUTF8(text, why, size);
        return 0;
    };
    if (typeof window == "undefined" || typeof window.open != "function") {
        return refuse("this page has no window to open a tab from");
    }
    if (navigator.userActivation && !navigator.userActivation.isActive) {
        return refuse("the browser blocks a new tab that does not follow a tap");
    }
    try {
        window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    } catch (e) {
        return refuse("the browser refused to open a tab: " + String(e));
    }
    return 1;
});

// clang-format on

namespace hh {

UrlOpener::~UrlOpener() = default;

std::string UrlOpener::ProgramFromEnvironment() {
    return kDefaultProgram;  // never started in a page; kept so settings and logs read alike
}

bool UrlOpener::Open(std::string_view url, std::string* error) {
    const std::string address(url);
    if (address.find('\0') != std::string::npos) {
        if (error) *error = "the address holds a NUL character";
        return false;
    }
    char why[256] = {};
    if (!hh_open_in_new_tab(address.c_str(), why, static_cast<int>(sizeof why))) {
        if (error) *error = why;
        return false;
    }
    return true;
}

void UrlOpener::Reap() {}

void UrlOpener::WaitAll() {}

}  // namespace hh
