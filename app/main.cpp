// Hollow House: the game's executable.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Runner.h"
#include "game/GameTypes.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    bool help = false;
    auto options = hh::ParseRunOptions(args, &error, &help);
    if (!options) {
        if (help) {
            std::fputs(hh::RunUsage().c_str(), stdout);
            return 0;
        }
        std::fprintf(stderr, "hollowhouse: %s\n%s", error.c_str(), hh::RunUsage().c_str());
        return 2;
    }
    hh::GameHooks hooks;
    hooks.registerTypes = hh::RegisterGameTypes;
    hooks.extendAutomation = hh::RegisterGameAutomation;
    return hh::RunGame(*options, hooks, argv[0]);
}
