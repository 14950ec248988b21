// Loading a level as the loading scene does at its end: the scene built from its file, its objects
// created, its colliders added and its navigation mesh baked, up to the end of its first frame.
// Uses the levels scenes/1.json to 15.json that exist, else the test house.
//
//   level_load_bench [--runs N]
//
// Prints one JSON line: per level the best and the median of N loads (from the main menu each
// time), wall and this thread's CPU time in ms, and the worst level's best load as worst_ms
// (target < 150).
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchGame.h"

int main(int argc, char** argv) {
    using namespace hh::bench;
    int runs = 7;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));

    Game game;
    if (!game.error.empty()) return Fail("level_load", game.error);
    hh::Engine& engine = *game.engine;
    nlohmann::json levels = nlohmann::json::object();
    double worst = 0.0;
    std::string worstLevel;
    for (const std::string& level : LevelScenes()) {
        std::vector<double> wall, cpu;
        for (int r = 0; r < runs; ++r) {
            std::string error;
            if (!engine.LoadSceneNow("MainMenu", &error)) return Fail("level_load", error);
            engine.Frame(1.0 / 60.0);
            const double w = WallMs(), c = ThreadCpuMs();
            if (!engine.LoadSceneNow(level, &error)) return Fail("level_load", error);
            engine.Frame(1.0 / 60.0);
            wall.push_back(WallMs() - w);
            cpu.push_back(ThreadCpuMs() - c);
        }
        const double best = Quantile(wall, 0.0);
        levels[level] = {{"best_ms", best},
                         {"median_ms", Quantile(wall, 0.5)},
                         {"best_cpu_ms", Quantile(cpu, 0.0)},
                         {"median_cpu_ms", Quantile(cpu, 0.5)}};
        if (best > worst) {
            worst = best;
            worstLevel = level;
        }
    }
    Print({{"bench", "level_load"},
           {"runs", runs},
           {"levels", levels},
           {"worst_level", worstLevel},
           {"worst_ms", worst},
           {"target_worst_ms", 150}});
    return 0;
}
