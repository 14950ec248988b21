// The real executable, run as a player (or a script) would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TestEngine.h"

namespace hh {
namespace {

// The code stays -1 unless the process exited normally, so it cannot be mistaken for the 0, 1 or 2
// the tests expect.
struct Result {
    int code = -1;
    std::string out;
};

// Runs the game with `args`, feeding `input` on stdin; stderr is left alone.
Result RunGame(const std::string& args, const std::string& input = "") {
    test::TempDir dir;
    std::string in = (dir.Path() / "in.txt").string();
    std::string out = (dir.Path() / "out.txt").string();
    // The temporary stream closes at the end of this statement, which flushes the input before the
    // shell opens the file.
    std::ofstream(in) << input;
    // The shell splits args at spaces, so one string can hold several options. Stderr is
    // discarded, leaving only stdout for Lines to parse.
    std::string cmd = std::string(HH_BINARY) + " " + args + " < " + in + " > " + out + " 2>/dev/null";
    int status = std::system(cmd.c_str());
    Result r;
    // system() returns a wait status, not the exit code itself, so it must be unpacked before
    // comparing.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream f(out);
    std::stringstream ss;
    ss << f.rdbuf();
    r.out = ss.str();
    return r;
}

// Parsing throws on any line that is not JSON, so stray text printed to stdout fails the test.
// Empty output gives an empty vector.
std::vector<nlohmann::json> Lines(const std::string& out) {
    std::vector<nlohmann::json> v;
    std::stringstream ss(out);
    std::string line;
    while (std::getline(ss, line)) v.push_back(nlohmann::json::parse(line));
    return v;
}

TEST(ExecutableTest, HeadlessRunsTheGivenFramesAndExitsCleanly) {
    test::TempDir prefs;
    EXPECT_EQ(RunGame("--headless --frames 30 --prefs " + prefs.Path().string()).code, 0);
}

TEST(ExecutableTest, BadOptionsAreRefusedWithExitCode2) {
    // "--scene" comes last on the command line, so its value is absent.
    for (const char* args : {"--frames -3", "--dt 0", "--size 12", "--bogus", "--scene"}) {
        EXPECT_EQ(RunGame(std::string("--headless ") + args).code, 2) << args;
    }
}

// The option itself is well formed, so the code is 1 and not the 2 of a bad command line.
TEST(ExecutableTest, AnUnknownStartSceneFailsToStart) {
    test::TempDir prefs;
    EXPECT_EQ(RunGame("--headless --frames 1 --scene NoSuchScene --prefs " + prefs.Path().string()).code, 1);
}

TEST(ExecutableTest, PreferencesSurviveTwoRunsOfTheGame) {
    // Both runs must share this directory, which is separate from the one RunGame makes for each
    // run's input and output.
    test::TempDir prefs;
    std::string flags = "--headless --automation --prefs " + prefs.Path().string();
    auto first = RunGame(flags, R"({"op":"pref_set","key":"CompletedLevels","int":7}
{"op":"pref_set","key":"Sensitivity","float":4.9}
{"op":"step","frames":2}
{"op":"quit"}
)");
    ASSERT_EQ(first.code, 0);
    // There is no quit here: the end of the input also ends the game, with code 0.
    auto second = RunGame(flags, R"({"op":"pref_get","key":"CompletedLevels"}
{"op":"pref_get","key":"Sensitivity"}
)");
    ASSERT_EQ(second.code, 0);
    auto lines = Lines(second.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["int"], 7);
    // 4.9 has no exact binary form, so it is compared as a float.
    EXPECT_FLOAT_EQ(lines[1]["float"].get<float>(), 4.9f);
}

TEST(ExecutableTest, AutomationAnswersEveryLineAndSurvivesGarbage) {
    test::TempDir prefs;
    auto r = RunGame("--headless --automation --scene Sandbox --prefs " + prefs.Path().string(), R"({"op":"step","frames":5}
this is not json
{"op":"find","tag":"Player"}
{"op":"get","path":"Player","field":"position"}
{"op":"log"}
)");
    ASSERT_EQ(r.code, 0);
    auto lines = Lines(r.out);
    // The garbage line gets a reply of its own, so reply n still belongs to request n, counted
    // from zero.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["frame"], 5);
    EXPECT_EQ(lines[1]["ok"], false);
    EXPECT_EQ(lines[2]["paths"], nlohmann::json::parse(R"(["Player"])"));
    EXPECT_EQ(lines[3]["ok"], true);
    EXPECT_TRUE(lines[4]["lines"].is_array());
}

}  // namespace
}  // namespace hh

namespace hh {
namespace {

TEST(ExecutableTest, TheSandboxInterfaceWorksThroughAutomationAlone) {
    test::TempDir prefs;
    // The touch moves from y 560 to 480, and the axis comes out positive, so y grows downwards.
    // The step between down and move lets a frame see the press first. Hidden is activated before
    // its tap, so that being inactive cannot be why the tap fails.
    auto r = RunGame("--headless --automation --scene Sandbox --prefs " + prefs.Path().string(),
                     R"({"op":"step","frames":2}
{"op":"tap","path":"Canvas/PlayRadio"}
{"op":"get","path":"World/Radio","component":"AudioSource","field":"isPlaying"}
{"op":"slider","path":"Canvas/RadioVolume","value":0.3}
{"op":"get","path":"World/Radio","component":"AudioSource","field":"volume"}
{"op":"touch","id":1,"phase":"down","x":160,"y":560}
{"op":"step","frames":1}
{"op":"touch","id":1,"phase":"move","x":160,"y":480}
{"op":"step","frames":2}
{"op":"axis","name":"Vertical"}
{"op":"set","path":"Hidden","field":"active","value":true}
{"op":"tap","path":"Hidden"}
)");
    ASSERT_EQ(r.code, 0);
    auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[1]["ok"], true);
    EXPECT_EQ(lines[2]["value"], true);
    EXPECT_NEAR(lines[4]["value"].get<double>(), 0.3, 1e-6);
    EXPECT_GT(lines[9]["value"].get<double>(), 0.3);  // the joystick pushed up walks forward
    EXPECT_EQ(lines[11]["ok"], false);                // nothing to tap on a plain object
}

}  // namespace
}  // namespace hh
