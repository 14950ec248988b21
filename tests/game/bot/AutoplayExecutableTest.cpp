// The game's executable run with the bot's flags, as the level tests run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TestEngine.h"

namespace hh {
namespace {

// Runs the built game through the shell with the bot's flags and judges it from outside, by its
// exit status and by what it prints on standard output. The tests expect status 0 with a single
// JSON line for a win, 1 with a JSON line for a run out of time, and 2 with no output for refused
// flags.
struct RunResult {
    int code = -1;
    std::string out;
};

RunResult Autoplay(const std::string& args) {
    test::TempDir dir;
    const std::string out = (dir.Path() / "out.txt").string();
    // Standard error is dropped, so the captured text holds standard output alone and can be
    // parsed as JSON.
    const std::string cmd = std::string(HH_BINARY) + " --quiet --prefs " + (dir.Path() / "prefs").string() +
                            " " + args + " < /dev/null > " + out + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    RunResult r;
    // A shell ended by a signal gives -1, which matches no status expected below.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream f(out);
    std::stringstream ss;
    ss << f.rdbuf();
    r.out = ss.str();
    return r;
}

TEST(AutoplayExecutableTest, WinsTheTestHouseAndSaysSoOnOneLine) {
    const RunResult r = Autoplay("--headless --autoplay --scene TestHouse --seed 1");
    EXPECT_EQ(r.code, 0) << r.out;
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    const nlohmann::json line = nlohmann::json::parse(r.out);
    EXPECT_EQ(line["level"], 2);
    EXPECT_EQ(line["won"], true);
    EXPECT_EQ(line["caught"], 0);
    EXPECT_EQ(line["attempts"], 1);
    EXPECT_GT(line["seconds"].get<double>(), 0.0);
}

TEST(AutoplayExecutableTest, ARunOutOfTimeEndsWithExitStatusOne) {
    const RunResult r = Autoplay("--headless --autoplay --scene TestHouse --seed 1 --autoplay-limit 2");
    EXPECT_EQ(r.code, 1);
    const nlohmann::json line = nlohmann::json::parse(r.out);
    EXPECT_EQ(line["won"], false);
    // With a limit of 2, anything from 1.95 to 2.05 passes.
    EXPECT_NEAR(line["seconds"].get<double>(), 2.0, 0.05);
}

TEST(AutoplayExecutableTest, RefusesToPlayInAWindowOrUnderAutomation) {
    // In order: no --headless, --automation added, both play modes at once, and a limit without
    // --autoplay.
    for (const char* args :
         {"--autoplay --scene TestHouse", "--headless --automation --autoplay --scene TestHouse",
          "--headless --autoplay --autoplay-idle", "--headless --autoplay-limit 5"}) {
        const RunResult r = Autoplay(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_TRUE(r.out.empty()) << args;
    }
}

}  // namespace
}  // namespace hh
