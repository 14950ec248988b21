// Start-up to the first frame of the main menu, leaving out the logo's fixed wait (the logo holds
// until the application's 180th frame; here the main menu is loaded as soon as the logo's first
// frame is done, as the logo would load it).
//
//   startup_bench [--runs N] [--binary FILE]
//
// Prints one JSON line. In-process, headless, best of N runs (each a new engine):
//   setup_ms        engine, project, systems, settings and the game's types
//   logo_ms         loading the logo scene and its first frame
//   menu_ms         loading the main menu and its first frame
//   total_ms        the three together; target < 300
//   *_cpu_ms        the same in this thread's CPU time
// and, running the game's executable with --headless --scene MainMenu --frames 1 (process start to
// exit, so also the process's own start and teardown): process_ms, process_cpu_ms; with a display
// or SDL's offscreen driver the same in a window without v-sync: window_process_ms (null when no
// window could open).
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchGame.h"

namespace hh::bench {
namespace {

struct Phases {
    double setup = 0, logo = 0, menu = 0;
    double setupCpu = 0, logoCpu = 0, menuCpu = 0;
    double Total() const { return setup + logo + menu; }
};

std::optional<Phases> RunOnce(std::string& error) {
    Phases p;
    double wall = WallMs(), cpu = ThreadCpuMs();
    auto lap = [&](double& wallOut, double& cpuOut) {
        const double w = WallMs(), c = ThreadCpuMs();
        wallOut = w - wall;
        cpuOut = c - cpu;
        wall = w;
        cpu = c;
    };
    Game game;
    if (!game.error.empty()) {
        error = game.error;
        return std::nullopt;
    }
    lap(p.setup, p.setupCpu);
    if (!game.engine->LoadSceneNow("Logo", &error)) return std::nullopt;
    game.engine->Frame(1.0 / 60.0);
    lap(p.logo, p.logoCpu);
    if (!game.engine->LoadSceneNow("MainMenu", &error)) return std::nullopt;
    game.engine->Frame(1.0 / 60.0);
    lap(p.menu, p.menuCpu);
    return p;
}

}  // namespace
}  // namespace hh::bench

int main(int argc, char** argv) {
    using namespace hh::bench;
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));

    std::optional<Phases> best;
    for (int r = 0; r < runs; ++r) {
        std::string error;
        std::optional<Phases> p = RunOnce(error);
        if (!p) return Fail("startup", error);
        if (!best || p->Total() < best->Total()) best = p;
    }

    const std::string binary = GameBinary(argc, argv).string();
    const std::string prefs = (std::filesystem::temp_directory_path() / "hh-startup-bench-prefs").string();
    ProcessRun headless, window;
    for (int r = 0; r < runs; ++r) {
        ProcessRun run = RunProcess({binary, "--headless", "--scene", "MainMenu", "--frames", "1", "--prefs", prefs,
                                     "--switch-url", "http://127.0.0.1:9/switch"});
        if (run.status != 0) return Fail("startup", "the game did not start headless: " + binary);
        if (r == 0 || run.wallMs < headless.wallMs) headless = run;
        // SDL's offscreen driver gives a real GL context with no display at all.
        run = RunProcess({binary, "--scene", "MainMenu", "--frames", "1", "--no-vsync", "--prefs", prefs,
                          "--switch-url", "http://127.0.0.1:9/switch"},
                         {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
        if (run.status == 0 && (window.status != 0 || run.wallMs < window.wallMs)) window = run;
    }
    std::error_code ec;
    std::filesystem::remove_all(prefs, ec);

    nlohmann::json line = {{"bench", "startup"},
                           {"runs", runs},
                           {"setup_ms", best->setup},
                           {"logo_ms", best->logo},
                           {"menu_ms", best->menu},
                           {"total_ms", best->Total()},
                           {"setup_cpu_ms", best->setupCpu},
                           {"logo_cpu_ms", best->logoCpu},
                           {"menu_cpu_ms", best->menuCpu},
                           {"total_cpu_ms", best->setupCpu + best->logoCpu + best->menuCpu},
                           {"target_total_ms", 300},
                           {"process_ms", headless.wallMs},
                           {"process_cpu_ms", headless.cpuMs},
                           {"window_process_ms", window.status == 0 ? nlohmann::json(window.wallMs) : nlohmann::json()},
                           {"window_process_cpu_ms", window.status == 0 ? nlohmann::json(window.cpuMs) : nlohmann::json()}};
    Print(line);
    return 0;
}
