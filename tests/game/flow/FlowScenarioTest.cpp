// The game's flow played through the automation protocol on the real
// executable, as a player would go: the logo, the main menu, a level chosen,
// the loading bar, the level, pausing for the options, leaving for the menu,
// another language, and continuing to the next level. The content folder is
// the game's own scenes with the test level in place of levels "1" and "2".
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TestEngine.h"

namespace hh::test {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

/// The game running headless under automation: one request line in, one reply line out.
class GameSession {
public:
    GameSession(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            std::FILE* devnull = std::fopen("/dev/null", "w");
            if (devnull) dup2(fileno(devnull), 2);
            close(in[1]);
            close(out[0]);
            std::vector<char*> argv;
            std::string program = HH_BINARY;
            argv.push_back(program.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~GameSession() {
        if (to_) std::fclose(to_);
        if (from_) std::fclose(from_);
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Running() const { return to_ && from_ && pid_ > 0; }

    Json Ask(const Json& request) {
        std::string line = request.dump() + "\n";
        std::fputs(line.c_str(), to_);
        std::fflush(to_);
        char* reply = nullptr;
        size_t size = 0;
        ssize_t n = getline(&reply, &size, from_);
        Json j = n > 0 ? Json::parse(std::string(reply, static_cast<size_t>(n)), nullptr, false) : Json();
        std::free(reply);
        if (j.is_discarded() || !j.is_object()) return Json{{"ok", false}, {"error", "no reply"}};
        return j;
    }
    /// Ends input and waits for the game; its exit code.
    int Finish() {
        std::fclose(to_);
        to_ = nullptr;
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    bool waited_ = false;
    std::FILE* to_ = nullptr;
    std::FILE* from_ = nullptr;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

/// The game's content with the test level as levels 1 and 2 in the scene list.
void MakeContent(const fs::path& dir) {
    const fs::path shipped = ContentDir();
    fs::copy(shipped, dir, fs::copy_options::recursive);
    const fs::path level = fs::path(HH_SOURCE_DIR) / "tests/game/flow/data/Level.json";
    fs::copy_file(level, dir / "1.json", fs::copy_options::overwrite_existing);
    fs::copy_file(level, dir / "2.json", fs::copy_options::overwrite_existing);
    Json project = Json::parse(ReadFile(shipped / "project.json"), nullptr, true, true);
    project["scenes"] = Json::array({"Logo", "MainMenu", "Loading", "1", "2"});
    std::ofstream(dir / "project.json") << project.dump(2);
}

// Played twice: with the ad stand-ins filling every ad, and never filling.
class FlowScenarioTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        MakeContent(content.Path() / "scenes");
        // A switch page that refuses at once (no network needed).
        game = std::make_unique<GameSession>(
            std::vector<std::string>{"--headless", "--automation", "--seed", "7", "--prefs",
                                     prefs.Path().string(), "--content", (content.Path() / "scenes").string(),
                                     "--switch-url", "http://127.0.0.1:9/switch.txt", "--ads-fill", GetParam()});
        ASSERT_TRUE(game->Running());
    }

    Json Ok(const Json& request) {
        Json r = game->Ask(request);
        EXPECT_TRUE(r.value("ok", false)) << request.dump() << " -> " << r.dump();
        return r;
    }
    std::string Step(int frames) { return Ok({{"op", "step"}, {"frames", frames}}).value("scene", ""); }
    Json Get(const std::string& path, const std::string& component, const std::string& field) {
        return Ok({{"op", "get"}, {"path", path}, {"component", component}, {"field", field}})["value"];
    }
    bool Shown(const std::string& path) {
        Json r = game->Ask({{"op", "get"}, {"path", path}, {"field", "activeInHierarchy"}});
        return r.value("ok", false) && r["value"].get<bool>();
    }
    void Tap(const std::string& path) { Ok({{"op", "tap"}, {"path", path}}); }
    double TimeScale() { return Ok({{"op", "time_scale"}})["value"].get<double>(); }
    Json Pref(const std::string& key) { return Ok({{"op", "pref_get"}, {"key", key}}); }
    /// A full-screen test ad covers the game until its close button is tapped.
    void CloseAdIfShown() {
        if (!Shown("TestAdOverlay/Page")) return;
        for (int i = 0; i < 100 && !Shown("TestAdOverlay/Close"); ++i) Step(10);
        Tap("TestAdOverlay/Close");
        ++adsClosed;
        Step(1);
        EXPECT_FALSE(Shown("TestAdOverlay/Page"));
    }
    /// Plays the loading scene to its end; the bar only ever grows.
    std::string PassLoading(int* steps) {
        float last = 0.0f;
        *steps = 0;
        std::string scene = "Loading";
        for (int i = 0; i < 400 && scene == "Loading"; ++i) {
            Json fill = game->Ask({{"op", "get"},
                                   {"path", "Canvas/Screen/Bar/Fill"},
                                   {"component", "Image"},
                                   {"field", "fillAmount"}});
            if (fill.value("ok", false)) {
                float f = fill["value"].get<float>();
                EXPECT_GE(f, last);
                if (f > last) ++*steps;
                last = f;
            }
            scene = Step(5);
        }
        return scene;
    }

    int adsClosed = 0;
    TempDir prefs;
    TempDir content;
    std::unique_ptr<GameSession> game;
};

TEST_P(FlowScenarioTest, FromTheLogoThroughAMenuALevelAndBack) {
    // The logo until the app's 180th frame.
    EXPECT_EQ(Step(1), "Logo");
    EXPECT_EQ(Step(178), "Logo");
    EXPECT_EQ(Step(1), "MainMenu");
    EXPECT_EQ(Pref("1stTimeInGame")["int"], 1);
    EXPECT_TRUE(Shown("Canvas/GeneralMenu"));
    EXPECT_TRUE(Shown("Ads")) << "the advertising controller came along";

    // Play: the level choice, level 1 open and level 2 not yet.
    Tap("Canvas/GeneralMenu/Play");
    EXPECT_TRUE(Shown("Canvas/LevelChoice"));
    EXPECT_FALSE(Get("Canvas/LevelChoice/Level2", "Button", "interactable").get<bool>());
    Json refused = game->Ask({{"op", "tap"}, {"path", "Canvas/LevelChoice/Level2"}});
    EXPECT_FALSE(refused.value("ok", true));
    Tap("Canvas/LevelChoice/Level1");
    EXPECT_EQ(Step(1), "Loading");

    int steps = 0;
    EXPECT_EQ(PassLoading(&steps), "1");
    EXPECT_GE(steps, 4) << "the bar filled in steps";
    CloseAdIfShown();  // the loading scene's interstitial
    EXPECT_EQ(Get("Player", "FirstPersonController", "levelNumber"), 1);

    // Pause for the options: the game stops; a new sensitivity is kept on closing.
    Step(30);
    Tap("Canvas/OptionsButton");
    EXPECT_TRUE(Shown("Canvas/OptionsWindow"));
    EXPECT_EQ(TimeScale(), 0.0);
    Json moved = Ok({{"op", "slider"}, {"path", "Canvas/OptionsWindow/Sensitivity"}, {"value", 12.5}});
    EXPECT_EQ(moved["value"], 12.5);
    Tap("Canvas/OptionsWindow/Close");
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_FLOAT_EQ(Pref("Sensitivity")["float"].get<float>(), 12.5f);
    Step(1);
    CloseAdIfShown();

    // Leave for the menu from the options window.
    Tap("Canvas/OptionsButton");
    Tap("Canvas/OptionsWindow/Exit");
    EXPECT_EQ(TimeScale(), 1.0);
    EXPECT_EQ(Step(1), "MainMenu");
    CloseAdIfShown();

    // Another language: the menu's labels follow within 3 seconds.
    Tap("Canvas/GeneralMenu/Options");
    Tap("Canvas/OptionsWindow/Language1");
    EXPECT_EQ(Pref("Language")["int"], 1);
    Step(190);
    EXPECT_EQ(Get("Canvas/OptionsWindow/Close/Label", "Text", "text"), "Закрыть");
    Tap("Canvas/OptionsWindow/Close");
    Step(1);
    CloseAdIfShown();
    EXPECT_EQ(Get("Canvas/GeneralMenu/Play/Label", "Text", "text"), "Играть");

    // Level 1 again, won this time: continue goes through loading to level 2.
    Tap("Canvas/GeneralMenu/Play");
    Tap("Canvas/LevelChoice/Level1");
    EXPECT_EQ(Step(1), "Loading");
    Step(1);  // the labels refresh in the scene's first frame, before it is drawn
    EXPECT_EQ(Get("Canvas/Screen/LoadingLabel", "Text", "text"), "Загрузка...");
    EXPECT_EQ(PassLoading(&steps), "1");
    CloseAdIfShown();
    Ok({{"op", "set"}, {"path", "Canvas/LevelCompletePanel"}, {"field", "active"}, {"value", true}});
    Tap("Canvas/LevelCompletePanel/Continue");
    EXPECT_EQ(Step(1), "Loading");
    EXPECT_EQ(PassLoading(&steps), "2");
    EXPECT_EQ(Get("Player", "FirstPersonController", "levelNumber"), 2);

    if (std::string(GetParam()) == "fill")
        EXPECT_GE(adsClosed, 3) << "the test ads were shown at the flow's points and closed";
    else
        EXPECT_EQ(adsClosed, 0) << "no ad ever filled, and the flow went on without one";

    Ok({{"op", "quit"}});
    EXPECT_EQ(game->Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(AdFill, FlowScenarioTest, ::testing::Values("fill", "nofill"));

}  // namespace
}  // namespace hh::test
