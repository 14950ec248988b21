// Simulation cost of a frame in a level while the enemy chases the player: the whole headless frame
// (input, physics ticks, every behaviour, navigation, sequences, animation, sound mixing, the
// interface's layout) at a fixed 1/60 s. The chase is started on the level's first frame and
// measured until it ends or the player is caught; then the level is loaded again, until `frames`
// chase frames are measured. Uses level 1 when it exists (scenes/1.json), else the test house
// with the shipped enemy prefab placed in its bedroom.
//
//   sim_frame_bench [--frames N]
//
// Prints one JSON line: mean_cpu_ms (target < 0.2), p50/p99/max of this thread's CPU time per
// frame, mean wall time, the frames measured, the chases run and how many ended in a catch.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "game/enemy/EnemyControl.h"
#include "game/player/FirstPersonController.h"

namespace {

// The test house has no enemy of its own: place the shipped one behind the padlocked door.
std::string TestHouseWithEnemy() {
    std::ifstream in(hh::bench::ContentDir() / "TestHouse.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json scene = nlohmann::json::parse(text.str(), nullptr, false, /*ignore_comments=*/true);
    if (!scene.is_object()) return "";
    scene["objects"].push_back({{"prefab", "enemy"}, {"position", {6, 0, 12.5}}, {"rotation", {0, 180, 0}}});
    return scene.dump();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace hh::bench;
    int frames = 3000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));

    Game game;
    if (!game.error.empty()) return Fail("sim_frame", game.error);
    hh::Engine& engine = *game.engine;
    std::string level = LevelScenes().front();
    if (level == "TestHouse") {
        level = "TestHouseWithEnemy";
        engine.Scenes().AddSceneText(level, TestHouseWithEnemy());
    }

    std::vector<double> cpu, wall;
    int chases = 0, catches = 0;
    constexpr int kMaxChases = 500;  // a level whose chase never lasts a frame must not spin for ever
    while (static_cast<int>(cpu.size()) < frames && chases < kMaxChases) {
        std::string error;
        if (!engine.LoadSceneNow(level, &error)) return Fail("sim_frame", error);
        engine.Frame(1.0 / 60.0);
        hh::EnemyControl* enemy = engine.FindComponent<hh::EnemyControl>();
        hh::FirstPersonController* player = engine.FindComponent<hh::FirstPersonController>();
        if (!enemy || !player) return Fail("sim_frame", "level " + level + " has no enemy or no player");
        enemy->ChaseSequence();  // as when it sees the player; the sequence belongs to the enemy
        ++chases;
        while (static_cast<int>(cpu.size()) < frames && enemy->isChasing && !player->isCaught &&
               engine.GetTime().timeScale > 0.0) {
            const double w = WallMs(), c = ThreadCpuMs();
            engine.Frame(1.0 / 60.0);
            cpu.push_back(ThreadCpuMs() - c);
            wall.push_back(WallMs() - w);
        }
        catches += player->isCaught ? 1 : 0;
    }
    if (cpu.empty()) return Fail("sim_frame", "the enemy never chased in " + level);
    Print({{"bench", "sim_frame"},
           {"level", level},
           {"frames", cpu.size()},
           {"chases", chases},
           {"catches", catches},
           {"mean_cpu_ms", Mean(cpu)},
           {"p50_cpu_ms", Quantile(cpu, 0.5)},
           {"p99_cpu_ms", Quantile(cpu, 0.99)},
           {"max_cpu_ms", Quantile(cpu, 1.0)},
           {"mean_wall_ms", Mean(wall)},
           {"target_mean_cpu_ms", 0.2}});
    return 0;
}
