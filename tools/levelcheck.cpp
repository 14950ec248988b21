// levelcheck: refuses a level with a fault and names what and where, one line per fault:
//
//   scenes/7.json: the patrol point is inside "House/Shell/HallWall", at PatrolPoints/P3 (4.00, 0.00, 2.10)
//
// and a one-line summary for each level that passes. Designers run it after editing a level; CI runs
// it on every level of the project's scene list.
//
//   levelcheck [--content DIR] [LEVEL...]
//
// Without levels it checks every scene of the project's list whose name is a level number 1 to 15.
// Exit status: 0 all pass, 1 a fault was found, 2 bad arguments or an unreadable project.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Runner.h"
#include "tools/LevelChecker.h"

namespace {

const char* const kUsage =
    "usage: levelcheck [--content DIR] [LEVEL...]\n"
    "  Checks level scenes (default: every level 1-15 of the project's scene list) and prints\n"
    "  one line per fault. --content: the scenes folder (default: the game's own).\n";

}  // namespace

int main(int argc, char** argv) {
    hh::RunOptions options;
    std::vector<std::string> levels;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--content") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "levelcheck: --content needs a folder\n%s", kUsage);
                return 2;
            }
            options.contentDir = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "levelcheck: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            levels.push_back(arg);
        }
    }
    // The engine's own messages (a bake that failed, a refused file) come back in the faults.
    hh::Log::SetQuiet(true);
    hh::LevelChecker checker(hh::FindContentDir(options, argv[0]));
    if (levels.empty()) {
        std::string error;
        auto listed = checker.ListedLevels(&error);
        if (!listed) {
            std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
            return 2;
        }
        levels = *listed;
        if (levels.empty()) {
            std::puts("levelcheck: no level (a scene named 1 to 15) in the project's scene list");
            return 0;
        }
    }
    int failed = 0;
    for (const std::string& level : levels) {
        const hh::LevelReport report = checker.Check(level);
        for (const std::string& line : report.Lines()) std::puts(line.c_str());
        if (!report.Passed()) ++failed;
    }
    if (failed > 0) std::printf("levelcheck: %d of %zu levels refused\n", failed, levels.size());
    return failed > 0 ? 1 : 0;
}
