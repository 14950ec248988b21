#pragma once
// What the budget benchmarks share: the game's headless engine set up as the executable sets it up
// (RunGame: project, the engine's systems and types, the shipped settings, the game's types), with
// preferences in a throw-away folder, and small measuring helpers.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "engine/platform/EngineSetup.h"
#include "engine/platform/Runner.h"
#include "engine/platform/Settings.h"
#include "engine/platform/SettingsSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameTypes.h"

extern char** environ;

namespace hh::bench {

inline double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// This thread's CPU time in milliseconds: on a shared machine wall time alone cannot tell a slower
/// build from a busier neighbour.
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// The `q` quantile (0..1) of `values`, nearest rank.
inline double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

inline double Mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (double v : values) sum += v;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

/// Peak resident memory of this process so far, in MiB.
inline double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports KiB
}

inline std::filesystem::path ContentDir() {
    return std::filesystem::path(HH_SOURCE_DIR) / "scenes";
}

/// The levels shipped in the content folder ("1" to "15"), or the test house when there are none.
inline std::vector<std::string> LevelScenes() {
    std::vector<std::string> levels;
    for (int n = 1; n <= 15; ++n)
        if (std::filesystem::exists(ContentDir() / (std::to_string(n) + ".json"))) levels.push_back(std::to_string(n));
    if (levels.empty()) levels.push_back("TestHouse");
    return levels;
}

/// A headless game as RunGame builds one. Check `error` after construction: empty when it is ready.
class Game {
public:
    Game() {
        Log::SetQuiet(true);
        std::string pattern = (std::filesystem::temp_directory_path() / "hh-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) prefsDir = pattern;
        prefs = std::make_unique<PreferenceStore>(prefsDir);
        EngineConfig config;
        config.headless = true;
        config.contentDir = ContentDir();
        engine = std::make_unique<Engine>(config);
        engine->SetPrefs(prefs.get());
        if (!engine->Scenes().LoadProject(&error)) return;
        RunOptions options;
        options.headless = true;
        SetupEngine(*engine, options);
        std::optional<Settings> settings = Settings::Load(ContentDir() / Settings::kFileName, {}, &error);
        if (!settings) return;
        // The switch page is never fetched here: the benchmarks measure the game, not the network.
        settings->switchPageUrl = "http://127.0.0.1:9/switch";
        engine->AddSystem(std::make_unique<SettingsSystem>(std::move(*settings), false));
        RegisterGameTypes(engine->Types());
        error.clear();
    }
    ~Game() {
        engine.reset();
        prefs.reset();
        std::error_code ec;
        if (!prefsDir.empty()) std::filesystem::remove_all(prefsDir, ec);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    std::string error;
    std::filesystem::path prefsDir;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<Engine> engine;
};

/// Prints the one JSON line of a benchmark.
inline void Print(const nlohmann::json& line) {
    std::printf("%s\n", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

/// Prints {"bench": name, "error": why} and returns the exit status for a failed run.
inline int Fail(const char* bench, const std::string& why) {
    Print({{"bench", bench}, {"error", why}});
    return 1;
}

/// The game's executable: `--binary FILE` if given, else hollowhouse in the build folder above the
/// benchmark's own (build/<preset>/bench/x -> build/<preset>/hollowhouse).
inline std::filesystem::path GameBinary(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--binary") return argv[i + 1];
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "hollowhouse";
}

struct ProcessRun {
    int status = -1;         // exit status; -1 when it could not start or died of a signal
    double wallMs = 0.0;     // from spawn to exit
    double cpuMs = 0.0;      // user and system time of the child
    double peakRssMb = 0.0;  // the child's peak resident memory
    // Largest samples (every 5 ms) of its anonymous memory (heap, stacks, driver buffers) and of its
    // file-backed pages (the executable and shared libraries, a software GL driver's among them).
    double peakAnonMb = 0.0;
    double peakFileMb = 0.0;
};

/// Reads "<field>: <n> kB" from /proc/<pid>/status, in MiB; 0 if absent.
inline double StatusMb(pid_t pid, const std::string& field) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return 0.0;
    char line[256];
    double mb = 0.0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::string(line).rfind(field + ":", 0) == 0) {
            mb = std::atof(line + field.size() + 1) / 1024.0;
            break;
        }
    }
    std::fclose(f);
    return mb;
}

/// Runs `args` (args[0] is the program) with `env` added to this environment and its output
/// discarded, and measures it.
inline ProcessRun RunProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText(env);
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    const double start = WallMs();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (done < 0) return run;
        run.peakAnonMb = std::max(run.peakAnonMb, StatusMb(pid, "RssAnon"));
        run.peakFileMb = std::max(run.peakFileMb, StatusMb(pid, "RssFile"));
        ::usleep(5000);
    }
    run.wallMs = WallMs() - start;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.cpuMs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

}  // namespace hh::bench
