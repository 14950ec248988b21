// The start-up switch page read against local servers on 127.0.0.1, stepped
// through the engine's frames. Each wait counts frames: the check never holds
// a frame up, so frames go on while the server is slow or silent.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "game/controls_ads/ADSControl.h"
#include "support/TestEngine.h"
#include "tests/engine/net/support/TestHttpServer.h"
#include "tests/engine/net/support/TestTlsServer.h"
#include "tests/game/controls_ads/ADSControlFixture.h"

namespace hh {
namespace {

using test::AdsWorld;
namespace http = test::http;

struct Outcome {
    bool flag = false;
    std::vector<std::string> log;
    long long frames = 0;  // frames run while the check waited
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

// Frames of 1/60 s with a short real pause between them, so the network worker gets real
// time; the cap stops a hung check from hanging the test (about 20 s of pauses).
constexpr long long kMaxFrames = 10000;

Outcome RunCheck(const Settings& settings, bool initial) {
    AdsWorld w(settings);
    ADSControl::adsSwitchedOff = initial;
    Log::TakeLines();
    ADSControl* control = w.Start(false);
    Outcome o;
    while (control->IsCheckingSwitchPage() && o.frames < kMaxFrames) {
        w.te->Frame(1.0 / 60.0);
        ++o.frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(control->IsCheckingSwitchPage()) << "the check never ended";
    o.flag = ADSControl::adsSwitchedOff;
    o.log = Log::TakeLines();
    return o;
}

// A port on 127.0.0.1 that nothing listens on.
std::string ClosedPortUrl() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/switch";
}

TEST(ADSControlSwitchPage, BodyDecidesTheSwitch) {
    test::TestHttpServer server;
    const std::string longHtml = "<!DOCTYPE html><html><body>" + std::string(400, 'x') + "</body></html>";
    struct Case {
        const char* path;
        test::TestHttpServer::Handler handler;
        bool initial;
        bool expected;
        bool breaks;         // "Break" logged, the flag left as it was
        std::string logged;  // the body as the log shows it
    };
    const Case cases[] = {
        {"/off", http::Fixed(200, "off"), false, true, false, "off"},
        {"/off-newline", http::Fixed(200, "off\n"), true, false, false, "off\\n"},
        {"/on", http::Fixed(200, "on"), true, false, false, "on"},
        {"/OFF", http::Fixed(200, "OFF"), true, false, false, "OFF"},
        {"/off-chunked", http::Chunked({"o", "ff"}), false, true, false, "off"},
        {"/empty-was-off", http::Fixed(200, ""), true, true, true, ""},
        {"/empty-was-on", http::Fixed(200, ""), false, false, true, ""},
        {"/html", http::Fixed(200, "<!DOCTYPE html><p>off</p>", "text/html"), true, true, true,
         "<!DOCTYPE html><p>off</p>"},
        {"/html-lower", http::Fixed(200, "<!doctype html>off", "text/html"), false, false, true,
         "<!doctype html>off"},
        // A server error page is a page: it breaks off the check like any other HTML.
        {"/error-page", http::Fixed(500, "<!DOCTYPE html><h1>500</h1>", "text/html"), true, true, true,
         "<!DOCTYPE html><h1>500</h1>"},
        {"/long-html", http::Fixed(200, longHtml, "text/html"), true, true, true,
         longHtml.substr(0, 200) + "...(+" + std::to_string(longHtml.size() - 200) + " bytes)"},
        // Control characters cannot forge log lines.
        {"/forged", http::Fixed(200, "on\nerror: forged\x1b[2J"), true, false, false,
         "on\\nerror: forged\\x1b[2J"},
    };
    for (const Case& c : cases) server.Route(c.path, c.handler);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome o = RunCheck(test::AdsTestSettings(server.Url(c.path)), c.initial);
        EXPECT_EQ(o.flag, c.expected);
        EXPECT_EQ(o.Logged("Break"), c.breaks);
        EXPECT_TRUE(o.Logged(c.logged)) << "body not logged as \"" << c.logged << "\"";
    }
}

TEST(ADSControlSwitchPage, NetworkFailuresTurnAdvertisingOnAndLogTheError) {
    test::TestHttpServer server;
    auto hungUp = std::make_shared<std::atomic<bool>>(false);
    server.Route("/huge", http::Fixed(200, std::string(1 << 20, 'o')));
    server.Route("/endless", http::Endless(true, std::make_shared<std::atomic<std::size_t>>(0)));
    server.Route("/silent", http::Silent(hungUp));
    struct Case {
        const char* name;
        std::string url;
        double totalTimeout;  // seconds
        std::string error;    // part of the logged error
        long long minFrames;  // frames that at least went by while it waited (a quick failure
                              // may already be in before the first wait)
    };
    const Case cases[] = {
        {"connection refused", ClosedPortUrl(), 30.0, "onnect", 0},
        {"1 MB body", server.Url("/huge"), 30.0, "65536", 0},
        {"endless chunked body", server.Url("/endless"), 30.0, "65536", 0},
        // 1 s of silence at 2 ms or more a frame: hundreds of frames go by, none held up.
        {"server stalls", server.Url("/silent"), 1.0, "imed out", 100},
        {"refused address", "ftp://127.0.0.1/switch", 30.0, "ftp", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings = test::AdsTestSettings(c.url);
        settings.switchPageTotalTimeout = c.totalTimeout;
        settings.switchPageConnectTimeout = c.totalTimeout;
        const Outcome o = RunCheck(settings, true);
        EXPECT_FALSE(o.flag);
        EXPECT_FALSE(o.Logged("Break"));
        EXPECT_TRUE(o.LoggedContaining(c.error)) << "no error containing \"" << c.error << "\" logged";
        EXPECT_GE(o.frames, c.minFrames);
    }
}

TEST(ADSControlSwitchPage, HttpsWithTheGivenCertificates) {
    test::TempDir dir;
    if (!test::MakeSelfSignedCertificate(dir.Path(), "local", "IP:127.0.0.1"))
        GTEST_SKIP() << "openssl is not available";
    test::TestTlsServer server({dir.Path() / "local"}, "http://127.0.0.1:1/");
    if (!server.Ok()) GTEST_SKIP() << "python3 could not serve https";

    Settings trusted = test::AdsTestSettings(server.Url(0, "/off"));
    trusted.switchPageCaFile = (dir.Path() / "local.pem").string();
    EXPECT_TRUE(RunCheck(trusted, false).flag);

    // Without them the system's store does not know the certificate: a failure, advertising on.
    const Outcome untrusted = RunCheck(test::AdsTestSettings(server.Url(0, "/off")), true);
    EXPECT_FALSE(untrusted.flag);
    EXPECT_FALSE(untrusted.Logged("Break"));
}

TEST(ADSControlSwitchPage, DestroyingTheControllerAbortsTheRequest) {
    test::TestHttpServer server;
    auto hungUp = std::make_shared<std::atomic<bool>>(false);
    server.Route("/silent", http::Silent(hungUp));
    AdsWorld w(test::AdsTestSettings(server.Url("/silent")));
    ADSControl::adsSwitchedOff = true;
    ADSControl* control = w.Start();
    for (int i = 0; i < 2500 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(server.Requests().empty());
    w.te->Destroy(&control->Object());
    w.te.Frames(2);
    for (int i = 0; i < 2500 && !hungUp->load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(hungUp->load());  // the connection was let go at once, well before any time-out
    EXPECT_TRUE(ADSControl::adsSwitchedOff);
}

TEST(ADSControlSwitchPage, EachInstanceChecksOnce) {
    test::TestHttpServer server;
    server.Route("/switch", http::Fixed(200, "off"));
    AdsWorld w(test::AdsTestSettings(server.Url("/switch")));
    w.Start(true, R"({"objects": [{"name": "A", "components": [{"type": "ADSControl"}]},
                                  {"name": "B", "components": [{"type": "ADSControl"}]}]})");
    for (int i = 0; i < 5000 && server.Requests().size() < 2; ++i) {
        w.te.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    w.te.Frames(10);
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/switch", "/switch"}));
}

}  // namespace
}  // namespace hh
