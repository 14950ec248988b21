// Scene and prefab files damaged on disk, read through a copy of the shipped content folder with
// every type the game registers: cut short at every byte, emptied, replaced by junk or a folder.
// Each is refused with a message naming the file (and the line, where the file has any), and a
// game that asks for the damaged scene stays in the one it runs, frames going on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "game/GameTypes.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

namespace fs = std::filesystem;

using test::ReadText;
using test::WriteText;

int Lines(std::string_view text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The line number after "<file>:" at the start of `message`, 0 when there is none.
int LineAfter(const std::string& message, const std::string& file) {
    if (!message.starts_with(file + ":")) return 0;
    return std::atoi(message.c_str() + file.size() + 1);
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

class SceneFileDamageTest : public ::testing::Test {
protected:
    SceneFileDamageTest() : te(Options(content.Path())) {}

    static test::TestEngineOptions Options(const fs::path& dir) {
        fs::copy(test::ContentDir(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        test::TestEngineOptions o;
        o.contentDir = dir;
        o.installSystems = true;
        return o;
    }

    void SetUp() override {
        RegisterGameTypes(te->Types());
        te.LoadText("Holding", R"({"objects": [{"name": "Kept"}]})");
    }

    fs::path Scene(const std::string& name) const { return content.Path() / (name + ".json"); }

    // Asks for `name` as a behaviour would and runs frames: true when the game stayed in the holding
    // scene with its object, kept stepping, and logged `message` (once) as the reason.
    ::testing::AssertionResult StaysRunning(const std::string& name, const std::string& message) {
        Log::TakeLines();
        const long long before = te->GetTime().frameCount;
        te->LoadScene(name);
        te.Frames(3);
        const std::vector<std::string> log = Log::TakeLines();
        if (te->ActiveSceneName() != "Holding" || !te->FindByName("Kept"))
            return ::testing::AssertionFailure() << "the game left the running scene";
        if (te->GetTime().frameCount != before + 3) return ::testing::AssertionFailure() << "frames stopped";
        const auto shown = std::count(log.begin(), log.end(), "error: " + message);
        if (shown != 1) return ::testing::AssertionFailure() << "\"" << message << "\" logged " << shown << " times";
        return ::testing::AssertionSuccess();
    }

    test::TempDir content;
    test::TestEngine te;
};

TEST_F(SceneFileDamageTest, ASceneCutShortAtAnyByteIsRefusedWithItsLine) {
    const std::string file = Scene("Logo").string();
    const std::string full = ReadText(file);
    ASSERT_GT(full.size(), 1000u);
    testing::internal::CaptureStderr();
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        const std::string text = full.substr(0, cut);
        WriteText(file, text);
        std::string error;
        const bool built = te->Scenes().Build("Logo", &error).has_value();
        if (Trimmed(text) == Trimmed(full)) {
            EXPECT_TRUE(built) << "cut at " << cut << ": only blank space is missing, " << error;
            continue;
        }
        ASSERT_FALSE(built) << "cut at " << cut << " was accepted";
        const int line = LineAfter(error, file);
        EXPECT_GE(line, 1) << "cut at " << cut << ": " << error;
        EXPECT_LE(line, Lines(text)) << "cut at " << cut << ": " << error;
        // A few cuts go the whole way, through a load the game asks for while it runs.
        if (cut % 97 == 0) {
            EXPECT_TRUE(StaysRunning("Logo", error)) << "cut at " << cut;
        }
    }
    testing::internal::GetCapturedStderr();
    WriteText(file, full);
    std::string error;
    EXPECT_TRUE(te->Scenes().Build("Logo", &error).has_value()) << error;
}

TEST_F(SceneFileDamageTest, EachKindOfDamageIsNamedAndTheGameGoesOn) {
    const std::string logo = ReadText(Scene("Logo"));
    const std::string keyPrefab = ReadText(content.Path() / "prefabs" / "key.json");
    std::mt19937 random(7);
    std::string junk(3000, '\0');
    for (char& c : junk) c = static_cast<char>(random() % 256);

    struct Case {
        const char* what;
        std::string scene;  // the scene asked for
        std::function<void()> damage;
        std::string expected;  // part of the message
    };
    const fs::path dir = content.Path();
    const std::string d = dir.string();
    const Case cases[] = {
        {"missing file", "Logo", [&] { fs::remove(dir / "Logo.json"); }, d + "/Logo.json: cannot be read"},
        {"a folder in its place", "Logo",
         [&] {
             fs::remove(dir / "Logo.json");
             fs::create_directory(dir / "Logo.json");
         },
         d + "/Logo.json: is a folder, not a file"},
        {"empty file", "Logo", [&] { WriteText(dir / "Logo.json", ""); }, d + "/Logo.json:1:"},
        {"random bytes", "Logo", [&] { WriteText(dir / "Logo.json", junk); }, d + "/Logo.json:1:"},
        {"a NUL byte inside", "Logo",
         [&] {
             std::string text = logo;
             text[text.find("\"Logo\"")] = '\0';
             WriteText(dir / "Logo.json", text);
         },
         d + "/Logo.json:5:"},
        {"UTF-16 text", "Logo",
         [&] {
             std::string text = "\xff\xfe";
             for (char c : logo) text += std::string{c, '\0'};
             WriteText(dir / "Logo.json", text);
         },
         d + "/Logo.json:1:"},
        {"a list, not an object", "Logo", [&] { WriteText(dir / "Logo.json", "[]"); }, d + "/Logo.json:1:"},
        {"an unknown component", "Logo",
         [&] {
             std::string text = logo;
             text.replace(text.find("\"type\": \"Logo\""), 14, "\"type\": \"Lgo\"");
             WriteText(dir / "Logo.json", text);
         },
         d + "/Logo.json:5: object \"Logo\": unknown component \"Lgo\""},
        {"a prefab file cut short", "Keyed",
         [&] { WriteText(dir / "prefabs" / "key.json", keyPrefab.substr(0, keyPrefab.size() / 2)); },
         "scene Keyed:3: object \"Hall\": " + d + "/prefabs/key.json:"},
        {"a prefab file emptied", "Keyed", [&] { WriteText(dir / "prefabs" / "key.json", ""); },
         d + "/prefabs/key.json:1:"},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on the shipped files, and a fresh prefab cache.
        fs::remove_all(dir / "Logo.json");
        WriteText(dir / "Logo.json", logo);
        WriteText(dir / "prefabs" / "key.json", keyPrefab);
        c.damage();
        test::TestEngineOptions o;
        o.contentDir = dir;
        o.installSystems = true;
        test::TestEngine game(o);
        RegisterGameTypes(game->Types());
        game.LoadText("Holding", R"({"objects": [{"name": "Kept"}]})");
        game->Scenes().AddSceneText("Keyed", "{\"objects\": [\n{\"name\": \"Hall\", \"children\": [\n"
                                             "{\"prefab\": \"key\", \"position\": [1, 0, 1]}]}]}");
        std::string error;
        ASSERT_FALSE(game->Scenes().Build(c.scene, &error).has_value());
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        Log::TakeLines();
        game->LoadScene(c.scene);
        game.Frames(3);
        EXPECT_EQ(game->ActiveSceneName(), "Holding");
        EXPECT_NE(game->FindByName("Kept"), nullptr);
        const std::vector<std::string> log = Log::TakeLines();
        EXPECT_EQ(std::count(log.begin(), log.end(), "error: " + error), 1) << error;
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace hh
