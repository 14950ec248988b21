/*
 * Runs a sequence that waits on a web request inside a test engine and checks when it resumes and
 * what it keeps alive. Fetch() is called directly and runs as far as its wait before returning;
 * te->Frame() then moves it on, and the component's public fields carry the outcome back to the
 * test. The cases are a slow reply, an address refused at once, and an object destroyed in
 * mid-wait.
 */
#include "engine/net/WaitForRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/TestEngine.h"
#include "support/TestHttpServer.h"

namespace hh {
namespace {

// A behaviour that fetches one page in a timed sequence, counting the frames it waited.
class Fetcher : public Component {
public:
    std::string url;
    int framesWaited = 0;
    bool done = false;
    std::string body;
    std::weak_ptr<WebRequest>* requestOut = nullptr;  // outlives the component

    Sequence Fetch() {
        auto r = WebRequest::Get(url);
        // Stored as a weak pointer, so the test can watch the request without becoming an owner.
        if (requestOut) *requestOut = r;
        const long long start = GetEngine().GetTime().frameCount;
        co_await WaitForRequest(r);
        framesWaited = static_cast<int>(GetEngine().GetTime().frameCount - start);
        body = r->Body();
        done = true;
    }
};

TEST(WaitForRequestTest, ResumesInTheFrameAfterTheReplyArrives) {
    test::TestHttpServer server;
    server.Route("/slow", test::http::Trickle("abc", std::chrono::milliseconds(50)));
    test::TestEngine te;
    auto* f = te->CreateObject("F")->AddComponent<Fetcher>();
    f->url = server.Url("/slow");
    f->Fetch();
    EXPECT_FALSE(f->done);
    // Frame() is told of 1/60 s but takes little real time; the sleep lets the server's trickle
    // progress. The cap is at least 5 s of real time.
    for (int i = 0; i < 5000 && !f->done; ++i) {
        te->Frame(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(f->done);
    EXPECT_EQ(f->body, "abc");
    EXPECT_GT(f->framesWaited, 1);  // frames went on during the 150 ms reply
}

TEST(WaitForRequestTest, ARefusedAddressDoesNotWait) {
    test::TestEngine te;
    auto* f = te->CreateObject("F")->AddComponent<Fetcher>();
    f->url = "ftp://127.0.0.1/x";
    f->Fetch();
    EXPECT_TRUE(f->done);
    EXPECT_EQ(f->framesWaited, 0);
}

TEST(WaitForRequestTest, EndingTheSequenceReleasesTheRequest) {
    test::TestHttpServer server;
    auto hungUp = std::make_shared<std::atomic<bool>>(false);
    server.Route("/silent", test::http::Silent(hungUp));
    test::TestEngine te;
    SceneObject* o = te->CreateObject("F");
    auto* f = o->AddComponent<Fetcher>();
    std::weak_ptr<WebRequest> request;
    f->requestOut = &request;
    f->url = server.Url("/silent");
    f->Fetch();
    te->Frame(1.0 / 60.0);
    // The suspended sequence still holds its local `r`, so the request is alive here.
    ASSERT_FALSE(request.expired());
    te->Destroy(o);  // ends the sequence: its local was the only owner
    te->Frame(1.0 / 60.0);
    EXPECT_TRUE(request.expired());
}

}  // namespace
}  // namespace hh
