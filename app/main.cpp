// Hollow House: the game's executable.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Runner.h"
#include "game/GameTypes.h"
#include "game/bot/AutoPlayer.h"
#include "game/bot/AutoplayOptions.h"

// Turns the command line into one game run. The bot's flags are parsed first, then the runner's,
// and the results become hooks for RunGame, whose return value is the exit status. A help request
// prints the usage to stdout and exits 0; a bad or conflicting command line prints the error and
// usage to stderr and exits 2.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    bool help = false;
    // The bot's flags are the game's own: taken out before the runner reads the rest.
    auto autoplay = hh::AutoplayOptions::Extract(args, &error);
    std::optional<hh::RunOptions> options;
    if (autoplay) options = hh::ParseRunOptions(args, &error, &help);
    // options is only filled once autoplay has parsed, so testing it first makes dereferencing
    // autoplay valid here and below.
    if (options && autoplay->mode != hh::AutoplayOptions::Mode::Off &&
        (!options->headless || options->automation)) {
        error = "--autoplay and --autoplay-idle need --headless and no --automation";
        options.reset();
    }
    if (!options) {
        if (help) {
            std::fputs((hh::RunUsage() + hh::AutoplayOptions::Usage()).c_str(), stdout);
            return 0;
        }
        std::fprintf(stderr, "hollowhouse: %s\n%s%s", error.c_str(), hh::RunUsage().c_str(),
                     hh::AutoplayOptions::Usage().c_str());
        return 2;
    }
    hh::GameHooks hooks;
    hooks.registerTypes = hh::RegisterGameTypes;
    hooks.extendAutomation = hh::RegisterGameAutomation;
    if (autoplay->mode != hh::AutoplayOptions::Mode::Off) {
        const hh::AutoplayOptions bot = *autoplay;
        hooks.runFrames = [bot](hh::Engine& engine, double frameTime) {
            return hh::AutoPlayer::Run(engine, frameTime, bot);
        };
    }
    return hh::RunGame(*options, hooks, argv[0]);
}
