/*
 * Checks a key-value store backed by one text file, from typed reads and writes through the exact
 * file format to damage, failed saves and killed processes. Most tests build a store on a fresh
 * temporary directory, change it, let Flush, Update or the destructor write prefs.txt, then open a
 * second store on the same directory to see what was really saved. Inner braces therefore matter:
 * closing one runs the destructor, which saves pending changes before the next step reads the
 * file. Tests that provoke reports capture stderr and count its lines, since a repeated failure
 * must be reported just once.
 */
#include "engine/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/TestEngine.h"

namespace hh {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Type = PreferenceStore::Type;

// Comparing bit patterns instead of values tells 0.0 from -0.0, which == treats as equal, and lets
// a NaN match itself, which == never does.
std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

using test::ReadText;
using test::WriteText;

// Directory iteration has no defined order, so a caller that compares several copies must sort
// them or their contents first.
std::vector<fs::path> Backups(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with("prefs.txt.damaged-")) found.push_back(entry.path());
    }
    return found;
}

// Counts matching lines, not matches: a line holding the text twice adds one. The bool from the
// comparison is added as 0 or 1.
std::size_t CountLines(const std::string& text, std::string_view containing) {
    std::size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) count += line.find(containing) != std::string::npos;
    return count;
}

// True when both stores hold the key with the same type and a bit-identical value.
bool SameEntry(const PreferenceStore& a, const PreferenceStore& b, const std::string& key) {
    // A key absent from both stores gives two equal empty types, so the second test is needed: it
    // returns false there and also makes the dereference below valid.
    if (a.TypeOf(key) != b.TypeOf(key) || !a.TypeOf(key)) return false;
    switch (*a.TypeOf(key)) {
        case Type::Int:
            return a.GetInt(key) == b.GetInt(key);
        case Type::Float:
            return Bits(a.GetFloat(key)) == Bits(b.GetFloat(key));
        case Type::String:
            return a.GetString(key) == b.GetString(key);
    }
    return false;
}

// Gives each test its own directory, so files, damaged copies and changed permissions cannot leak
// from one test into another.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters inside this buffer, so the string must be
        // writable, and dir_ may be set only after the call has filled in the real name.
        std::string pattern = (fs::temp_directory_path() / "hh-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Write permission comes back first, because a test that stopped between BlockSaving and
    // UnblockSaving leaves the directory read-only and its entries could not be removed. Removal
    // errors go into an error code, so cleanup cannot throw.
    void TearDown() override {
        ::chmod(dir_.c_str(), 0755);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path File() const { return dir_ / "prefs.txt"; }

    // Makes every save into dir_ fail while prefs.txt stays readable. A read-only directory does it for a
    // normal user; root writes there anyway, so then a directory takes the temp file's name instead.
    void BlockSaving() {
        ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
        const fs::path probe = dir_ / "probe";
        // Trying to create a file is the real test of whether the mode holds for this user. On
        // failure the read-only mode stays as the block; on success the mode is undone and the
        // directory takes over.
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return;
        ::close(fd);
        ::unlink(probe.c_str());
        ::chmod(dir_.c_str(), 0755);
        blockedByDirectory_ = true;
        fs::create_directory(dir_ / "prefs.txt.tmp");
    }
    // Permission is restored before the blocking directory is removed. The flag stays set
    // afterwards, which does no harm: BlockSaving can be called again, and removing a missing path
    // merely returns false.
    void UnblockSaving() {
        ::chmod(dir_.c_str(), 0755);
        if (blockedByDirectory_) fs::remove(dir_ / "prefs.txt.tmp");
    }

    fs::path dir_;
    bool blockedByDirectory_ = false;
};

// Reading a missing key must not create it: after three reads the type is still empty and the key
// list too. Flush on such a clean store reports success without creating a file.
TEST_F(PreferenceStoreTest, UnwrittenKeysReadAsDefaultsAndNothingIsSaved) {
    PreferenceStore store(dir_);
    EXPECT_EQ(store.GetInt("CompletedLevels"), 0);
    EXPECT_EQ(Bits(store.GetFloat("MusicVolume")), Bits(0.0f));
    EXPECT_EQ(store.GetString("PlayerName"), "");
    EXPECT_FALSE(store.TypeOf("CompletedLevels"));
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_FALSE(store.LastLoad().fileFound);
    EXPECT_FALSE(store.LastLoad().damaged);
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(store.FilePath(), File());
}

// A read with the wrong type gives that type's default and does not convert: after SetFloat 2.5,
// GetInt returns 0, not 2.
TEST_F(PreferenceStoreTest, EachKeyHasTheTypeOfItsLastWrite) {
    PreferenceStore store(dir_);
    store.SetFloat("Key", 2.5f);
    EXPECT_EQ(store.TypeOf("Key"), Type::Float);
    EXPECT_EQ(store.GetInt("Key"), 0);
    EXPECT_EQ(store.GetString("Key"), "");
    EXPECT_EQ(store.GetFloat("Key"), 2.5f);

    store.SetInt("Key", 3);
    EXPECT_EQ(store.TypeOf("Key"), Type::Int);
    EXPECT_EQ(store.GetFloat("Key"), 0.0f);
    EXPECT_EQ(store.GetInt("Key"), 3);

    store.SetString("Key", "three");
    EXPECT_EQ(store.TypeOf("Key"), Type::String);
    EXPECT_EQ(store.GetInt("Key"), 0);
    EXPECT_EQ(store.GetString("Key"), "three");

    // Zero equals what an unwritten int reads as, yet it still counts as a write: it changes the
    // type and drops the old string.
    store.SetInt("Key", 0);
    EXPECT_EQ(store.TypeOf("Key"), Type::Int);
    EXPECT_EQ(store.GetString("Key"), "");
}

TEST_F(PreferenceStoreTest, WritesAreReadBackAtOnce) {
    PreferenceStore store(dir_);
    store.SetInt("CompletedLevels", 7);
    store.SetInt("Coins", std::numeric_limits<int>::min());
    store.SetFloat("MusicVolume", 0.35f);
    store.SetString("PlayerName", "Ann");
    EXPECT_EQ(store.GetInt("CompletedLevels"), 7);
    EXPECT_EQ(store.GetInt("Coins"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.GetFloat("MusicVolume"), 0.35f);
    EXPECT_EQ(store.GetString("PlayerName"), "Ann");
    store.SetInt("CompletedLevels", 8);
    EXPECT_EQ(store.GetInt("CompletedLevels"), 8);
    // Keys come back sorted, not in the order they were written, and the second write to
    // CompletedLevels adds no second entry.
    EXPECT_EQ(store.Keys(),
              (std::vector<std::string>{"Coins", "CompletedLevels", "MusicVolume", "PlayerName"}));
    EXPECT_TRUE(store.HasUnsavedChanges());
}

TEST_F(PreferenceStoreTest, ValuesSurviveIntoTheNextRun) {
    {
        PreferenceStore firstRun(dir_);
        firstRun.SetInt("CompletedLevels", 12);
        firstRun.SetFloat("MusicVolume", 0.8f);
        firstRun.SetString("PlayerName", "Ann Lee");
        ASSERT_TRUE(firstRun.Flush());
        EXPECT_FALSE(firstRun.HasUnsavedChanges());
        firstRun.SetInt("ControlType", 2);  // not flushed: saved by the destructor
    }
    PreferenceStore secondRun(dir_);
    EXPECT_TRUE(secondRun.LastLoad().fileFound);
    EXPECT_FALSE(secondRun.LastLoad().damaged) << secondRun.LastLoad().problem;
    EXPECT_FALSE(secondRun.HasUnsavedChanges());
    EXPECT_EQ(secondRun.GetInt("CompletedLevels"), 12);
    EXPECT_EQ(secondRun.GetFloat("MusicVolume"), 0.8f);
    EXPECT_EQ(secondRun.GetString("PlayerName"), "Ann Lee");
    EXPECT_EQ(secondRun.GetInt("ControlType"), 2);
}

// Two stores on one directory do not see each other's changes until Load. The tool's value 5
// reaches the file when its block closes, and Load then replaces the game's 1 with it and drops
// the key that was never saved.
TEST_F(PreferenceStoreTest, LoadReplacesMemoryWithTheFile) {
    PreferenceStore game(dir_);
    game.SetInt("Level", 1);
    ASSERT_TRUE(game.Flush());
    {
        PreferenceStore tool(dir_);
        tool.SetInt("Level", 5);
    }
    // Makes the store dirty before the reload, so the test also shows that Load clears the unsaved
    // state instead of keeping a pending save that would write stale values over the tool's.
    game.SetInt("Unsaved", 9);
    game.Load();
    EXPECT_EQ(game.GetInt("Level"), 5);
    EXPECT_FALSE(game.TypeOf("Unsaved"));
    EXPECT_FALSE(game.HasUnsavedChanges());
}

TEST_F(PreferenceStoreTest, FileIsSortedReadableText) {
    {
        PreferenceStore store(dir_);
        store.SetString("Player Name", "Ann");
        store.SetInt("Level", 3);
        store.SetFloat("Music", 0.5f);
    }
    // Pins the format byte for byte. Entries are sorted by key although they were set in another
    // order, each starts with its type letter, a space inside a key becomes \s so that plain
    // spaces can separate fields, and the end line carries the number of entries, here 3.
    EXPECT_EQ(ReadText(File()),
              "hollowhouse-prefs 1\n"
              "i Level 3\n"
              "f Music 0.5\n"
              "s Player\\sName Ann\n"
              "end 3\n");
}

TEST_F(PreferenceStoreTest, FloatsUseShortestTextAndReadBackBitExact) {
    struct Case {
        float value;
        const char* text;  // as written in the file; null where only the bits matter
    };
    // Covers the places where text loses floats: negative zero, the largest and smallest
    // magnitudes, subnormals, neighbours of 1, infinities, and NaNs of both signs, whose sign bit
    // must survive as well. 16777216 is 2 to the 24th, where floats stop holding every whole
    // number.
    const Case cases[] = {
        {4.9f, "4.9"},
        {0.1f, "0.1"},
        {1e-30f, "1e-30"},
        {-0.0f, "-0"},
        {0.0f, "0"},
        {-1.5f, "-1.5"},
        {123.456f, "123.456"},
        {16777216.0f, "16777216"},
        {3.4028235e38f, "3.4028235e+38"},
        {std::numeric_limits<float>::lowest(), "-3.4028235e+38"},
        {std::numeric_limits<float>::min(), nullptr},
        {std::numeric_limits<float>::denorm_min(), nullptr},
        {std::numeric_limits<float>::epsilon(), nullptr},
        {1.0f / 3.0f, nullptr},
        {std::nextafter(1.0f, 2.0f), nullptr},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), nullptr},
        {-std::numeric_limits<float>::quiet_NaN(), nullptr},
    };
    {
        PreferenceStore store(dir_);
        for (std::size_t i = 0; i < std::size(cases); ++i)
            store.SetFloat("k" + std::to_string(i), cases[i].value);
    }
    const std::string text = ReadText(File());
    PreferenceStore reread(dir_);
    EXPECT_FALSE(reread.LastLoad().damaged) << reread.LastLoad().problem;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "k" + std::to_string(i);
        EXPECT_EQ(Bits(reread.GetFloat(key)), Bits(cases[i].value)) << "case " << i << " " << cases[i].value;
        if (cases[i].text) {
            // The key in front and the line break behind make this an exact match: "f k1 0.1"
            // followed by a newline cannot be satisfied by a longer number such as 0.10000000149.
            EXPECT_NE(text.find("f " + key + " " + cases[i].text + "\n"), std::string::npos) << text;
        }
    }
}

TEST_F(PreferenceStoreTest, AnyKeyAndStringTextRoundTrips) {
    // Each text is used as a key and as a value, so both go through the same escaping. They
    // include separators, escape characters, control bytes, invalid UTF-8, an empty string and
    // text that looks like the format's own lines. The one with a NUL needs its explicit length of
    // 8, or it would end at the NUL.
    const std::vector<std::string> texts = {
        "with space",
        "line\nbreak",
        "back\\slash\\s",
        "tab\tand\rreturn",
        "Größe 日本語 🎮",
        "",
        "\x01\x1f\x7f",
        std::string("nul\0byte", 8),
        "\xff\xfe not utf-8",
        "end 3",
        "i x 1",
        " leading and trailing ",
    };
    {
        PreferenceStore store(dir_);
        for (const std::string& text : texts) {
            store.SetString(text, text + "|" + text);
            // The # prefix gives each text a second, distinct key, because none of the texts
            // starts with that character. The 12 texts thus make 24 entries, and the file has 26
            // lines with its header and end line.
            store.SetInt("#" + text, static_cast<int>(text.size()));
        }
    }
    const std::string file = ReadText(File());
    // Every entry stays on its own line: header, entries, end line.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), static_cast<long>(2 * texts.size() + 2)) << file;
    PreferenceStore reread(dir_);
    EXPECT_FALSE(reread.LastLoad().damaged) << reread.LastLoad().problem;
    EXPECT_EQ(reread.Keys().size(), 2 * texts.size());
    for (const std::string& text : texts) {
        EXPECT_EQ(reread.GetString(text), text + "|" + text);
        EXPECT_EQ(reread.GetInt("#" + text), static_cast<int>(text.size()));
    }
}

// First writes the stored values again, which must leave the store clean, then applies each change
// twice: the first must make it dirty, the second, after a save, must not.
TEST_F(PreferenceStoreTest, OnlyRealChangesMakeTheStoreDirty) {
    PreferenceStore store(dir_);
    store.SetInt("Level", 3);
    store.SetFloat("Volume", 0.0f);
    store.SetFloat("Odd", std::numeric_limits<float>::quiet_NaN());
    store.SetString("Name", "Ann");
    ASSERT_TRUE(store.Flush());

    store.SetInt("Level", 3);
    store.SetFloat("Volume", 0.0f);
    store.SetFloat("Odd", std::numeric_limits<float>::quiet_NaN());  // same bits: no change
    store.SetString("Name", "Ann");
    EXPECT_FALSE(store.HasUnsavedChanges());

    struct Change {
        const char* what;
        void (*apply)(PreferenceStore&);
    };
    // The order matters, since the changes build on one another: Volume is already -0.0 when it
    // becomes the int 0, so only its type is new in substance. The new key is written with 0, the
    // default, and must still count as a change.
    const Change changes[] = {
        {"int value", [](PreferenceStore& s) { s.SetInt("Level", 4); }},
        {"0.0 to -0.0", [](PreferenceStore& s) { s.SetFloat("Volume", -0.0f); }},
        {"string value", [](PreferenceStore& s) { s.SetString("Name", "Bo"); }},
        {"type with equal number", [](PreferenceStore& s) { s.SetInt("Volume", 0); }},
        {"new key", [](PreferenceStore& s) { s.SetInt("New", 0); }},
    };
    for (const Change& change : changes) {
        change.apply(store);
        EXPECT_TRUE(store.HasUnsavedChanges()) << change.what;
        ASSERT_TRUE(store.Flush());
        change.apply(store);
        EXPECT_FALSE(store.HasUnsavedChanges()) << change.what << " repeated";
    }
}

TEST_F(PreferenceStoreTest, UpdateSavesHalfASecondAfterTheFirstChange) {
    PreferenceStore store(dir_);
    store.SetFloat("Volume", 0.5f);
    ASSERT_TRUE(store.Flush());
    const std::string saved = ReadText(File());

    // Must not start the delay. If it did, the save would fall due at 100.5 and the check after
    // 100.59 would find the file already changed.
    store.Update(100.0);  // clean: nothing to do
    store.SetFloat("Volume", 0.25f);
    // The half second counts from here, not from SetFloat, which is given no time. The save is
    // therefore due at 100.6, and 100.59 is still too early.
    store.Update(100.1);  // first sight of the change
    store.Update(100.3);
    store.SetFloat("Volume", 0.75f);  // a later change does not postpone the save
    store.Update(100.59);
    EXPECT_EQ(ReadText(File()), saved);
    EXPECT_TRUE(store.HasUnsavedChanges());

    store.Update(100.6);
    EXPECT_FALSE(store.HasUnsavedChanges());
    // The delayed save writes the value current at that moment, so 0.25 never reaches the file.
    EXPECT_NE(ReadText(File()).find("f Volume 0.75\n"), std::string::npos);
}

// Simulates a file that stops at each possible byte. A shortened number can still look valid, so
// the loader must drop a last line without its line break instead of guessing.
TEST_F(PreferenceStoreTest, FileCutAtAnyByteKeepsOnlyTrueValues) {
    {
        PreferenceStore store(dir_);
        store.SetInt("CompletedLevels", 12);
        store.SetInt("Coins", -4071);
        store.SetInt("ControlType", 2);
        store.SetFloat("MusicVolume", 0.8f);
        store.SetFloat("Sensitivity", 1.25e-3f);
        store.SetFloat("BestTime", 123.456f);
        store.SetString("PlayerName", "Ann Lee");
        store.SetString("Language", "Français");
    }
    const std::string full = ReadText(File());
    const PreferenceStore original(dir_);
    ASSERT_EQ(original.Keys().size(), 8u);

    testing::internal::CaptureStderr();
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        // Each cut gets its own directory, because opening a damaged file makes a copy and the
        // destructor later writes a repaired file beside it.
        const fs::path dir = dir_ / ("cut" + std::to_string(cut));
        fs::create_directory(dir);
        const std::string text = full.substr(0, cut);
        WriteText(dir / "prefs.txt", text);
        // Complete lines after the header are the entries that can be kept.
        const auto complete = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        // The header's line is subtracted, and the cap of 8 keeps the end line from counting as an
        // entry. A cut inside "i Coins -4071" after "-40" leaves two complete lines, the header
        // and BestTime, so one entry is kept and the false -40 is not. The full file has 10 lines,
        // giving 9, capped to 8.
        const std::size_t expectedKept = std::min<std::size_t>(complete > 0 ? complete - 1 : 0, 8);

        PreferenceStore store(dir);
        const bool whole = cut == full.size();
        // Even a file that lacks just its final line break counts as damaged, although all 8
        // entries are kept.
        EXPECT_EQ(store.LastLoad().damaged, !whole) << "cut at " << cut;
        EXPECT_EQ(store.Keys().size(), expectedKept) << "cut at " << cut;
        for (const std::string& key : store.Keys()) {
            EXPECT_TRUE(SameEntry(store, original, key)) << "cut at " << cut << ", key " << key;
        }
        // A cut at 0 leaves an empty file, which is damaged but has nothing to copy. For the other
        // cuts the copy must hold exactly the bytes found, including the broken tail.
        if (cut > 0 && !whole) {
            ASSERT_FALSE(store.LastLoad().backup.empty()) << "cut at " << cut;
            EXPECT_EQ(ReadText(store.LastLoad().backup), text) << "cut at " << cut;
        }
    }
    testing::internal::GetCapturedStderr();
}

// One bad line must cost only itself: entries before and after it are still kept, and the report
// names the line where the trouble was first met.
TEST_F(PreferenceStoreTest, DamagedFilesKeepWhatCanBeRead) {
    struct Case {
        const char* what;
        std::string text;
        bool damaged;
        const char* line;  // expected in the report
        std::vector<std::pair<std::string, int>> kept;
    };
    const std::string h = "hollowhouse-prefs 1\n";
    const std::vector<Case> cases = {
        {"clean", h + "i a 1\ni b 2\nend 2\n", false, "", {{"a", 1}, {"b", 2}}},
        {"Windows line ends", "hollowhouse-prefs 1\r\ni a 1\r\nend 1\r\n", false, "", {{"a", 1}}},
        {"future version", "hollowhouse-prefs 9\ni a 1\nend 1\n", true, "line 1:", {{"a", 1}}},
        {"no header", "i a 1\ni b 2\nend 2\n", true, "line 1:", {{"a", 1}, {"b", 2}}},
        {"bad int", h + "i a 1x\ni b 2\nend 2\n", true, "line 2:", {{"b", 2}}},
        {"int too large", h + "i a 99999999999\ni b 2\nend 2\n", true, "line 2:", {{"b", 2}}},
        {"float too large", h + "f a 1e99\ni b 2\nend 2\n", true, "line 2:", {{"b", 2}}},
        {"unknown escape", h + "i a\\q 1\ni b 2\nend 2\n", true, "line 2:", {{"b", 2}}},
        {"raw control byte", h + "s a x\x01y\ni b 2\nend 2\n", true, "line 2:", {{"b", 2}}},
        {"raw space in string", h + "i b 2\ns a x y\nend 2\n", true, "line 3:", {{"b", 2}}},
        {"unknown type", h + "x a 1\ni b 2\nend 2\n", true, "line 2:", {{"b", 2}}},
        {"no value", h + "i a\ni b 2\nend 2\n", true, "line 2:", {{"b", 2}}},
        {"blank line", h + "i a 1\n\ni b 2\nend 2\n", true, "line 3:", {{"a", 1}, {"b", 2}}},
        {"count mismatch", h + "i a 1\nend 5\n", true, "line 3:", {{"a", 1}}},
        {"bad end line", h + "i a 1\nend x\n", true, "line 3:", {{"a", 1}}},
        {"no end line", h + "i a 1\n", true, "line 3:", {{"a", 1}}},
        {"text after end", h + "i a 1\nend 1\ni b 2\n", true, "line 4:", {{"a", 1}, {"b", 2}}},
        {"repeated key", h + "i a 1\ni a 2\nend 2\n", true, "line 3:", {{"a", 2}}},
        {"binary junk",
         h + "i a 1\n\x89PNG\r\n\x1a\n"s + '\0' + "\xff\nend 1\n",
         true,
         "line 3:",
         {{"a", 1}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const fs::path dir = dir_ / ("case" + std::to_string(i));
        fs::create_directory(dir);
        WriteText(dir / "prefs.txt", c.text);
        testing::internal::CaptureStderr();
        PreferenceStore store(dir);
        // Taken while the store is still alive, so it holds only what loading printed. The
        // destructor's save of the repaired file comes later, at the end of the loop pass.
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(store.LastLoad().damaged, c.damaged) << c.what;
        EXPECT_EQ(store.Keys().size(), c.kept.size()) << c.what;
        for (const auto& [key, value] : c.kept) EXPECT_EQ(store.GetInt(key), value) << c.what << ": " << key;
        if (c.damaged) {
            EXPECT_EQ(CountLines(printed, "prefs:"), 1u) << c.what << ": " << printed;
            EXPECT_NE(printed.find((dir / "prefs.txt").string()), std::string::npos) << printed;
            EXPECT_NE(printed.find(c.line), std::string::npos) << c.what << ": " << printed;
            // The store has not been saved yet at this point, so the copy must have been made by
            // loading, before any save could replace the damaged original.
            EXPECT_EQ(Backups(dir).size(), 1u) << c.what;
        } else {
            EXPECT_EQ(printed, "") << c.what;
            EXPECT_TRUE(Backups(dir).empty()) << c.what;
        }
    }
}

TEST_F(PreferenceStoreTest, DamagedFileIsRepairedAndEveryCopyKept) {
    const std::string damaged = "hollowhouse-prefs 1\ni Level 4\ni Coins 1";
    WriteText(File(), damaged);
    testing::internal::CaptureStderr();
    {
        PreferenceStore store(dir_);
        EXPECT_EQ(store.GetInt("Level"), 4);
        // The line "i Coins 1" has no line break, so the 1 could be the start of a longer number
        // and is not accepted.
        EXPECT_FALSE(store.TypeOf("Coins"));
        EXPECT_TRUE(store.HasUnsavedChanges());  // so the clean file is written without waiting for a change
    }
    {
        PreferenceStore store(dir_);
        EXPECT_FALSE(store.LastLoad().damaged) << store.LastLoad().problem;
        EXPECT_EQ(store.GetInt("Level"), 4);
    }
    // Damaged again within the same second: a second copy, the first one untouched.
    WriteText(File(), damaged + "2");
    { PreferenceStore store(dir_); }
    testing::internal::GetCapturedStderr();
    std::vector<fs::path> backups = Backups(dir_);
    ASSERT_EQ(backups.size(), 2u);
    std::vector<std::string> contents = {ReadText(backups[0]), ReadText(backups[1])};
    // Puts the shorter text first, since a string sorts before any longer one that begins with it.
    // The order in which the copies were found does not matter.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{damaged, damaged + "2"}));
}

// No result is predicted for the bytes; the test demands only that loading ends normally, that a
// damaged file is copied exactly and that the listed keys have a type.
TEST_F(PreferenceStoreTest, RandomBytesNeverCrashTheLoader) {
    // A fixed seed gives the same 150 inputs on each run, so a failing round number can be
    // reproduced.
    std::mt19937 random(20240611);
    const std::string valid = "hollowhouse-prefs 1\nf Music 0.5\ni Level 3\ns Name A\\sB\\x01\nend 3\n";
    const std::string alphabet = "ifsend \n\\x0123456789.e-+nan";
    testing::internal::CaptureStderr();
    for (int round = 0; round < 150; ++round) {
        std::string bytes;
        const int length = static_cast<int>(random() % 300);
        switch (round % 3) {
            case 0:  // any bytes
                for (int i = 0; i < length; ++i) bytes += static_cast<char>(random() % 256);
                break;
            case 1:  // the format's own characters, to reach deeper into the parser
                bytes = "hollowhouse-prefs 1\n";
                for (int i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
                break;
            default:  // a valid file with a few bytes changed
                bytes = valid;
                // Three picks may hit the same position or write the byte already there, so some
                // of these files stay valid. That is why damage is a condition below and not an
                // expectation.
                for (int i = 0; i < 3; ++i)
                    bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        }
        const fs::path dir = dir_ / ("r" + std::to_string(round));
        fs::create_directory(dir);
        WriteText(dir / "prefs.txt", bytes);
        PreferenceStore store(dir);
        // A random length of 0 gives an empty file, which counts as damaged but gets no copy.
        if (store.LastLoad().damaged && !bytes.empty()) {
            ASSERT_FALSE(store.LastLoad().backup.empty()) << "round " << round;
            EXPECT_EQ(ReadText(store.LastLoad().backup), bytes) << "round " << round;
        }
        for (const std::string& key : store.Keys()) EXPECT_TRUE(store.TypeOf(key));
    }
    testing::internal::GetCapturedStderr();
}

// An empty file is reported but not copied aside, as it holds nothing to keep. Flush still writes,
// without any Set call, and leaves a valid file with a count of 0.
TEST_F(PreferenceStoreTest, EmptyFileIsAnEmptyStore) {
    WriteText(File(), "");
    testing::internal::CaptureStderr();
    PreferenceStore store(dir_);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_NE(printed.find("empty"), std::string::npos) << printed;
    EXPECT_TRUE(Backups(dir_).empty());
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(ReadText(File()), "hollowhouse-prefs 1\nend 0\n");
}

TEST_F(PreferenceStoreTest, EnormousLinesAndFilesAreCutNotFatal) {
    const std::string h = "hollowhouse-prefs 1\n";
    // The junk line is 1 MiB long and sits between two good entries, so finding b proves that the
    // loader skips to its end and carries on.
    WriteText(File(), h + "i a 1\n" + std::string(1u << 20, 'x') + "\ni b 2\nend 2\n");
    testing::internal::CaptureStderr();
    {
        PreferenceStore store(dir_);
        EXPECT_TRUE(store.LastLoad().damaged);
        EXPECT_EQ(store.GetInt("a"), 1);
        EXPECT_EQ(store.GetInt("b"), 2);
    }
    // Past the size limit only the start is read: the entries there survive.
    const fs::path big = dir_ / "big";
    fs::create_directory(big);
    // The string value alone is as long as the size limit, so the limit falls inside its line.
    // That line is then incomplete and dropped, leaving only a.
    WriteText(big / "prefs.txt",
              h + "i a 1\ns junk " + std::string(PreferenceStore::kMaxFileBytes, 'y') + "\n");
    PreferenceStore store(big);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store.LastLoad().damaged);
    EXPECT_NE(store.LastLoad().problem.find("larger than"), std::string::npos) << store.LastLoad().problem;
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"a"});
    // The copy must be of the whole file, not just the part that was read. Sizes are compared
    // while the store is alive, before its destructor can replace the original.
    EXPECT_EQ(fs::file_size(store.LastLoad().backup), fs::file_size(big / "prefs.txt"));
}

// A directory under the file's name blocks both loading and saving. The store must leave its
// contents untouched, keep the new value in memory, and save it once the name is free.
TEST_F(PreferenceStoreTest, DirectoryInPlaceOfTheFileIsLeftAlone) {
    fs::create_directory(File());
    WriteText(File() / "keep.me", "progress");
    testing::internal::CaptureStderr();
    PreferenceStore store(dir_);
    EXPECT_TRUE(store.LastLoad().damaged);
    EXPECT_TRUE(store.Keys().empty());
    store.SetInt("Level", 3);
    EXPECT_FALSE(store.Flush());
    EXPECT_FALSE(store.Flush());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(printed, "is a directory, not the preferences file"), 1u) << printed;
    EXPECT_EQ(CountLines(printed, "could not save"), 1u) << printed;
    EXPECT_EQ(ReadText(File() / "keep.me"), "progress");
    EXPECT_EQ(store.GetInt("Level"), 3);
    EXPECT_TRUE(store.HasUnsavedChanges());

    fs::remove_all(File());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store.Flush());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(PreferenceStore(dir_).GetInt("Level"), 3);
}

TEST_F(PreferenceStoreTest, FailedSaveKeepsTheOldFileReportsOnceAndRetries) {
    PreferenceStore store(dir_);
    store.SetInt("Level", 1);
    ASSERT_TRUE(store.Flush());
    const std::string saved = ReadText(File());

    BlockSaving();
    store.SetInt("Level", 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.Flush());
    EXPECT_FALSE(store.Flush());
    // The clock runs from 0 to just under 10 seconds, long enough for retries to take place. They
    // must add no second report to the one from the first Flush.
    for (int frame = 0; frame < 600; ++frame) store.Update(frame / 60.0);  // ten seconds of frames
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(printed, "could not save"), 1u) << printed;
    EXPECT_NE(printed.find(File().string()), std::string::npos) << printed;
    EXPECT_EQ(ReadText(File()), saved);
    EXPECT_EQ(store.GetInt("Level"), 2);
    EXPECT_TRUE(store.HasUnsavedChanges());

    UnblockSaving();
    testing::internal::CaptureStderr();
    // Continues the clock where the frames above stopped. The store has to retry by itself within
    // four simulated seconds, with no Flush and no new change, and the loop ends at the first
    // success.
    double now = 10.0;
    for (; now < 14.0 && store.HasUnsavedChanges(); now += 1.0 / 60.0) store.Update(now);
    printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store.HasUnsavedChanges());
    // A save that succeeds after a reported failure is announced once, so the log shows that the
    // trouble is over.
    EXPECT_EQ(CountLines(printed, "again"), 1u) << printed;
    EXPECT_EQ(PreferenceStore(dir_).GetInt("Level"), 2);

    // Reported once per failure spell: a new failure after a success is reported again.
    BlockSaving();
    store.SetInt("Level", 3);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.Flush());
    UnblockSaving();
    EXPECT_TRUE(store.Flush());
    printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(printed, "could not save"), 1u) << printed;
}

// A plain file stands where a parent directory is needed, so the path cannot be created, whatever
// the user's permissions. The failure must leave that file and the value in memory as they were.
TEST_F(PreferenceStoreTest, SaveFailsCleanlyWhereNoDirectoryCanBeMade) {
    WriteText(dir_ / "plain-file", "x");
    PreferenceStore store(dir_ / "plain-file" / "prefs");
    EXPECT_FALSE(store.LastLoad().fileFound);
    store.SetInt("Level", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.Flush());
    EXPECT_FALSE(store.Flush());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(printed, "could not save"), 1u) << printed;
    EXPECT_EQ(store.GetInt("Level"), 1);
    EXPECT_EQ(ReadText(dir_ / "plain-file"), "x");
}

TEST_F(PreferenceStoreTest, UnreadableFileIsNeverSavedOver) {
    WriteText(File(), "hollowhouse-prefs 1\ni Level 9\nend 1\n");
    // Mode 0 stops reading, but not replacement: renaming another file over this one needs write
    // permission on the directory only. The store itself must refuse to save what it could not
    // load.
    ASSERT_EQ(::chmod(File().c_str(), 0), 0);
    if (::access(File().c_str(), R_OK) == 0) {
        ::chmod(File().c_str(), 0644);
        GTEST_SKIP() << "permissions do not stop this user from reading (root)";
    }
    testing::internal::CaptureStderr();
    {
        // The inner block makes the destructor run while the file is still unreadable, so its last
        // attempt to save is tested as well. Level must still be 9 afterwards, not 1.
        PreferenceStore store(dir_);
        EXPECT_TRUE(store.LastLoad().damaged);
        store.SetInt("Level", 1);
        EXPECT_FALSE(store.Flush());
    }
    testing::internal::GetCapturedStderr();
    ::chmod(File().c_str(), 0644);
    EXPECT_EQ(PreferenceStore(dir_).GetInt("Level"), 9);
}

// Runs in a forked child: saves changing, mutually consistent values as fast as it can until killed.
[[noreturn]] void SaveUntilKilled(const fs::path& dir) {
    PreferenceStore store(dir);
    // Continuing from the saved counter makes it rise across all the children, which lets the
    // parent detect a save that went backwards.
    int n = store.GetInt("Counter");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);  // if never killed
    while (std::chrono::steady_clock::now() < deadline) {
        ++n;
        store.SetInt("Counter", n);
        store.SetInt("Double", 2 * n);
        store.SetFloat("Half", static_cast<float>(n) * 0.5f);
        // The text is derived from n, so values from two different saves cannot pass as one. Its
        // tail changes the file size from save to save: n = 100 gives "round 100" and three dots.
        store.SetString("Text",
                        "round " + std::to_string(n) + std::string(static_cast<std::size_t>(n % 97), '.'));
        store.Flush();
    }
    ::_exit(0);
}

TEST_F(PreferenceStoreTest, KillDuringSavesAlwaysLeavesALoadableFile) {
    int last = 0;
    for (int round = 0; round < 20; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never returns from this call; if it did, it would go on running the rest of
        // the test as a second parent.
        if (child == 0) SaveUntilKilled(dir_);
        // Spread the kill moments over 1 to 40 ms, not on a whole-millisecond grid.
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + (round * 7 % 40) * 1000 + round * 137));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that reached its ten-second deadline exits normally, and the round would then
        // not have tested a kill, so it fails here.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own";

        PreferenceStore store(dir_);
        ASSERT_FALSE(store.LastLoad().damaged) << "round " << round << ": " << store.LastLoad().problem;
        const int n = store.GetInt("Counter");
        EXPECT_EQ(store.GetInt("Double"), 2 * n) << "round " << round;
        EXPECT_EQ(store.GetFloat("Half"), static_cast<float>(n) * 0.5f) << "round " << round;
        // The first child may die before any save. The counter is then 0 and the two numbers match
        // as defaults, but the text reads as empty and not as "round 0".
        if (n > 0) {
            EXPECT_EQ(store.GetString("Text"),
                      "round " + std::to_string(n) + std::string(static_cast<std::size_t>(n % 97), '.'));
        }
        // Equal is allowed, because a child may be killed before it completes a save of its own.
        EXPECT_GE(n, last) << "round " << round << ": a saved value went back";
        last = n;
    }
    EXPECT_GT(last, 0) << "the children never completed a save";
    EXPECT_TRUE(Backups(dir_).empty());
}

// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnv {
public:
    explicit ScopedEnv(std::vector<std::pair<std::string, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            // Copies the old value at once, since the pointer from getenv may no longer be valid
            // after the setenv or unsetenv below. An empty optional records that the variable was
            // unset, which differs from being set to an empty string.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            // A null value clears the variable, while "" sets it to empty. The cases below need
            // both.
            if (value) {
                ::setenv(name.c_str(), value, 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PreferenceStoreDirectory, OverrideThenXdgThenHome) {
    struct Case {
        const char* prefsDir;
        const char* xdgDataHome;
        const char* home;
        fs::path expected;
    };
    // An empty variable counts the same as an unset one, and the search moves on to the next. The
    // override is used exactly as given, while the other two get a hollowhouse folder added: /data
    // becomes /data/hollowhouse.
    const Case cases[] = {
        {"/tmp/mine", "/data", "/home/u", "/tmp/mine"},
        {nullptr, "/data", "/home/u", "/data/hollowhouse"},
        {"", "/data", "/home/u", "/data/hollowhouse"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/hollowhouse"},
        {nullptr, "", "/home/u", "/home/u/.local/share/hollowhouse"},
        {nullptr, "relative/data", "/home/u", "/home/u/.local/share/hollowhouse"},  // XDG: ignore relative
    };
    for (const Case& c : cases) {
        // Built anew in each pass, so the real environment is back before the next case sets its
        // own.
        ScopedEnv env(
            {{"HOLLOWHOUSE_PREFS_DIR", c.prefsDir}, {"XDG_DATA_HOME", c.xdgDataHome}, {"HOME", c.home}});
        EXPECT_EQ(PreferenceStore::DefaultDirectory(), c.expected);
    }
}

}  // namespace
}  // namespace hh
