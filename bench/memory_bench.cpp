// Peak resident memory of the game in a level: the game's executable, headless, started in each
// level (scenes/1.json to 15.json that exist, else the test house) and run for a minute of frames.
// Also started in the main menu for comparison. Then the same in a window at 1280x720 without
// v-sync through SDL's offscreen driver (Mesa's software rasteriser: its buffers count too), a
// tenth of the frames; null where no window can open.
//
//   memory_bench [--frames N] [--binary FILE]
//
// Prints one JSON line: per scene, headless and in the window, peak_rss_mb (the kernel's high-water
// mark) with the largest samples of anonymous (anon_mb) and file-backed (file_mb) resident memory,
// and the largest of the levels' peaks as worst_mb (target < 150), the window's counted when there
// is one.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchGame.h"

int main(int argc, char** argv) {
    using namespace hh::bench;
    std::string frames = "3600";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--frames") frames = argv[i + 1];
    const std::string binary = GameBinary(argc, argv).string();
    const std::string prefs = (std::filesystem::temp_directory_path() / "hh-memory-bench-prefs").string();

    std::vector<std::string> scenes = LevelScenes();
    scenes.insert(scenes.begin(), "MainMenu");
    nlohmann::json peaks = nlohmann::json::object();
    nlohmann::json windowPeaks = nlohmann::json::object();
    double worst = 0.0;
    std::string worstScene;
    for (const std::string& scene : scenes) {
        const ProcessRun run = RunProcess({binary, "--headless", "--scene", scene, "--frames", frames, "--prefs",
                                           prefs, "--switch-url", "http://127.0.0.1:9/switch"});
        if (run.status != 0) return Fail("memory", "the game failed in scene " + scene + ": " + binary);
        peaks[scene] = {{"peak_rss_mb", run.peakRssMb}, {"anon_mb", run.peakAnonMb}, {"file_mb", run.peakFileMb}};
        const ProcessRun window =
            RunProcess({binary, "--scene", scene, "--frames", std::to_string(std::max(1LL, std::stoll(frames) / 10)),
                        "--no-vsync", "--prefs", prefs, "--switch-url", "http://127.0.0.1:9/switch"},
                       {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
        windowPeaks[scene] = window.status == 0 ? nlohmann::json{{"peak_rss_mb", window.peakRssMb},
                                                                 {"anon_mb", window.peakAnonMb},
                                                                 {"file_mb", window.peakFileMb}}
                                                : nlohmann::json();
        const double peak = std::max(run.peakRssMb, window.status == 0 ? window.peakRssMb : 0.0);
        if (scene != "MainMenu" && peak > worst) {
            worst = peak;
            worstScene = scene;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(prefs, ec);
    Print({{"bench", "memory"},
           {"frames", std::stoll(frames)},
           {"headless", peaks},
           {"window", windowPeaks},
           {"worst_scene", worstScene},
           {"worst_mb", worst},
           {"target_worst_mb", 150}});
    return 0;
}
