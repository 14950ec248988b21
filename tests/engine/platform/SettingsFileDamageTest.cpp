// The settings file damaged on disk: cut short at every byte, emptied, replaced by junk or a
// folder. Each is refused with a message that names the file (and its line where it has lines);
// the game, which cannot run without its settings, says so and exits instead of starting half set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "engine/platform/Settings.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

namespace fs = std::filesystem;

using test::ReadText;
using test::WriteText;

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

TEST(SettingsFileDamageTest, TheShippedFileCutShortAtAnyByteIsRefusedWithItsLine) {
    test::TempDir dir;
    const fs::path file = dir.Path() / Settings::kFileName;
    const std::string full = ReadText(test::ContentDir() / Settings::kFileName);
    ASSERT_GT(full.size(), 200u);
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        const std::string text = full.substr(0, cut);
        WriteText(file, text);
        std::string error;
        const bool loaded = Settings::Load(file, {}, &error).has_value();
        if (Trimmed(text) == Trimmed(full)) {
            EXPECT_TRUE(loaded) << "cut at " << cut << ": only blank space is missing, " << error;
            continue;
        }
        ASSERT_FALSE(loaded) << "cut at " << cut << " was accepted";
        ASSERT_TRUE(error.starts_with(file.string() + ":")) << "cut at " << cut << ": " << error;
        const int line = std::atoi(error.c_str() + file.string().size() + 1);
        EXPECT_GE(line, 1) << "cut at " << cut << ": " << error;
        EXPECT_LE(line, 1 + std::count(text.begin(), text.end(), '\n')) << "cut at " << cut << ": " << error;
    }
}

TEST(SettingsFileDamageTest, EachKindOfDamageIsNamed) {
    test::TempDir dir;
    const fs::path file = dir.Path() / Settings::kFileName;
    const std::string shipped = ReadText(test::ContentDir() / Settings::kFileName);
    std::mt19937 random(11);
    std::string junk(2000, '\0');
    for (char& c : junk) c = static_cast<char>(random() % 256);
    std::string utf16 = "\xff\xfe";
    for (char c : shipped) utf16 += std::string{c, '\0'};

    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string expected;  // the start of the message
    };
    const std::string f = file.string();
    const Case cases[] = {
        {"missing", [] {}, f + ": cannot read the settings file"},
        {"a folder in its place", [&] { fs::create_directory(file); }, f + ": is a folder, not a settings file"},
        {"empty", [&] { WriteText(file, ""); }, f + ":1:"},
        {"random bytes", [&] { WriteText(file, junk); }, f + ":1:"},
        {"UTF-16 text", [&] { WriteText(file, utf16); }, f + ":1:"},
        {"a NUL byte inside",
         [&] {
             std::string text = shipped;
             text[text.find("\"videoGameId\"")] = '\0';
             WriteText(file, text);
         },
         f + ":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        c.damage();
        std::string error;
        EXPECT_FALSE(Settings::Load(file, {}, &error).has_value());
        EXPECT_TRUE(error.starts_with(c.expected)) << error;
        // The same file given as an override is refused the same way, over a good shipped file.
        const fs::path good = dir.Path() / "good.json";
        WriteText(good, shipped);
        SettingsOverrides overrides;
        overrides.file = file;
        std::string overrideError;
        EXPECT_FALSE(Settings::Load(good, overrides, &overrideError).has_value());
        EXPECT_TRUE(overrideError.starts_with(c.expected)) << overrideError;
    }
}

}  // namespace
}  // namespace hh
