/*
 * Checks how a page address held in the settings travels from OpenUrl to an external program. A
 * test puts a SettingsSystem into a TestEngine, built from the settings, a flag that lets programs
 * run and the path of the opener; OpenUrl then picks the address by its settings key. A script
 * that records its arguments takes the place of the real opener, so a test can read back what was
 * passed, or see from the missing record that nothing ran. The opener is a child process, so the
 * tests call WaitAll before they read the record. Refusals and headless runs are judged by the
 * last line in the log.
 */
#include "engine/platform/OpenUrl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/SettingsSystem.h"
#include "engine/platform/UrlOpener.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

// Shell metacharacters that a shell would act on: a command separator, a substitution,
// a pipe, quotes and a glob. Each must reach the opener untouched, as one argument.
const std::string kHostileUrl = "https://store.example/a;touch%20x&b=$(id)|c'd`e`*?q=1#frag";

// A fake opener: a script that writes its argument count and arguments, one a line.
class RecordingOpener {
public:
    // The stream is a temporary, so the script is closed before chmod and long before it is run;
    // Linux refuses to execute a file that is still open for writing. The new file has no execute
    // bit, hence the 0700.
    RecordingOpener() {
        script = dir.Path() / "opener.sh";
        record = dir.Path() / "argv.txt";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                              << record.string() << "'\n";
        ::chmod(script.c_str(), 0700);
    }
    // Gives "" when the script has not run, since a stream that could not open its file adds
    // nothing.
    std::string Recorded() const {
        std::stringstream s;
        s << std::ifstream(record).rdbuf();
        return s.str();
    }

    test::TempDir dir;
    // The script's redirection creates `record`, so its existence alone tells that the opener was
    // started.
    std::filesystem::path script, record;
};

// Fills the fields directly, without Merge or Load, so a test can hold an address that loading
// would refuse, such as plain http. The two addresses differ, so a mix-up of keys shows in the
// record.
Settings StoreSettings(std::string store) {
    Settings s;
    s.storePageUrl = std::move(store);
    s.otherGamesUrl = "https://store.example/developer";
    return s;
}

TEST(OpenUrlTest, TheAddressReachesTheOpenerAsOneArgumentWithoutAShell) {
    // An empty result means the address is acceptable: hostile to a shell, yet valid as a web
    // address.
    ASSERT_EQ(WebRequest::CheckUrl(kHostileUrl), "");
    RecordingOpener opener;
    test::TestEngine te;
    // `true` lets the opener run; HeadlessOnlyLogs passes false in the same place.
    auto* settings = te->AddSystem(
        std::make_unique<SettingsSystem>(StoreSettings(kHostileUrl), true, opener.script.string()));
    ASSERT_TRUE(OpenUrl(*te, "storePageUrl"));
    // OpenUrl returns while the script may still be running; without the wait the record could be
    // absent or half written.
    settings->Opener().WaitAll();
    // One argument, byte for byte: a shell would have split it at ';', '&' and '|' and run
    // the substitutions.
    EXPECT_EQ(opener.Recorded(), "1\n" + kHostileUrl + "\n");
}

TEST(OpenUrlTest, EachPageByItsSetting) {
    RecordingOpener opener;
    test::TestEngine te;
    auto* settings = te->AddSystem(std::make_unique<SettingsSystem>(
        StoreSettings("https://store.example/hollow-house"), true, opener.script.string()));
    ASSERT_TRUE(OpenUrl(*te, "otherGamesUrl"));
    settings->Opener().WaitAll();
    EXPECT_EQ(opener.Recorded(), "1\nhttps://store.example/developer\n");
}

TEST(OpenUrlTest, HeadlessOnlyLogs) {
    RecordingOpener opener;
    test::TestEngine te;
    auto* settings = te->AddSystem(std::make_unique<SettingsSystem>(
        StoreSettings("https://store.example/hollow-house"), false, opener.script.string()));
    // Empties the log, so the lines taken after the call come from OpenUrl and not from the
    // engine's setup.
    Log::TakeLines();
    EXPECT_TRUE(OpenUrl(*te, "storePageUrl"));
    // No child was started, so the record can be checked at once, without WaitAll.
    EXPECT_EQ(settings->Opener().Running(), 0u);
    EXPECT_FALSE(std::filesystem::exists(opener.record));
    const auto lines = Log::TakeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("https://store.example/hollow-house"), std::string::npos);
}

TEST(OpenUrlTest, RefusalsAreLoggedAndNothingRuns) {
    RecordingOpener opener;
    struct Case {
        const char* name;
        std::string store;
        const char* key;
        bool withSettings;
        const char* logged;
    };
    // switchPageTotalTimeout is a real key, but it holds a number, so it is refused with the same
    // message as an unknown one.
    const Case cases[] = {
        {"no settings", "https://store.example/", "storePageUrl", false, "no settings"},
        {"unknown key", "https://store.example/", "ratePageUrl", true, "no such setting"},
        {"not a text setting", "https://store.example/", "switchPageTotalTimeout", true, "no such setting"},
        {"plain http", "http://store.example/", "storePageUrl", true, "https"},
        {"a file", "file:///etc/passwd", "storePageUrl", true, "cannot open"},
        {"an option", "--help", "storePageUrl", true, "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps settings from an earlier one out of "no settings". The
        // opener is shared.
        test::TestEngine te;
        if (c.withSettings)
            te->AddSystem(
                std::make_unique<SettingsSystem>(StoreSettings(c.store), true, opener.script.string()));
        Log::TakeLines();
        EXPECT_FALSE(OpenUrl(*te, c.key));
        const auto lines = Log::TakeLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(c.logged), std::string::npos) << lines.back();
        // If a refused address did start the script, this lets it finish, so the check below
        // cannot pass merely by being early. With no settings system, Of gives null.
        if (auto* s = SettingsSystem::Of(*te)) s->Opener().WaitAll();
        EXPECT_FALSE(std::filesystem::exists(opener.record));
    }
}

TEST(OpenUrlTest, AMissingOpenerIsAFailureNotACrash) {
    test::TestEngine te;
    te->AddSystem(std::make_unique<SettingsSystem>(StoreSettings("https://store.example/"), true,
                                                   "/no/such/opener-program"));
    Log::TakeLines();
    // The failed start is known before OpenUrl returns, so the caller gets false and the log names
    // the program.
    EXPECT_FALSE(OpenUrl(*te, "storePageUrl"));
    const auto lines = Log::TakeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("/no/such/opener-program"), std::string::npos);
}

TEST(UrlOpenerTest, ChildrenAreReapedByTheFrame) {
    RecordingOpener opener;
    test::TestEngine te;
    auto* settings = te->AddSystem(std::make_unique<SettingsSystem>(StoreSettings("https://store.example/"),
                                                                    true, opener.script.string()));
    ASSERT_TRUE(OpenUrl(*te, "storePageUrl"));
    // The count must be 1 even if the script has already ended, because a child counts until it is
    // reaped.
    EXPECT_EQ(settings->Opener().Running(), 1u);
    // WaitAll would hide what is tested here, so frames do the reaping. The limit of 5000 turns,
    // each sleeping at least 1 ms, makes a child that is never reaped fail the test instead of
    // hanging it.
    for (int i = 0; i < 5000 && settings->Opener().Running() > 0; ++i) {
        te->Frame(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(settings->Opener().Running(), 0u);
}

TEST(UrlOpenerTest, TheProgramComesFromTheEnvironment) {
    const char* was = std::getenv(UrlOpener::kProgramEnv);
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = was ? was : "";
    ::setenv(UrlOpener::kProgramEnv, "/opt/opener", 1);
    EXPECT_EQ(UrlOpener::ProgramFromEnvironment(), "/opt/opener");
    ::unsetenv(UrlOpener::kProgramEnv);
    EXPECT_EQ(UrlOpener::ProgramFromEnvironment(), "xdg-open");
    // Only a variable that was set needs restoring; otherwise the unsetenv above has already left
    // it as it was.
    if (was) ::setenv(UrlOpener::kProgramEnv, saved.c_str(), 1);
}

}  // namespace
}  // namespace hh
