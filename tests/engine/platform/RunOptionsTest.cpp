// The window's command-line options and a windowed run of the real executable
// (offscreen, so it needs no display).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Runner.h"
#include "engine/render/PixelImage.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

// An empty result means the options were refused. The reason goes to `err` if the caller gave one,
// and the help flag is dropped.
std::optional<RunOptions> Parse(std::vector<std::string> args, std::string* err = nullptr) {
    std::string e;
    bool help = false;
    auto o = ParseRunOptions(args, &e, &help);
    if (err) *err = e;
    return o;
}

TEST(RunOptionsTest, WindowOptionsAreRead) {
    // --screenshot-at takes two values, the frame and the file, so --debug-draw after them also
    // shows that both were consumed.
    auto o = Parse({"--size", "640x360", "--no-vsync", "--safe-area", "80,0,10,20", "--screenshot-at", "30",
                    "shot.png", "--debug-draw"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->width, 640);
    EXPECT_FALSE(o->vsync);
    EXPECT_EQ(o->safeInsets, (std::array<int, 4>{80, 0, 10, 20}));
    EXPECT_EQ(o->screenshotFrame, 30);
    EXPECT_EQ(o->screenshotFile, "shot.png");
    EXPECT_TRUE(o->debugDraw);
    auto d = Parse({});
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->vsync);
    // With no options, -1 stands for no screenshot; frame numbers given on the command line must
    // be above 0.
    EXPECT_EQ(d->screenshotFrame, -1);
    EXPECT_EQ(d->safeInsets, (std::array<int, 4>{}));
}

TEST(RunOptionsTest, BadWindowOptionsAreRefusedWithTheReason) {
    // Insets must be exactly four numbers, none negative. The last case joins two options that are
    // refused only because they are used together.
    const std::vector<std::vector<std::string>> bad = {
        {"--safe-area", "1,2,3"},          {"--safe-area", "1,2,3,-4"},
        {"--safe-area", "1,2,3,4,5"},      {"--safe-area"},
        {"--screenshot-at", "0", "x.png"}, {"--screenshot-at", "5"},
        {"--screenshot-at", "x", "y.png"}, {"--headless", "--screenshot-at", "5", "x.png"},
    };
    for (const auto& args : bad) {
        std::string err;
        EXPECT_FALSE(Parse(args, &err)) << args[0];
        // The message must name the option at fault. That is the first argument except in the
        // --headless case, where it is --screenshot-at. The test on args[0] is needed too, as the
        // frame 0 case also ends in "x.png".
        EXPECT_NE(err.find(args.back() == "x.png" && args[0] == "--headless" ? "--screenshot-at" : args[0]),
                  std::string::npos)
            << err;
    }
}

// A windowed run needs a GL context; SDL's offscreen driver gives one with no display.
int RunWindowed(const std::string& args, const std::string& input, std::string* out) {
    test::TempDir dir;
    std::string in = (dir.Path() / "in.txt").string(), outFile = (dir.Path() / "out.txt").string();
    // The temporary stream closes here, so the whole input is on disk before the game reads it.
    std::ofstream(in) << input;
    // A shell splits this line, so `args` and the paths must hold no spaces or shell characters.
    // Error output is dropped to keep `out` to what the game writes on standard output.
    std::string cmd =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" + dir.Path().string() + " " +
        HH_BINARY + " " + args + " < " + in + " > " + outFile + " 2>/dev/null";
    int status = std::system(cmd.c_str());
    std::ifstream f(outFile);
    std::stringstream ss;
    ss << f.rdbuf();
    if (out) *out = ss.str();
    // std::system gives a wait status, not an exit code. A run ended by a signal has no exit code
    // and becomes -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunOptionsTest, AWindowedRunWritesTheScreenshotItWasAskedFor) {
    test::TempDir prefs;
    std::filesystem::path shot = prefs.Path() / "frame.png";
    // Four frames are run, so the third is drawn before the run ends.
    int code = RunWindowed("--frames 4 --no-vsync --size 320x240 --screenshot-at 3 " + shot.string() +
                               " --prefs " + prefs.Path().string(),
                           "", nullptr);
    // Skips only when the run failed and left no picture. A failure after the picture was written
    // still fails the exit code check, and a clean exit without one fails at ReadFile.
    if (code != 0 && !std::filesystem::exists(shot))
        GTEST_SKIP() << "no windowed run possible here (exit " << code << ")";
    EXPECT_EQ(code, 0);
    PixelImage img;
    std::string err;
    ASSERT_TRUE(PixelImage::ReadFile(shot, img, &err)) << err;
    EXPECT_EQ(img.width, 320);
    EXPECT_EQ(img.height, 240);
}

TEST(RunOptionsTest, AutomationDrivesAWindowedGameAndTakesScreenshots) {
    test::TempDir prefs;
    std::filesystem::path shot = prefs.Path() / "auto.png";
    std::string out;
    int code = RunWindowed("--automation --no-vsync --size 320x240 --prefs " + prefs.Path().string(),
                           R"({"op":"step","frames":3}
{"op":"screenshot","file":")" + shot.string() +
                               R"("}
{"op":"render_stats"}
)",
                           &out);
    // Once any reply has come out, a window was possible, so a bad run is then a failure and not a
    // skip.
    if (code != 0 && out.empty()) GTEST_SKIP() << "no windowed run possible here (exit " << code << ")";
    std::stringstream ss(out);
    std::string line;
    std::vector<nlohmann::json> replies;
    while (std::getline(ss, line)) replies.push_back(nlohmann::json::parse(line));
    // One reply line for each request, in the order they were sent.
    ASSERT_EQ(replies.size(), 3u) << out;
    // The game starts at frame 0, so a step of 3 ends at frame 3.
    EXPECT_EQ(replies[0]["frame"], 3);
    EXPECT_EQ(replies[1]["ok"], true) << replies[1].dump();
    EXPECT_EQ(replies[1]["width"], 320);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(replies[2]["ok"], true);
    EXPECT_FALSE(replies[2]["graphics"].get<std::string>().empty());
}

}  // namespace
}  // namespace hh
