// The preferences on a full disk. A forked child saves under a file size limit (RLIMIT_FSIZE, with
// SIGXFSZ ignored, so a write past it fails with EFBIG as on a full disk; root is held to it too)
// and reports by its exit status what went wrong; the parent checks the files it left.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/prefs/PreferenceStore.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

namespace fs = std::filesystem;

constexpr rlim_t kDiskBytes = 4096;  // the largest file the child may write

using test::ReadText;
using test::WriteText;

std::size_t CountLines(const std::string& text, const std::string& containing) {
    std::size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) count += line.find(containing) != std::string::npos;
    return count;
}

// Runs `body` in a child whose files cannot grow past kDiskBytes and whose stderr goes to
// `stderrFile`; returns the child's exit status, or -1 if it died of a signal. `body` returns a
// bit set of failed checks (0: all held).
int RunOnFullDisk(const fs::path& stderrFile, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!std::freopen(stderrFile.c_str(), "w", stderr)) ::_exit(100);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kDiskBytes, kDiskBytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(101);
        const int failed = body();
        std::fflush(stderr);
        ::_exit(failed);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PreferenceStoreFullDiskTest : public ::testing::Test {
protected:
    fs::path File() const { return dir.Path() / "prefs.txt"; }
    test::TempDir dir;
    test::TempDir outside;  // for the child's stderr, away from the folder under test
};

TEST_F(PreferenceStoreFullDiskTest, FailedSaveKeepsTheOldFileReportsOnceAndLosesNothing) {
    {
        PreferenceStore store(dir.Path());
        store.SetInt("CompletedLevels", 6);
        store.SetFloat("MusicVolume", 0.5f);
        ASSERT_TRUE(store.Flush());
    }
    const std::string saved = ReadText(File());
    const fs::path log = outside.Path() / "stderr.txt";

    const int failed = RunOnFullDisk(log, [&] {
        int bad = 0;
        PreferenceStore store(dir.Path());
        store.SetInt("CompletedLevels", 7);                 // must survive the failures below
        store.SetString("Notes", std::string(6000, 'n'));  // makes the file too large to write
        if (store.Flush()) bad |= 1;
        if (store.Flush()) bad |= 1;
        for (int frame = 0; frame < 600; ++frame) store.Update(frame / 60.0);  // ten seconds of retries
        if (!store.HasUnsavedChanges()) bad |= 2;
        if (store.GetInt("CompletedLevels") != 7) bad |= 4;
        if (ReadText(File()) != saved) bad |= 8;  // the old file, whole, while the disk is full
        store.SetString("Notes", "short");          // room again: the next save writes everything
        if (!store.Flush()) bad |= 16;
        return bad;
    });
    EXPECT_EQ(failed, 0) << "failed checks (bits) in the child";

    const std::string printed = ReadText(log);
    EXPECT_EQ(CountLines(printed, "could not save"), 1u) << printed;
    EXPECT_NE(printed.find("File too large"), std::string::npos) << printed;
    EXPECT_EQ(CountLines(printed, "saved " + File().string() + " again"), 1u) << printed;
    EXPECT_FALSE(fs::exists(dir.Path() / "prefs.txt.tmp"));
    PreferenceStore after(dir.Path());
    EXPECT_FALSE(after.LastLoad().damaged) << after.LastLoad().problem;
    EXPECT_EQ(after.GetInt("CompletedLevels"), 7);
    EXPECT_EQ(after.GetFloat("MusicVolume"), 0.5f);
    EXPECT_EQ(after.GetString("Notes"), "short");
}

TEST_F(PreferenceStoreFullDiskTest, ADamagedFileThatCannotBeCopiedAsideIsNeverSavedOver) {
    // Larger than the child may write, so its copy fails the way a full disk fails it.
    const std::string damaged =
        "hollowhouse-prefs 1\ni CompletedLevels 9\ns Notes " + std::string(6000, 'd') + "\ni Cut";
    WriteText(File(), damaged);
    const fs::path log = outside.Path() / "stderr.txt";

    const int failed = RunOnFullDisk(log, [&] {
        int bad = 0;
        PreferenceStore store(dir.Path());
        if (!store.LastLoad().damaged || !store.LastLoad().backup.empty()) bad |= 1;
        if (store.GetInt("CompletedLevels") != 9) bad |= 2;
        store.SetInt("Language", 2);
        if (store.Flush()) bad |= 4;
        if (ReadText(File()) != damaged) bad |= 8;
        return bad;
    });
    EXPECT_EQ(failed, 0) << "failed checks (bits) in the child";

    const std::string printed = ReadText(log);
    EXPECT_EQ(CountLines(printed, "could not be copied aside"), 1u) << printed;
    EXPECT_EQ(CountLines(printed, "could not save"), 1u) << printed;
    EXPECT_EQ(ReadText(File()), damaged);
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename(), "prefs.txt") << "left behind: " << entry.path();
    }

    // With room on the disk the copy is made first, then the clean file.
    testing::internal::CaptureStderr();
    {
        PreferenceStore store(dir.Path());
        ASSERT_FALSE(store.LastLoad().backup.empty());
        EXPECT_EQ(ReadText(store.LastLoad().backup), damaged);
        EXPECT_TRUE(store.Flush());
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(PreferenceStore(dir.Path()).GetInt("CompletedLevels"), 9);
}

}  // namespace
}  // namespace hh
