// Request lines holding bytes that are not UTF-8: the reply is still one line of valid JSON that
// says what went wrong, and the game goes on. (Found by tools/fuzz.sh: a request that was not
// JSON because of such a byte made the reply itself throw, which ends the game.)
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/AutomationOps.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

TEST(AutomationBadBytesTest, EveryReplyIsOneLineOfValidJson) {
    test::TestEngine te;
    te.LoadText("room", R"({"objects": [{"name": "Room"}]})");
    AutomationOps ops;
    RegisterCoreAutomation(ops, 1.0 / 60.0);
    struct Case {
        const char* what;
        std::string line;
        bool ok;
        const char* error;  // part of the error, when not ok
    };
    const Case cases[] = {
        {"a stray byte in a string", "{\"op\": \"set\", \"path\": \"Room\", \"field\": \"tag\", \"value\": \"Lo\x96\x94\"}",
         false, "not JSON"},
        {"a stray byte outside strings", "{\"op\": \x96}", false, "not JSON"},
        {"a cut-off sequence at the end", "{\"op\": \"log\"\xc3", false, "not JSON"},
        {"an overlong slash", "{\"op\": \"\xc0\xaf\"}", false, "not JSON"},
        {"a good request after them", R"({"op": "step", "frames": 2})", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reply;
        ASSERT_NO_THROW(reply = ops.HandleLine(*te, c.line));
        EXPECT_EQ(reply.find('\n'), std::string::npos) << reply;
        const Json parsed = Json::parse(reply, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << reply;
        EXPECT_EQ(parsed.value("ok", !c.ok), c.ok) << reply;
        if (!c.ok) {
            EXPECT_NE(parsed.value("error", std::string()).find(c.error), std::string::npos) << reply;
        }
    }
    EXPECT_EQ(te->GetTime().frameCount, 2);
}

}  // namespace
}  // namespace hh
