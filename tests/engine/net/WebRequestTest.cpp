#include "engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/BuildInfo.h"
#include "support/TestHttpServer.h"
#include "support/TestTlsServer.h"

namespace hh {
namespace {

using namespace std::chrono_literals;
using test::TestHttpServer;
namespace http = test::http;

// Polls as the frame loop does. The cap only keeps a broken build from hanging CI; every case
// here ends well before it.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::seconds cap = 20s) {
    const auto end = std::chrono::steady_clock::now() + cap;
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // cap.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

bool WaitDone(const WebRequest& request) {
    return WaitFor([&] { return request.IsDone(); });
}

std::shared_ptr<WebRequest> Fetch(const std::string& url, const WebRequestOptions& options = {}) {
    auto request = WebRequest::Get(url, options);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    // After a time-out the caller still gets the request, unfinished, and its own checks run on
    // it.
    EXPECT_TRUE(WaitDone(*request)) << url << " never ended";
    return request;
}

// Limits that cannot end a request before the cap in WaitFor, so only an abort can.
WebRequestOptions OnlyAbortEnds() {
    WebRequestOptions options;
    options.totalTimeout = 60s;
    // No transfer is slower than zero bytes per second, so a server that sends nothing does not
    // trip the speed check.
    options.lowSpeedBytesPerSecond = 0;
    return options;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A port on 127.0.0.1 that is bound but not listening: connecting to it is refused.
class RefusingPort {
public:
    // The port in `address` is left at zero, so bind() lets the kernel pick a free one and
    // getsockname() reads it back. The socket stays open for the object's lifetime, which keeps
    // the port from being handed to another program that might listen on it.
    RefusingPort() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

// A listener on 127.0.0.1 whose accept queue is full: the kernel drops further connection
// attempts, so a connect hangs until the client's own time-out.
class FullBacklogListener {
public:
    FullBacklogListener() {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 0);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Connects up to eight clients that are not accepted. A connection that completes makes
        // its socket writable and poll() returns 1; once the queue is full the handshake hangs,
        // poll() returns 0 after 200 ms, and the loop stops. If all eight get through, `full`
        // stays false and the test using this must skip.
        for (int i = 0; i < 8 && !full; ++i) {
            // Non-blocking, so the connect that finds the queue full returns at once and the wait
            // is left to poll() with its short limit.
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers.push_back(client);
            pollfd p{client, POLLOUT, 0};
            full = ::poll(&p, 1, 200) == 0;
        }
    }
    ~FullBacklogListener() {
        for (int fd : fillers) ::close(fd);
        ::close(listener);
    }
    int listener = -1;
    int port = 0;
    bool full = false;
    std::vector<int> fillers;
};

// ---------------------------------------------------------------------------------------------
// Addresses

TEST(WebRequestAddressTest, AllowsHttpsAnywhereAndPlainHttpOnlyToLoopback) {
    // Plain http passes for the whole 127.x.x.x range, for localhost in any letter case and for
    // ::1 in short or long form. With https the host is free, and a user name, port, query and
    // fragment are accepted too.
    const char* allowed[] = {
        "https://example.com/switch.txt",
        "https://user:pw@Example.COM:8443/a?b#c",
        "http://127.0.0.1:8080/off",
        "http://127.1.2.3/",
        "http://127.1/",  // curl reads it as 127.0.0.1
        "http://LocalHost/",
        "http://[::1]:9/",
        "http://[0:0:0:0:0:0:0:1]/",
    };
    // An empty string from CheckUrl() means the address is allowed; otherwise it holds the reason
    // for refusal.
    for (const char* url : allowed) EXPECT_EQ(WebRequest::CheckUrl(url), "") << url;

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
    for (const char* url : refused) EXPECT_NE(WebRequest::CheckUrl(url), "") << url;
    // The length of 20 covers 18 visible characters, a NUL and an x. Without it the view would end
    // at the NUL and look like a valid https address, so this shows that the check reads the full
    // view.
    EXPECT_NE(WebRequest::CheckUrl(std::string_view("https://a.example/\0x", 20)), "");
}

TEST(WebRequestAddressTest, RefusedAddressIsDoneAtOnceWithItsReason) {
    auto request = WebRequest::Get("http://example.com/off");
    ASSERT_TRUE(request->IsDone());  // refused inside Get(): nothing was sent anywhere
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->Failure(), WebRequestFailure::BadAddress);
    EXPECT_TRUE(Contains(request->Error(), "plain http refused")) << request->Error();
    // Zero stands for no HTTP reply at all.
    EXPECT_EQ(request->HttpStatus(), 0);
    EXPECT_EQ(request->Body(), "");
    EXPECT_EQ(request->Url(), "http://example.com/off");
    request->Abort();  // harmless once done
    EXPECT_EQ(request->Failure(), WebRequestFailure::BadAddress);
}

// ---------------------------------------------------------------------------------------------
// Plain http on loopback: well-behaved and hostile servers

class WebRequestTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so routes and the request log start empty.
    // The server is destroyed after the test body's locals, so requests held there are released
    // while it still runs.
    TestHttpServer server;
};

TEST_F(WebRequestTest, SmallBodiesArriveExactly) {
    const std::string page =
        "<!DOCTYPE html>\n<html><head><title>Switch</title></head>\n<body>off</body></html>\n";
    struct Case {
        const char* path;
        std::string body;
    } cases[] = {{"/off", "off"}, {"/off-newline", "off\n"}, {"/on", "on"}, {"/empty", ""}, {"/page", page}};
    // Routes go in before the first request, since an unknown path would be answered with a 404.
    for (const Case& c : cases) server.Route(c.path, http::Fixed(200, c.body, "text/html"));

    // All at once: they share the one network thread.
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (const Case& c : cases) requests.push_back(WebRequest::Get(server.Url(c.path)));
    // Waiting in list order is fine even if replies arrive in another order, because a finished
    // request keeps its result. The /empty case shows that a 200 with no body counts as success.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        ASSERT_TRUE(WaitDone(*requests[i]));
        EXPECT_TRUE(requests[i]->Succeeded()) << requests[i]->Error();
        EXPECT_EQ(requests[i]->Failure(), WebRequestFailure::None);
        EXPECT_EQ(requests[i]->Error(), "");
        EXPECT_EQ(requests[i]->HttpStatus(), 200);
        EXPECT_EQ(requests[i]->Body(), cases[i].body);
    }
}

TEST_F(WebRequestTest, SendsTheGameUserAgent) {
    server.Route("/off", http::Fixed(200, "off"));
    auto request = Fetch(server.Url("/off"));
    ASSERT_TRUE(request->Succeeded()) << request->Error();
    // The line breaks on both sides make the match cover a whole header line, so extra text after
    // the version would fail the test.
    EXPECT_TRUE(
        Contains(server.LastHead(), std::string("\r\nUser-Agent: HollowHouse/") + GameVersion() + "\r\n"))
        << server.LastHead();
}

TEST_F(WebRequestTest, ChunkedReplyIsJoined) {
    // Chunks of 1, 1 and 2 bytes must come out as the four bytes "off\n", with none of the size
    // lines between them.
    server.Route("/chunked", http::Chunked({"o", "f", "f\n"}));
    auto request = Fetch(server.Url("/chunked"));
    EXPECT_TRUE(request->Succeeded()) << request->Error();
    EXPECT_EQ(request->Body(), "off\n");
}

TEST_F(WebRequestTest, ServerErrorKeepsStatusAndBody) {
    server.Route("/broken", http::Fixed(500, "database down"));
    auto request = Fetch(server.Url("/broken"));
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->Failure(), WebRequestFailure::HttpStatus);
    EXPECT_EQ(request->HttpStatus(), 500);
    EXPECT_EQ(request->Error(), "server answered HTTP 500");
    // An error status is a failure, yet the complete body stays readable, unlike replies that were
    // too large or cut short.
    EXPECT_EQ(request->Body(), "database down");
}

TEST_F(WebRequestTest, BodyLimitHoldsWhateverTheFraming) {
    // Read from the default options so the bodies follow the limit if it changes. The error text
    // below spells out 65536, so that has to be changed along with it.
    const std::size_t limit = WebRequestOptions{}.maxBodyBytes;
    const std::string atLimit(limit, 'a');
    const std::string tenMegabytes(10 << 20, 'b');
    // 640 chunks of 16 KiB make 10 MiB, the same size as the body that ends on close.
    const std::vector<std::string> tenMegabyteChunks(640, std::string(16 * 1024, 'c'));
    server.Route("/at-limit", http::Fixed(200, atLimit));
    server.Route("/at-limit-chunked", http::Chunked({atLimit}));
    server.Route("/one-over", http::Fixed(200, atLimit + "a"));
    // The first chunk fills the limit exactly and the excess byte comes in a chunk of its own, so
    // the limit must count across chunks and not per chunk.
    server.Route("/one-over-chunked", http::Chunked({atLimit, "a"}));
    server.Route("/1mb", http::Fixed(200, std::string(1 << 20, 'd')));
    server.Route("/10mb-chunked", http::Chunked(tenMegabyteChunks));
    // No length and no chunks: only the close ends it.
    server.Route("/10mb-until-close",
                 http::Raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + tenMegabytes));

    struct Case {
        const char* path;
        bool fits;
    } cases[] = {{"/at-limit", true},
                 {"/at-limit-chunked", true},
                 {"/one-over", false},
                 {"/one-over-chunked", false},
                 {"/1mb", false},
                 {"/10mb-chunked", false},
                 {"/10mb-until-close", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = Fetch(server.Url(c.path));
        if (c.fits) {
            EXPECT_TRUE(request->Succeeded()) << request->Error();
            EXPECT_EQ(request->Body(), atLimit);
        } else {
            EXPECT_EQ(request->Failure(), WebRequestFailure::TooLarge);
            EXPECT_EQ(request->Error(), "response body over 65536 bytes");
            // The body is dropped as a whole, not truncated to the part that fitted.
            EXPECT_EQ(request->Body(), "");
        }
    }
}

TEST_F(WebRequestTest, EndlessBodyIsCutAtTheLimit) {
    auto sentChunked = std::make_shared<std::atomic<std::size_t>>(0);
    auto sentUntilClose = std::make_shared<std::atomic<std::size_t>>(0);
    server.Route("/endless-chunked", http::Endless(true, sentChunked));
    server.Route("/endless", http::Endless(false, sentUntilClose));
    for (const char* path : {"/endless-chunked", "/endless"}) {
        SCOPED_TRACE(path);
        WebRequestOptions options;
        // The server writes 16 KiB blocks until the client hangs up, so the first block alone
        // passes this limit. A value other than the default also shows that the option is used and
        // quoted in the error.
        options.maxBodyBytes = 1000;
        auto request = Fetch(server.Url(path), options);
        EXPECT_EQ(request->Failure(), WebRequestFailure::TooLarge);
        EXPECT_EQ(request->Error(), "response body over 1000 bytes");
    }
}

TEST_F(WebRequestTest, EndlessHeadersAreCut) {
    // Each padding line is 1013 bytes: 11 for the name, 1000 of filling and 2 for the line end.
    // The 65th line therefore crosses 65536, and the request ends although no body has begun.
    server.Route("/headers", http::EndlessHeaders());
    auto request = Fetch(server.Url("/headers"));
    EXPECT_EQ(request->Failure(), WebRequestFailure::TooLarge);
    EXPECT_EQ(request->Error(), "response headers over 65536 bytes");
}

TEST_F(WebRequestTest, TrickleEndsAtTheTotalTimeout) {
    // One byte per second would take about 100 s. With a limit of 1.5 s the request ends after
    // about two bytes, while data is still arriving, so progress does not extend the total
    // time-out.
    server.Route("/trickle", http::Trickle(std::string(100, 't'), 1000ms));
    WebRequestOptions options;
    options.totalTimeout = 1500ms;
    // Takes the speed check out of play; at one byte per second it could otherwise end the request
    // first with a different message.
    options.lowSpeedBytesPerSecond = 0;
    auto request = Fetch(server.Url("/trickle"), options);
    EXPECT_EQ(request->Failure(), WebRequestFailure::Timeout);
    EXPECT_TRUE(Contains(request->Error(), "Timeout was reached")) << request->Error();
    EXPECT_EQ(request->Body(), "");
}

TEST_F(WebRequestTest, TrickleIsCutByTheLowSpeedLimitBeforeTheTotalTimeout) {
    server.Route("/trickle", http::Trickle(std::string(100, 't'), 1000ms));
    WebRequestOptions options;
    options.totalTimeout = 60s;  // the cap in WaitFor would fail the test long before this
    // The trickle brings about 1 byte per second against the 16 required, so a one-second window
    // is enough to condemn it. Both time limits report Timeout; the "too slow" text is what tells
    // them apart.
    options.lowSpeedBytesPerSecond = 16;
    options.lowSpeedWindow = 1s;
    auto request = Fetch(server.Url("/trickle"), options);
    EXPECT_EQ(request->Failure(), WebRequestFailure::Timeout);
    EXPECT_TRUE(Contains(request->Error(), "too slow")) << request->Error();
}

TEST_F(WebRequestTest, SilentServerEndsAtTheTotalTimeout) {
    // Shared with the handler, which runs on a server thread and can outlast this test body. A
    // plain local could be gone when the handler writes to it.
    auto hungUp = std::make_shared<std::atomic<bool>>(false);
    server.Route("/silent", http::Silent(hungUp));
    WebRequestOptions options;
    options.totalTimeout = 1000ms;
    auto request = Fetch(server.Url("/silent"), options);
    EXPECT_EQ(request->Failure(), WebRequestFailure::Timeout);
    EXPECT_TRUE(Contains(request->Error(), "Timeout was reached")) << request->Error();
    // The connection was made but no status line came, so the status is still zero.
    EXPECT_EQ(request->HttpStatus(), 0);
    // The server notices the hang-up on its own thread, some time after the request is done, hence
    // the polling.
    EXPECT_TRUE(WaitFor([&] { return hungUp->load(); }));
}

TEST(WebRequestConnectTest, ConnectThatHangsEndsAtTheConnectTimeout) {
    FullBacklogListener listener;
    if (!listener.full) GTEST_SKIP() << "this kernel did not hold back connections to a full backlog";
    WebRequestOptions options;
    options.connectTimeout = 500ms;
    // Far above both the connect limit and the cap in WaitFor, so only the connect time-out can
    // make this test pass.
    options.totalTimeout = 60s;
    auto request = Fetch("http://127.0.0.1:" + std::to_string(listener.port) + "/off", options);
    // Curl words it "Connection timeout after ..." or "Failed to connect ... Timeout was
    // reached" depending on which of its timers fires first.
    EXPECT_EQ(request->Failure(), WebRequestFailure::Timeout) << request->Error();
    EXPECT_EQ(request->HttpStatus(), 0);
}

TEST(WebRequestConnectTest, RefusedConnectionIsANetworkError) {
    // Must live until the request has ended, since it holds the port that refuses the connection.
    RefusingPort port;
    auto request = Fetch("http://127.0.0.1:" + std::to_string(port.port) + "/off");
    EXPECT_EQ(request->Failure(), WebRequestFailure::Connect);
    EXPECT_TRUE(Contains(request->Error(), "Couldn't connect to server")) << request->Error();
    EXPECT_EQ(request->HttpStatus(), 0);
}

TEST_F(WebRequestTest, RepliesCutShortOrMalformedFail) {
    // Each reply breaks at a different stage: 10 of 100 promised bytes, chunks without the closing
    // zero chunk, a header cut in mid-name, a close with no bytes at all, text without a status
    // line, and a chunk size that is not hexadecimal. All of them must end as Transfer, even where
    // a 200 status and "off" had already arrived.
    struct Case {
        const char* path;
        std::string bytes;
    } cases[] = {
        {"/cut-body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\noff and th"},
        {"/cut-chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\noff\r\n"},
        {"/cut-headers", "HTTP/1.1 200 OK\r\nContent-Le"},
        {"/nothing", ""},
        {"/not-http", "off\r\n\r\n"},
        {"/bad-chunk-size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\noff\r\n0\r\n\r\n"},
    };
    for (const Case& c : cases) server.Route(c.path, http::Raw(c.bytes));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = Fetch(server.Url(c.path));
        EXPECT_EQ(request->Failure(), WebRequestFailure::Transfer) << request->Error();
        EXPECT_NE(request->Error(), "");
        EXPECT_EQ(request->Body(), "");  // a partial "off" must never read as the switch
    }
}

TEST_F(WebRequestTest, RedirectToPlainHttpIsRefused) {
    // The target is a loopback address that Get() accepts when asked directly, as other tests here
    // do. As a redirect target it is refused, so redirects follow a stricter rule than first
    // addresses.
    server.Route("/jump", http::Redirect(server.Url("/off")));
    server.Route("/off", http::Fixed(200, "off"));
    auto request = Fetch(server.Url("/jump"));
    EXPECT_EQ(request->Failure(), WebRequestFailure::Redirect);
    EXPECT_EQ(request->Error(), "redirect to a non-https address refused");
    // The status is that of the redirect reply itself.
    EXPECT_EQ(request->HttpStatus(), 302);
    // The log holds only the first path, which proves that the target was not contacted before the
    // refusal.
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/jump"});
}

TEST_F(WebRequestTest, AbortEndsARunningRequest) {
    auto hungUp = std::make_shared<std::atomic<bool>>(false);
    server.Route("/silent", http::Silent(hungUp));
    auto request = WebRequest::Get(server.Url("/silent"), OnlyAbortEnds());
    // The server logs a path once it has read the request head, so from here on the request is
    // known to be running. Without this wait the abort could come before the connection exists,
    // and the hang-up check below would have nothing to see.
    ASSERT_TRUE(WaitFor([&] { return !server.Requests().empty(); }));
    EXPECT_FALSE(request->IsDone());
    // None is also the value while a request is still running, so it means success only together
    // with IsDone().
    EXPECT_EQ(request->Failure(), WebRequestFailure::None);
    request->Abort();
    // The test does not count on the request being done when Abort() returns; it polls for it.
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->Failure(), WebRequestFailure::Aborted);
    EXPECT_EQ(request->Error(), "request aborted");
    EXPECT_TRUE(WaitFor([&] { return hungUp->load(); }));
}

TEST_F(WebRequestTest, DroppedRequestLetsGoOfItsConnection) {
    auto hungUp = std::make_shared<std::atomic<bool>>(false);
    server.Route("/silent", http::Silent(hungUp));
    auto request = WebRequest::Get(server.Url("/silent"), OnlyAbortEnds());
    ASSERT_TRUE(WaitFor([&] { return !server.Requests().empty(); }));
    // This was the test's only owner, and Abort() is not called. With limits of 60 s, a hang-up
    // seen within the 20 s cap can only come from releasing the request.
    request.reset();
    EXPECT_TRUE(WaitFor([&] { return hungUp->load(); }));
    // The worker carries on with new work.
    server.Route("/off", http::Fixed(200, "off"));
    // The temporary pointer lives to the end of the full expression, so the body is compared
    // before the request is released.
    EXPECT_EQ(Fetch(server.Url("/off"))->Body(), "off");
}

TEST_F(WebRequestTest, AbortAfterTheEndChangesNothing) {
    server.Route("/off", http::Fixed(200, "off"));
    auto request = Fetch(server.Url("/off"));
    // A late abort must not turn a success into Aborted or clear the body.
    request->Abort();
    EXPECT_TRUE(request->Succeeded());
    EXPECT_EQ(request->Body(), "off");
}

// ---------------------------------------------------------------------------------------------
// HTTPS with certificates made for the test

class WebRequestTlsTest : public ::testing::Test {
protected:
    // Runs once before the suite's tests. A failing step records a reason and returns, leaving
    // later members empty or null; SetUp() then skips each test, so their bodies can use `tls`
    // without checking it.
    static void SetUpTestSuite() {
        // mkdtemp() replaces the X characters in place, so this has to be a writable array.
        char pattern[] = "/tmp/hh_webrequest_XXXXXX";
        if (!::mkdtemp(pattern)) {
            skipReason = "no temporary folder";
            return;
        }
        dir = pattern;
        if (!test::MakeSelfSignedCertificate(dir, "good", "IP:127.0.0.1") ||
            !test::MakeSelfSignedCertificate(dir, "other-name", "DNS:other.invalid")) {
            skipReason = "the openssl command-line tool is missing or failed";
            return;
        }
        // The plain server comes first because its address is handed to the TLS server as the
        // target of a downgrade redirect.
        plain = new TestHttpServer();
        plain->Route("/off", http::Fixed(200, "off"));
        tls = new test::TestTlsServer({dir / "good", dir / "other-name"}, plain->Url("/off"));
        if (!tls->Ok()) skipReason = "python3 with its ssl module could not serve https";
    }

    // Also copes with a setup that stopped early: deleting a null pointer does nothing, and the
    // folder is removed only if one was made. Servers go before the folder that holds their
    // certificates.
    static void TearDownTestSuite() {
        delete tls;
        delete plain;
        tls = nullptr;
        plain = nullptr;
        if (!dir.empty()) std::filesystem::remove_all(dir);
        dir.clear();
    }

    void SetUp() override {
        // A skip in SetUp() keeps the test body from running at all.
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
    }

    static WebRequestOptions Trusting(const char* name) {
        // Trust is given to one certificate by file, so a test can choose which of the two the
        // client accepts.
        WebRequestOptions options;
        options.caFile = (dir / (std::string(name) + ".pem")).string();
        return options;
    }

    static inline std::filesystem::path dir;
    static inline std::string skipReason;
    static inline TestHttpServer* plain = nullptr;
    static inline test::TestTlsServer* tls = nullptr;
};

TEST_F(WebRequestTlsTest, TrustedCertificateSucceeds) {
    auto request = Fetch(tls->Url(0, "/off"), Trusting("good"));
    EXPECT_TRUE(request->Succeeded()) << request->Error();
    EXPECT_EQ(request->HttpStatus(), 200);
    EXPECT_EQ(request->Body(), "off");
}

TEST_F(WebRequestTlsTest, CertificateOutsideTheTrustStoreFails) {
    auto request = Fetch(tls->Url(0, "/off"));  // the system store: our certificate is not in it
    EXPECT_EQ(request->Failure(), WebRequestFailure::Tls) << request->Error();
    EXPECT_EQ(request->Body(), "");
}

TEST_F(WebRequestTlsTest, TrustedCertificateForAnotherHostFails) {
    // The certificate the server shows is itself the trusted one, which leaves the host name as
    // the only reason to fail.
    auto request = Fetch(tls->Url(1, "/off"), Trusting("other-name"));
    EXPECT_EQ(request->Failure(), WebRequestFailure::Tls) << request->Error();
}

TEST_F(WebRequestTlsTest, MissingTrustFileFails) {
    WebRequestOptions options;
    // No such file is created. The request has to fail, not carry on without the trust file it was
    // given.
    options.caFile = (dir / "missing.pem").string();
    auto request = Fetch(tls->Url(0, "/off"), options);
    EXPECT_EQ(request->Failure(), WebRequestFailure::Tls) << request->Error();
}

TEST_F(WebRequestTlsTest, FollowsARedirectThatStaysOnHttps) {
    auto request = Fetch(tls->Url(0, "/hop"), Trusting("good"));
    EXPECT_TRUE(request->Succeeded()) << request->Error();
    EXPECT_EQ(request->Body(), "off");
}

TEST_F(WebRequestTlsTest, RedirectLoopStopsAtTheLimit) {
    auto request = Fetch(tls->Url(0, "/loop"), Trusting("good"));
    EXPECT_EQ(request->Failure(), WebRequestFailure::Redirect);
    // The chain has no end, so this is the limit of five that stops it; the status stays that of
    // the last redirect received.
    EXPECT_EQ(request->Error(), "more than 5 redirects");
    EXPECT_EQ(request->HttpStatus(), 302);
}

TEST_F(WebRequestTlsTest, RedirectDowngradeToPlainHttpIsRefused) {
    auto request = Fetch(tls->Url(0, "/to-http"), Trusting("good"));
    EXPECT_EQ(request->Failure(), WebRequestFailure::Redirect);
    EXPECT_EQ(request->Error(), "redirect to a non-https address refused");
    // The plain server is shared by the suite, so this holds only while no test in it fetches from
    // that server successfully. A new test that does so would break this one.
    EXPECT_TRUE(plain->Requests().empty());
}

// ---------------------------------------------------------------------------------------------
// Bodies in log lines

TEST(LogSafeTest, EscapesAndCuts) {
    struct Case {
        // A \x escape in a literal swallows all hex digits after it, so "\x9b" before "31m" and
        // "\xa8" before "b" are written as split literals. The body that starts with a NUL needs
        // its explicit length of 7, or it would be empty.
        std::string body;
        // Counts characters, while the suffix counts the bytes left out. "été" is 5 bytes; a cut
        // at 2 keeps the two-byte é and the t, which leaves 2 bytes.
        std::size_t maxChars;
        std::string expected;
    } cases[] = {
        {"", 200, ""},
        {"off", 200, "off"},
        {"off\n", 200, "off\\n"},
        {"a\r\nb\tc", 200, "a\\r\\nb\\tc"},
        {std::string("\x00\x01\x1b[2J\x7f", 7), 200, "\\x00\\x01\\x1b[2J\\x7f"},
        {"C:\\dir\\n", 200, "C:\\\\dir\\\\n"},  // a real backslash stays apart from an escape
        {"off", 0, "...(+3 bytes)"},
        {"abcdef", 3, "abc...(+3 bytes)"},
        {"\xc3\xa9t\xc3\xa9", 200, "\xc3\xa9t\xc3\xa9"},     // "été" kept as is
        {"\xc3\xa9t\xc3\xa9", 2, "\xc3\xa9t...(+2 bytes)"},  // cut between characters
        {"ab\xf0\x9f\x98\x80", 3, "ab\xf0\x9f\x98\x80"},     // a four-byte character counts as one
        {"ab\xf0\x9f\x98\x80z", 2, "ab...(+5 bytes)"},       // never half of one
        {"\xff\xfe", 200, "\\xff\\xfe"},                     // not UTF-8
        {"a\xc3", 200, "a\\xc3"},                            // sequence cut off by the body's end
        {"\xc0\xaf", 200, "\\xc0\\xaf"},                     // overlong "/"
        {"\xed\xa0\x80", 200, "\\xed\\xa0\\x80"},            // surrogate
        {"\xf4\x90\x80\x80", 200, "\\xf4\\x90\\x80\\x80"},   // past U+10FFFF
        {"\xc2\x9b"
         "31m",
         200, "\\u009b31m"},  // C1 escape introducer
        {"user\xe2\x80\xae"
         "gnp.exe",
         200, "user\\u202egnp.exe"},  // right-to-left override
        {"a\xe2\x80\xa8"
         "b",
         200, "a\\u2028b"},  // line separator
    };
    for (const Case& c : cases) EXPECT_EQ(LogSafe(c.body, c.maxChars), c.expected) << c.expected;
}

TEST(LogSafeTest, DefaultCutIsTwoHundredCharacters) {
    const std::string body(250, 'x');
    EXPECT_EQ(LogSafe(body), std::string(200, 'x') + "...(+50 bytes)");
    // Exactly 200 characters fit, so no suffix is added.
    EXPECT_EQ(LogSafe(std::string(200, 'x')), std::string(200, 'x'));
}

// True when `text` is well-formed UTF-8 holding no C0 or C1 control and no DEL.
bool IsQuietUtf8(std::string_view text) {
    // Written apart from LogSafe() so that the two do not share a mistake. It does not look for
    // direction overrides or line separators; only the table above covers those.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7f) return false;
            ++i;
            continue;
        }
        // Lead bytes 0x80 to 0xc1 get length 0: they are either continuation bytes or could only
        // start an overlong form.
        const std::size_t len = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
        // The length test comes before the inner loop, which reads up to text[i + len - 1].
        if (len == 0 || lead > 0xf4 || i + len > text.size()) return false;
        // The mask keeps the payload bits of the lead byte: 0x1f for two bytes, 0x0f for three,
        // 0x07 for four. For c3 a9 that gives 3, then (3 << 6) | 0x29 = 0xe9, which is é.
        std::uint32_t cp = lead & (0x7f >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3f);
        }
        // Smallest code point that needs each length, indexed by `len`. The bytes e0 80 af decode
        // to 0x2f, below 0x800, so they are an overlong slash and are rejected.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        // A multi-byte character that gets here is at least 0x80, so this catches exactly the C1
        // controls, 0x80 to 0x9f.
        if (cp <= 0x9f) return false;
        i += len;
    }
    return true;
}

TEST(LogSafeTest, AnyBytesGiveAQuietLine) {
    // The fixed seed repeats the same bodies on each run with the same standard library, so the
    // round number in a failure is enough to find the case again.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 500; ++round) {
        // Mostly bytes that start or continue multi-byte sequences, where decoding goes wrong.
        std::string body(48, '\0');
        // Odd rounds draw from all byte values. Even rounds set the top bit, giving only 0x80 to
        // 0xff.
        for (char& c : body) c = static_cast<char>(round % 2 ? byte(random) : 0x80 | byte(random));
        // Even if each of the 48 bytes became a four-character escape, the line would be 192
        // characters, so the limit of 1000 cuts nothing and the whole body is checked.
        const std::string out = LogSafe(body, 1000);
        ASSERT_TRUE(IsQuietUtf8(out)) << "round " << round << ": " << out;
    }
    EXPECT_FALSE(IsQuietUtf8("a\nb"));  // the checker itself can fail
    EXPECT_FALSE(IsQuietUtf8("\xc2\x9b"));
    // A lead byte whose continuation is missing.
    EXPECT_FALSE(IsQuietUtf8("\xc3"));
    EXPECT_TRUE(IsQuietUtf8("\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80"));
}

}  // namespace
}  // namespace hh
