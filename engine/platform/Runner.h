#pragma once
// The game's runner: command-line options, the windowed or headless frame
// loop, and the automation protocol on standard input and output.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Settings.h"

namespace hh {

class Engine;
class TypeRegistry;
class AutomationOps;

struct RunOptions {
    bool headless = false;
    bool automation = false;
    double frameTime = 1.0 / 60.0;     // headless fixed frame time, seconds (--dt)
    uint64_t seed = 1;                 // --seed; windowed runs without it seed from the clock
    bool seedGiven = false;
    std::string scene;                 // start scene; empty: the first of the scene list
    long long frames = -1;             // stop after this many frames (-1: run until quit)
    std::filesystem::path prefsDir;    // empty: the user's data folder
    std::filesystem::path contentDir;  // empty: found beside the executable
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;                 // --no-vsync: frames as fast as they come
    float renderScale = 0.0f;          // --render-scale: the 3D view's share of the screen's resolution, 0.25..1;
                                       // 0: chosen by the platform (the web follows the frame rate), else 1
    float maxPixelRatio = 2.0f;        // --pixel-ratio (web): device pixels per CSS pixel at most, 0.5..4
    std::array<int, 4> safeInsets{};   // --safe-area: left, top, right, bottom pixels kept clear (a notch)
    bool debugDraw = false;
    bool quiet = false;
    SettingsOverrides settings;        // --settings, --switch-url, --ca-file, --ads-fill
    long long screenshotFrame = -1;    // --screenshot-at: after this window frame (1 = the first) ...
    std::filesystem::path screenshotFile;  // ... write the screen to this PNG
};

/// What the game plugs into the engine.
struct GameHooks {
    std::function<void(TypeRegistry&)> registerTypes;
    std::function<void(Engine&, AutomationOps&)> extendAutomation;
    /// When set, a headless run without automation hands its frames to this once the start scene
    /// has loaded, instead of the runner's own loop: a game's own driver of the same engine (a bot
    /// that plays a level). `frameTime` is the fixed frame time, seconds; returns the exit code.
    std::function<int(Engine&, double frameTime)> runFrames;
};

/// Parses arguments (without the program name). On a bad argument returns
/// nullopt and sets `error`; `--help` sets `helpShown` and returns nullopt.
std::optional<RunOptions> ParseRunOptions(const std::vector<std::string>& args, std::string* error,
                                          bool* helpShown);
std::string RunUsage();

/// The content folder: --content, $HOLLOWHOUSE_CONTENT, scenes/ beside the
/// executable, ../share/hollowhouse/scenes, or the source tree's scenes/.
std::filesystem::path FindContentDir(const RunOptions& options, const char* argv0);

/// Runs the game; returns the process exit code.
int RunGame(const RunOptions& options, const GameHooks& hooks, const char* argv0);

}  // namespace hh
