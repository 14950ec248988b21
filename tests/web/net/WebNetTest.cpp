// The browser's WebRequest and UrlOpener in a real browser, against server.py; run.mjs builds
// this program, serves it and drives Chromium (README.md). Each case starts a request, polls it
// once a frame as the game's frame loop does, and checks how it ended. The cases run one at a
// time: a browser keeps at most six connections to one host, and a request queued behind
// others would start its clocks before it starts to connect.
//
// Prints "ok <case>" or "FAIL <case>: <what>" for each case, then sets Module.netTestResult
// to {passed, failed}; run.mjs adds what only the servers saw (hang-ups, the new tab).

#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/WebRequest.h"
#include "engine/platform/UrlOpener.h"

// clang-format off

// Fetches the page side still holds: 0 once every request has ended or been dropped.
EM_JS(int, running_fetches, (), { return Module.hhFetches ? Module.hhFetches.table.size : 0; });
// The run.mjs handshake for the opener: ask for a tap, then see whether it came.
EM_JS(void, ask_for_tap, (), { Module.wantsTap = true; });
EM_JS(int, was_tapped, (), { return Module.tapped ? 1 : 0; });
EM_JS(void, report, (int passed, int failed), { Module.netTestResult = {passed: passed, failed: failed}; });

// clang-format on

namespace hh {
namespace {

using namespace std::chrono_literals;
using F = WebRequestFailure;

const char* Name(F f) {
    switch (f) {
        case F::None:
            return "None";
        case F::BadAddress:
            return "BadAddress";
        case F::Connect:
            return "Connect";
        case F::Timeout:
            return "Timeout";
        case F::Tls:
            return "Tls";
        case F::TooLarge:
            return "TooLarge";
        case F::Redirect:
            return "Redirect";
        case F::HttpStatus:
            return "HttpStatus";
        case F::Aborted:
            return "Aborted";
        case F::Transfer:
            return "Transfer";
    }
    return "?";
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

enum class Action {
    None,
    Abort,          // Abort() a few frames in
    Drop,           // drop the only reference a few frames in
    AbortWhenDone,  // Abort() once done: nothing may change
};

struct Case {
    std::string name;
    std::string url;
    WebRequestOptions options;
    F failure = F::None;
    std::string body;       // the whole body expected once done ("" for every failed transfer)
    std::string errorPart;  // a part of Error() ("" expects an empty Error() on success)
    long status = -1;       // HttpStatus() once done; -1: not checked
    Action action = Action::None;
};

constexpr int kActionFrame = 10;
constexpr double kCaseCapMs = 20'000;  // only a broken build gets here: every case ends well before

class Run {
public:
    explicit Run(std::vector<Case> cases, std::string openerUrl)
        : cases(std::move(cases)), openerUrl(std::move(openerUrl)) {}

    void Check(const std::string& name, bool ok, const std::string& what) {
        if (ok) {
            ++passed;
            std::printf("ok %s\n", name.c_str());
        } else {
            ++failed;
            std::printf("FAIL %s: %s\n", name.c_str(), what.c_str());
        }
    }

    // One frame: the current case's request is polled, or the next one started.
    void Frame() {
        if (next < cases.size()) return RequestFrame();
        if (!openerDone) return OpenerFrame();
    }

    bool Finished() const { return next >= cases.size() && openerDone; }

    int passed = 0;
    int failed = 0;

private:
    void RequestFrame() {
        const Case& c = cases[next];
        if (!started) {
            request = WebRequest::Get(c.url, c.options);
            started = true;
            frames = 0;
            startMs = emscripten_get_now();
            // A refused address is done inside Get(), before any frame.
            if (c.failure == F::BadAddress)
                Check(c.name + " (done at once)", request->IsDone(), "still running");
            return;
        }
        ++frames;
        if (frames == kActionFrame && c.action == Action::Abort) {
            Check(c.name + " (running before the abort)",
                  !request->IsDone() && request->Failure() == F::None && request->Body().empty(),
                  std::string("already ") + Name(request->Failure()));
            request->Abort();
        }
        if (frames == kActionFrame && c.action == Action::Drop) {
            Check(c.name + " (running before the drop)", !request->IsDone(), "already done");
            request.reset();
            Check(c.name, running_fetches() == 0,
                  std::to_string(running_fetches()) + " fetches still held by the page");
            return Advance();
        }
        if (request->IsDone()) {
            Verify(c, *request);
            return Advance();
        }
        if (emscripten_get_now() - startMs > kCaseCapMs) {
            Check(c.name, false, "never ended");
            return Advance();
        }
    }

    void Verify(const Case& c, WebRequest& r) {
        std::string why;
        auto expect = [&](bool ok, const std::string& what) {
            if (!ok && why.empty()) why = what;
        };
        expect(r.Failure() == c.failure, std::string("failure ") + Name(r.Failure()) + ", expected " +
                                             Name(c.failure) + " (" + std::string(r.Error()) + ")");
        expect(r.Succeeded() == (c.failure == F::None), "Succeeded() disagrees with Failure()");
        expect(r.Body() == c.body, "body of " + std::to_string(r.Body().size()) + " bytes: " +
                                       LogSafe(r.Body(), 40) + ", expected " + LogSafe(c.body, 40));
        if (c.errorPart.empty()) {
            expect(r.Error().empty(), "error \"" + std::string(r.Error()) + "\" on success");
        } else {
            expect(Contains(r.Error(), c.errorPart),
                   "error \"" + std::string(r.Error()) + "\" lacks \"" + c.errorPart + "\"");
        }
        if (c.status >= 0) {
            expect(r.HttpStatus() == c.status,
                   "status " + std::to_string(r.HttpStatus()) + ", expected " + std::to_string(c.status));
        }
        if (c.action == Action::AbortWhenDone) {
            const F before = r.Failure();
            const std::string body = r.Body();
            r.Abort();
            expect(r.Failure() == before && r.Body() == body, "Abort() after the end changed the result");
        }
        expect(running_fetches() == 0, "the page still holds the ended fetch");
        Check(c.name, why.empty(), why);
        if (!r.Error().empty()) std::printf("   %s\n", LogSafe(r.Error(), 300).c_str());
    }

    void Advance() {
        request.reset();
        started = false;
        ++next;
    }

    // The opener: refused without a tap; after a tap, in the next frame as the game's buttons
    // act, a new tab opens (run.mjs checks the tab).
    void OpenerFrame() {
        if (openerStep == 0) {
            UrlOpener opener;
            std::string error;
            const bool opened = opener.Open(openerUrl + "?without-tap", &error);
            Check("opener: no tab without a tap", !opened && Contains(error, "tap"),
                  opened ? "opened" : "reason \"" + error + "\"");
            error.clear();
            const bool nul = opener.Open(std::string("https://a.example/\0x", 20), &error);
            Check("opener: an address with a NUL is refused", !nul && !error.empty(), "opened");
            Check("opener: never any children", opener.Running() == 0, "children");
            ask_for_tap();
            openerStep = 1;
            return;
        }
        if (openerStep == 1) {
            if (was_tapped()) openerStep = 2;  // acted on in the frame after the tap
            return;
        }
        UrlOpener opener;
        std::string error;
        const bool opened = opener.Open(openerUrl + "?after-tap", &error);
        Check("opener: a tap opens a new tab", opened, "refused: " + error);
        openerDone = true;
    }

    std::vector<Case> cases;
    std::string openerUrl;
    std::size_t next = 0;
    bool started = false;
    int frames = 0;
    double startMs = 0;
    std::shared_ptr<WebRequest> request;
    int openerStep = 0;
    bool openerDone = false;
};

// The desktop's address table (tests/engine/net/WebRequestTest.cpp): the browser's parser
// must reach the same verdicts.
void CheckAddresses(Run& run) {
    const char* allowed[] = {
        "https://example.com/switch.txt",
        "https://user:pw@Example.COM:8443/a?b#c",
        "http://127.0.0.1:8080/off",
        "http://127.1.2.3/",
        "http://127.1/",
        "http://LocalHost/",
        "http://[::1]:9/",
        "http://[0:0:0:0:0:0:0:1]/",
        "http://0x7f.1/",  // the browser reads it as 127.0.0.1 too
    };
    for (const char* url : allowed) {
        const std::string why = WebRequest::CheckUrl(url);
        run.Check(std::string("address allowed: ") + url, why.empty(), why);
    }
    const char* refused[] = {
        "",
        "not a url",
        "127.0.0.1/off",
        "http://example.com/",
        "http://10.0.0.1/",
        "http://128.0.0.1/",
        "http://127.0.0.1.example.com/",
        "http://localhost.example.com/",
        "http://[::2]/",
        "http://[::ffff:127.0.0.1]/",
        "ftp://127.0.0.1/",
        "file:///etc/passwd",
        "gopher://127.0.0.1/",
        "https://127.0.0.1:99999/",
    };
    for (const char* url : refused) {
        run.Check(std::string("address refused: \"") + url + "\"", !WebRequest::CheckUrl(url).empty(),
                  "allowed");
    }
    run.Check("address refused: a NUL inside",
              !WebRequest::CheckUrl(std::string_view("https://a.example/\0x", 20)).empty(), "allowed");
}

// The server's /big body: bytes 0..250 over and over, `size` rounded down to whole rounds.
std::string Pattern(std::size_t size) {
    std::string out(size / 251 * 251, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(i % 251);
    return out;
}

// `main` serves the page; `other` is another origin; `closed` a port where nothing listens.
// The https server that /jump-https redirects to is the server's own business.
std::vector<Case> Cases(const std::string& main, const std::string& other, const std::string& closed) {
    const std::string atLimit(64 * 1024, 'a');
    const std::string bodyLimit = "response body over 65536 bytes";
    const std::string redirectRefused = "redirect to a non-https address refused";
    // Limits, named for what may end a request under them.
    const WebRequestOptions defaults;
    const WebRequestOptions onlyAbortEnds{.totalTimeout = 60s, .lowSpeedBytesPerSecond = 0};
    const WebRequestOptions body1000{.maxBodyBytes = 1000};
    const WebRequestOptions body32MiB{.maxBodyBytes = 32 << 20};
    const WebRequestOptions total5s{.totalTimeout = 5s, .lowSpeedBytesPerSecond = 0};
    const WebRequestOptions total1500ms{.totalTimeout = 1500ms, .lowSpeedBytesPerSecond = 0};
    const WebRequestOptions total1000ms{.totalTimeout = 1000ms};
    const WebRequestOptions lowSpeed16{
        .totalTimeout = 60s, .lowSpeedBytesPerSecond = 16, .lowSpeedWindow = 1s};
    const WebRequestOptions connect500ms{.connectTimeout = 500ms, .totalTimeout = 60s};
    // clang-format off
    return {
        {"switch page \"off\"", main + "/off", defaults, F::None, "off", "", 200},
        {"body at the limit", main + "/at-limit", defaults, F::None, atLimit, "", 200},
        {"chunked body at the limit", main + "/at-limit-chunked", defaults, F::None, atLimit, "", 200},
        {"body one byte over, with Content-Length", main + "/one-over", defaults, F::TooLarge, "", bodyLimit},
        {"chunked body one byte over", main + "/one-over-chunked", defaults, F::TooLarge, "", bodyLimit},
        {"a big body grows the memory while it arrives", main + "/big", body32MiB, F::None, Pattern(20 << 20),
         "", 200},
        {"a Content-Length over the limit fails before any body", main + "/long-length-then-silence", total5s,
         F::TooLarge, "", bodyLimit},
        {"endless chunked body", main + "/endless-chunked", body1000, F::TooLarge, "",
         "response body over 1000 bytes"},
        {"endless body until close", main + "/endless", body1000, F::TooLarge, "",
         "response body over 1000 bytes"},
        {"server error keeps status and body", main + "/broken", defaults, F::HttpStatus, "database down",
         "server answered HTTP 500", 500},
        {"redirect to plain http elsewhere", main + "/jump-invalid", defaults, F::Redirect, "",
         redirectRefused},
        {"redirect from loopback to loopback http", main + "/jump-loopback", defaults, F::Redirect, "",
         redirectRefused},
        {"redirect to https is followed", main + "/jump-https", defaults, F::None, "off", "", 200},
        {"trickle ends at the total time-out", main + "/trickle", total1500ms, F::Timeout, "",
         "total time-out"},
        {"trickle is cut by the low-speed rule", main + "/trickle", lowSpeed16, F::Timeout, "", "too slow"},
        {"silent server ends at the total time-out", main + "/silent", total1000ms, F::Timeout, "",
         "total time-out", 0},
        {"silent server ends at the connect time-out", main + "/silent", connect500ms, F::Timeout, "",
         "connect time-out", 0},
        {"other origin without Access-Control-Allow-Origin", other + "/off", defaults, F::Connect, "",
         "Access-Control-Allow-Origin", 0},
        {"other origin with Access-Control-Allow-Origin", other + "/off-cors", defaults, F::None, "off", "",
         200},
        {"refused connection", closed + "/off", defaults, F::Connect, "", "network error", 0},
        {"reply cut short", main + "/cut-body", defaults, F::Transfer, "", "cut short"},
        {"plain http elsewhere is refused before starting", "http://example.com/off", defaults, F::BadAddress,
         "", "plain http refused", 0},
        {"abort ends a running request", main + "/silent", onlyAbortEnds, F::Aborted, "", "request aborted",
         0, Action::Abort},
        {"dropping a running request lets go of its fetch", main + "/silent", onlyAbortEnds, F::None, "", "",
         -1, Action::Drop},
        {"abort after the end changes nothing", main + "/off", defaults, F::None, "off", "", 200,
         Action::AbortWhenDone},
    };
    // clang-format on
}

Run* gRun = nullptr;

void Frame() {
    gRun->Frame();
    if (gRun->Finished()) {
        report(gRun->passed, gRun->failed);
        emscripten_cancel_main_loop();
    }
}

}  // namespace
}  // namespace hh

// Arguments (from the page): the ports of the page's server, of the other origin, and a closed
// port.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::printf("FAIL arguments: needs three ports\n");
        report(0, 1);
        return 0;
    }
    auto http = [](const char* port) { return std::string("http://127.0.0.1:") + port; };
    const std::string main = http(argv[1]);
    static hh::Run run(hh::Cases(main, http(argv[2]), http(argv[3])), main + "/opened");
    hh::gRun = &run;
    hh::CheckAddresses(run);
    emscripten_set_main_loop(hh::Frame, 0, false);
    return 0;
}

