/*
 * Checks how the settings are read from JSON, checked, overridden and refused. The tests enter at
 * three levels: Merge on text in memory, where the file name serves the messages; Load on files,
 * with overrides laid on top; and the real executable, started as a child process. SettingsText
 * writes a complete file with known line numbers, so a test can change one key and know which line
 * the message must name. A refusal is a false or empty result together with a message, and the
 * tests look in that message for the file, the line, the key or the reason.
 */
#include "engine/platform/Settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestEngine.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// the same environment.
extern char** environ;

namespace hh {
namespace {

// A complete settings file, one key a line (line 1 is the brace), with `changes` applied:
// a value of "" removes the key; other values are written as given (JSON text).
std::string SettingsText(const std::map<std::string, std::string>& changes = {}) {
    const std::vector<std::pair<std::string, std::string>> base = {
        {"switchPageUrl", R"("https://hollowhouse.example/switch.txt")"},
        {"storePageUrl", R"("https://store.example/hollow-house")"},
        {"otherGamesUrl", R"("https://store.example/developer")"},
        {"mobileAdsAppId", R"("ca-app-pub-1234567890123456~1234567890")"},
        {"videoGameId", R"("1234567")"},
        {"bannerUnitId", R"("ca-app-pub-1234567890123456/1111111111")"},
        {"interstitialUnitId", R"("ca-app-pub-1234567890123456/2222222222")"},
    };
    std::vector<std::pair<std::string, std::string>> entries;
    // A changed key keeps its place, so its line number stays the same; a removed one moves the
    // later keys up by a line.
    for (const auto& [k, v] : base) {
        auto it = changes.find(k);
        if (it == changes.end())
            entries.emplace_back(k, v);
        else if (!it->second.empty())
            entries.emplace_back(k, it->second);
    }
    // Keys that the base lacks go at the end, in the map's alphabetical order.
    for (const auto& [k, v] : changes)
        if (std::none_of(base.begin(), base.end(), [&](const auto& b) { return b.first == k; }))
            entries.emplace_back(k, v);
    std::string text = "{\n";
    // JSON allows no comma after the last entry, so that one gets only the line break.
    for (size_t i = 0; i < entries.size(); ++i)
        text +=
            "  \"" + entries[i].first + "\": " + entries[i].second + (i + 1 < entries.size() ? ",\n" : "\n");
    return text + "}\n";
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// file is complete for whoever reads it next.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

TEST(SettingsTest, TheShippedFileIsGood) {
    std::string err;
    auto s = Settings::Load(test::ContentDir() / Settings::kFileName, {}, &err);
    ASSERT_TRUE(s) << err;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(s->switchPageUrl.rfind("https://", 0), 0u);
    EXPECT_EQ(s->videoGameId.size(), 7u);
    // This setting and the two timeouts may be left out of a file: SettingsText has none of them,
    // and its text still loads.
    EXPECT_EQ(s->adsFill, AdsFill::Fill);
    EXPECT_EQ(s->switchPageConnectTimeout, 10.0);
    EXPECT_EQ(s->switchPageTotalTimeout, 30.0);
}

TEST(SettingsTest, ReadsEveryKey) {
    Settings s;
    std::string err;
    // The optional keys are added here so that every kind of value is read. The `true` makes a
    // missing required key an error, as the "missing" case below shows.
    ASSERT_TRUE(s.Merge(SettingsText({{"switchPageTotalTimeout", "2.5"},
                                      {"switchPageConnectTimeout", "1"},
                                      {"adsFill", R"("nofill")"}}),
                        "settings.json", true, &err))
        << err;
    EXPECT_EQ(s.switchPageUrl, "https://hollowhouse.example/switch.txt");
    EXPECT_EQ(s.storePageUrl, "https://store.example/hollow-house");
    EXPECT_EQ(s.otherGamesUrl, "https://store.example/developer");
    EXPECT_EQ(s.mobileAdsAppId, "ca-app-pub-1234567890123456~1234567890");
    EXPECT_EQ(s.videoGameId, "1234567");
    EXPECT_EQ(s.bannerUnitId, "ca-app-pub-1234567890123456/1111111111");
    EXPECT_EQ(s.interstitialUnitId, "ca-app-pub-1234567890123456/2222222222");
    EXPECT_EQ(s.adsFill, AdsFill::NoFill);
    // The file holds seconds, fractions allowed, and the request takes milliseconds: 2.5 becomes
    // 2500.
    const WebRequestOptions o = s.SwitchPageOptions();
    EXPECT_EQ(o.totalTimeout, std::chrono::milliseconds(2500));
    EXPECT_EQ(o.connectTimeout, std::chrono::milliseconds(1000));
    EXPECT_TRUE(s.Check(&err)) << err;
}

TEST(SettingsTest, BadValuesAreRefusedNamingFileLineAndKey) {
    struct Case {
        std::string key;
        std::string value;  // JSON text; "" removes the key
        int line;           // 0: the whole file's (missing keys name the object's line)
        std::string why;
    };
    // The game id is tried with six and eight digits, on both sides of the seven it needs, and as
    // a bare number, which is refused for its type. switchPageURL differs from a real key only in
    // case, so keys match exactly. The javascript value needs the R"x( form, because its own )"
    // would end a plain raw string.
    const Case cases[] = {
        {"switchPageUrl", R"("http://hollowhouse.example/switch.txt")", 2, "only https"},
        {"switchPageUrl", R"("ftp://hollowhouse.example/switch.txt")", 2, "refused"},
        {"switchPageUrl", R"("")", 2, "needs an address"},
        {"storePageUrl", R"x("javascript:alert(1)")x", 3, "refused"},
        {"otherGamesUrl", R"("https://")", 4, "refused"},
        {"mobileAdsAppId", R"("ca-app-pub-123/456")", 5, "app id"},
        {"mobileAdsAppId", R"("pub-123~456")", 5, "app id"},
        {"videoGameId", R"("123456")", 6, "7 decimal digits"},
        {"videoGameId", R"("12345678")", 6, "7 decimal digits"},
        {"videoGameId", R"("123456a")", 6, "7 decimal digits"},
        {"videoGameId", "1234567", 6, "needs text"},
        {"bannerUnitId", R"("ca-app-pub-123~456")", 7, "ad unit id"},
        {"interstitialUnitId", R"("ca-app-pub-123/")", 8, "ad unit id"},
        {"interstitialUnitId", "", 1, "missing"},
        {"switchPageTotalTimeout", "0", 9, "seconds"},
        {"switchPageConnectTimeout", "301", 9, "seconds"},
        {"switchPageTotalTimeout", R"("10")", 9, "number of seconds"},
        {"switchPageCaFile", R"("/no/such/file.pem")", 9, "no such file"},
        {"adsFill", R"("sometimes")", 9, "fill"},
        {"switchPageURL", R"("https://a.example/")", 9, "unknown setting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " = " + c.value);
        Settings s;
        const Settings before = s;
        std::string err;
        EXPECT_FALSE(s.Merge(SettingsText({{c.key, c.value}}), "scenes/settings.json", true, &err));
        EXPECT_NE(err.find("scenes/settings.json:" + std::to_string(c.line) + ":"), std::string::npos) << err;
        EXPECT_NE(err.find(c.key), std::string::npos) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_EQ(s.switchPageUrl, before.switchPageUrl);  // nothing changes on failure
    }
}

TEST(SettingsTest, MalformedJsonNamesTheLine) {
    Settings s;
    std::string err;
    EXPECT_FALSE(s.Merge("{\n  \"switchPageUrl\": \"https://a.example/\"\n  \"storePageUrl\": 1\n}\n",
                         "settings.json", true, &err));
    EXPECT_NE(err.find("settings.json:3"), std::string::npos) << err;
    // Valid JSON, yet refused, as the outermost value must be an object with keys.
    EXPECT_FALSE(s.Merge("[1, 2]", "settings.json", true, &err));
    EXPECT_NE(err.find("object"), std::string::npos) << err;
}

TEST(SettingsTest, LoopbackAddressesMayBePlainHttp) {
    for (const char* url : {"http://127.0.0.1:8080/switch", "http://localhost/switch",
                            "http://[::1]:9/switch", "https://127.0.0.1/switch"}) {
        SCOPED_TRACE(url);
        // CheckValue returns the reason for a refusal, so an empty string means the value is
        // accepted.
        EXPECT_EQ(Settings::CheckValue("switchPageUrl", url), "");
    }
    // A private network address is still another machine, so the plain http exception does not
    // cover it.
    EXPECT_NE(Settings::CheckValue("switchPageUrl", "http://10.0.0.1/switch"), "");
}

TEST(SettingsTest, OverrideFileAndFlagsReplaceShippedValues) {
    test::TempDir dir;
    Write(dir.Path() / "settings.json", SettingsText());
    // An override file may name just the keys it changes; the rest keep their shipped values, as
    // otherGamesUrl does below.
    Write(dir.Path() / "local.json", R"({"storePageUrl": "https://127.0.0.1:9/store", "adsFill": "fail"})");
    // Loading asks only that this file exists, so its content need not be a certificate.
    Write(dir.Path() / "ca.pem", "not checked until used");
    SettingsOverrides o;
    o.file = dir.Path() / "local.json";
    // Plain http passes here because the address is loopback; BadOverridesAreRefused gives the
    // same flag another host and is refused.
    o.switchUrl = "http://127.0.0.1:8080/switch";
    o.caFile = (dir.Path() / "ca.pem").string();
    std::string err;
    auto s = Settings::Load(dir.Path() / "settings.json", o, &err);
    ASSERT_TRUE(s) << err;
    EXPECT_EQ(s->storePageUrl, "https://127.0.0.1:9/store");
    EXPECT_EQ(s->otherGamesUrl, "https://store.example/developer");
    EXPECT_EQ(s->adsFill, AdsFill::Fail);
    EXPECT_EQ(s->switchPageUrl, "http://127.0.0.1:8080/switch");
    EXPECT_EQ(s->SwitchPageOptions().caFile, o.caFile);

    // Three layers are now in play: the shipped file, then the override file with "fail", then
    // this flag, which wins.
    o.adsFill = "nofill";
    s = Settings::Load(dir.Path() / "settings.json", o, &err);
    ASSERT_TRUE(s) << err;
    EXPECT_EQ(s->adsFill, AdsFill::NoFill);  // the flag over the override file
}

TEST(SettingsTest, BadOverridesAreRefused) {
    test::TempDir dir;
    Write(dir.Path() / "settings.json", SettingsText());
    Write(dir.Path() / "bad.json", "{\"videoGameId\": \"12\"}");
    struct Case {
        SettingsOverrides overrides;
        std::string expect;
    };
    // The fields are given by position: file, switchUrl, caFile, adsFill. A bad file is named by
    // its own name and line, a bad switch address by its command-line flag, and the other two by
    // their settings key.
    const Case cases[] = {
        {{dir.Path() / "bad.json", "", "", ""}, "bad.json:1"},
        {{dir.Path() / "missing.json", "", "", ""}, "cannot read"},
        {{"", "http://switch.example/off", "", ""}, "--switch-url"},
        {{"", "", dir.Path() / "none.pem", ""}, "switchPageCaFile"},
        {{"", "", "", "always"}, "adsFill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        std::string err;
        EXPECT_FALSE(Settings::Load(dir.Path() / "settings.json", c.overrides, &err));
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
    std::string err;
    // Without the main file there is nothing for overrides to build on, so loading fails even when
    // none are given.
    EXPECT_FALSE(Settings::Load(dir.Path() / "nothing-here.json", {}, &err));
    EXPECT_NE(err.find("nothing-here.json"), std::string::npos) << err;
}

TEST(SettingsTest, FindsTextSettingsByKey) {
    Settings s;
    s.storePageUrl = "https://store.example/a";
    ASSERT_NE(s.Find("storePageUrl"), nullptr);
    EXPECT_EQ(*s.Find("storePageUrl"), "https://store.example/a");
    EXPECT_EQ(s.Find("noSuchKey"), nullptr);
    // Number settings are not found by Find, even though the key is real; the caller gets null,
    // just as for an unknown key.
    EXPECT_EQ(s.Find("switchPageTotalTimeout"), nullptr);
}

// The game refuses to start on bad settings, with a message that names the key.
TEST(SettingsTest, TheGameExitsOnABadSettingsFile) {
    test::TempDir dir;
    Write(dir.Path() / "bad.json", "{\n  \"bannerUnitId\": \"banner\"\n}\n");
    const std::string err = (dir.Path() / "stderr.txt").string();
    const std::string prefs = (dir.Path() / "prefs").string();
    const std::string settingsFile = (dir.Path() / "bad.json").string();
    // One frame is enough: should the settings be wrongly accepted, the game ends by itself and
    // the test fails instead of hanging.
    std::vector<std::string> args = {HH_BINARY, "--headless", "--frames",   "1",
                                     "--prefs", prefs,        "--settings", settingsFile};
    std::vector<char*> argv;
    // argv points into the strings of `args`, so `args` must stay alive and unchanged until the
    // child has been spawned.
    for (std::string& a : args) argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is opened on the file in the child only, so the test's own error output stays
    // where it was.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so 0 means the child was started.
    ASSERT_EQ(posix_spawn(&pid, HH_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waiting first means the child has written all of its message before the file is read, and
    // leaves no zombie behind.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // An exit code exists only after a normal exit, so a crash fails here and cannot pass for a
    // refusal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    EXPECT_NE(text.str().find("bad.json:2"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("bannerUnitId"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace hh
