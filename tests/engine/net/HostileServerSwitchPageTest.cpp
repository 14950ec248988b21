// The start-up switch page read from hostile servers on 127.0.0.1, through the whole game path:
// the advertising controller's check in a running engine, the web request on the network thread,
// the flag. Each case starts with advertising switched off (the flag true) so that the failure's
// rule shows: a request that fails turns advertising back on, and nothing but a body of exactly
// "off" keeps it off. Every case ends within its short time-outs while frames keep going.
//
// Real time is bounded only by a cap (the total time-out and a few seconds) that catches a request
// outliving its time-outs; nothing here measures speed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "game/controls_ads/ADSControl.h"
#include "support/TestEngine.h"
#include "tests/engine/net/support/TestHttpServer.h"
#include "tests/engine/net/support/TestTlsServer.h"
#include "tests/game/controls_ads/ADSControlFixture.h"

namespace hh {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace http = test::http;

constexpr double kTotalTimeout = 2.0;    // seconds, the switch page's total time-out in these tests
constexpr double kConnectTimeout = 1.0;  // seconds
constexpr auto kSlack = 5s;              // beyond the total time-out before a check counts as hung

struct Outcome {
    bool ended = false;
    bool flag = false;
    long long frames = 0;           // frames run while the check waited
    Clock::duration elapsed{};      // real time from the controller's creation to the check's end
    std::vector<std::string> log;
    bool Logged(const std::string& line) const {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }
    bool LoggedContaining(const std::string& part) const {
        for (const std::string& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// Steps frames of 1/60 s of game time with 2 ms of real time between them, as a fast phone would,
// until the check ends or kTotalTimeout + kSlack have passed.
Outcome RunCheck(const std::string& url, bool initial, const std::string& caFile = "") {
    Settings settings = test::AdsTestSettings(url);
    settings.switchPageTotalTimeout = kTotalTimeout;
    settings.switchPageConnectTimeout = kConnectTimeout;
    settings.switchPageCaFile = caFile;
    test::AdsWorld world(settings);
    ADSControl::adsSwitchedOff = initial;
    Log::TakeLines();
    const auto start = Clock::now();
    const auto cap = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(kTotalTimeout) + kSlack);
    ADSControl* control = world.Start(false);
    Outcome o;
    while (control->IsCheckingSwitchPage() && Clock::now() < cap) {
        world.te->Frame(1.0 / 60.0);
        ++o.frames;
        std::this_thread::sleep_for(2ms);
    }
    o.ended = !control->IsCheckingSwitchPage();
    o.elapsed = Clock::now() - start;
    o.flag = ADSControl::adsSwitchedOff;
    o.log = Log::TakeLines();
    return o;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

TEST(HostileServerSwitchPage, EveryHostileReplyEndsInTimeAndTurnsAdvertisingOn) {
    test::TestHttpServer server;
    const std::string tenMegabytes(10 << 20, 'o');
    auto hungUp = std::make_shared<std::atomic<bool>>(false);
    server.Route("/10mb", http::Fixed(200, tenMegabytes));
    server.Route("/10mb-chunked", http::Chunked(std::vector<std::string>(640, std::string(16 * 1024, 'o'))));
    server.Route("/10mb-until-close", http::Raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + tenMegabytes));
    server.Route("/byte-a-second", http::Trickle("off", 1000ms));
    server.Route("/silent", http::Silent(hungUp));
    server.Route("/closed-in-body", http::Raw("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nof"));
    server.Route("/closed-in-chunks",
                 http::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\noff\r\n"));
    server.Route("/closed-in-headers", http::Raw("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConn"));
    server.Route("/closed-at-once", http::Raw(""));
    server.Route("/to-plain-http", http::Redirect(server.Url("/off")));
    server.Route("/off", http::Fixed(200, "off"));

    struct Case {
        const char* path;
        const char* error;  // part of the logged error
        bool slow;          // lasts until a time-out: many frames must go by meanwhile
    };
    const Case cases[] = {
        {"/10mb", "65536", false},
        {"/10mb-chunked", "65536", false},
        {"/10mb-until-close", "65536", false},
        {"/byte-a-second", "imed out", true},
        {"/silent", "imed out", true},
        {"/closed-in-body", "", false},
        {"/closed-in-chunks", "", false},
        {"/closed-in-headers", "", false},
        {"/closed-at-once", "", false},
        {"/to-plain-http", "redirect to a non-https address refused", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome o = RunCheck(server.Url(c.path), true);
        ASSERT_TRUE(o.ended) << "still waiting after " << Seconds(o.elapsed) << " s";
        EXPECT_FALSE(o.flag);
        EXPECT_FALSE(o.Logged("Break"));
        EXPECT_FALSE(o.Logged("off")) << "part of a reply was read as the page";
        EXPECT_TRUE(o.LoggedContaining(c.error)) << "no error containing \"" << c.error << "\" logged";
        if (c.slow) {
            // Time-outs end these, so the check waited at least a second, over hundreds of frames.
            EXPECT_GE(Seconds(o.elapsed), kConnectTimeout * 0.9);
            EXPECT_GE(o.frames, 100);
        }
    }
    // The plain-http address the redirect named was never fetched: the downgrade was refused.
    for (const std::string& path : server.Requests()) EXPECT_NE(path, "/off");
    EXPECT_TRUE(hungUp->load());  // the silent server saw the client give up
}

TEST(HostileServerSwitchPage, HttpsRedirectsAndCertificates) {
    test::TempDir dir;
    if (!test::MakeSelfSignedCertificate(dir.Path(), "local", "IP:127.0.0.1") ||
        !test::MakeSelfSignedCertificate(dir.Path(), "elsewhere", "DNS:elsewhere.invalid")) {
        GTEST_SKIP() << "openssl is not available";
    }
    test::TestHttpServer plain;
    plain.Route("/off", http::Fixed(200, "off"));
    test::TestTlsServer server({dir.Path() / "local", dir.Path() / "elsewhere"}, plain.Url("/off"));
    if (!server.Ok()) GTEST_SKIP() << "python3 could not serve https";
    const std::string trusted = (dir.Path() / "local.pem").string();

    struct Case {
        const char* what;
        std::string url;
        std::string caFile;
        bool expected;
        const char* error;  // part of the logged error; "" when the page was read
    };
    const Case cases[] = {
        {"redirect loop", server.Url(0, "/loop"), trusted, false, "more than 5 redirects"},
        {"redirect to plain http", server.Url(0, "/to-http"), trusted, false, "non-https"},
        {"self-signed, not trusted", server.Url(0, "/off"), "", false, "SSL"},
        {"trusted, for another host", server.Url(1, "/off"), (dir.Path() / "elsewhere.pem").string(), false,
         "SSL"},
        {"trusted and redirected within https", server.Url(0, "/hop"), trusted, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = RunCheck(c.url, !c.expected, c.caFile);
        ASSERT_TRUE(o.ended) << "still waiting after " << Seconds(o.elapsed) << " s";
        EXPECT_EQ(o.flag, c.expected);
        EXPECT_FALSE(o.Logged("Break"));
        if (*c.error) {
            EXPECT_TRUE(o.LoggedContaining(c.error)) << "no error containing \"" << c.error << "\"";
        }
    }
    EXPECT_TRUE(plain.Requests().empty()) << "a downgrade to plain http was followed";
}

}  // namespace
}  // namespace hh
