// The shipped size: the game's executable and its content folder (scenes, prefabs, animations,
// materials, settings), everything a player downloads besides the system's shared libraries.
// Sound and textures are made at start-up, so the content is text.
//
//   size_bench [--binary FILE]
//
// Prints one JSON line: binary_bytes as built, stripped_bytes (a copy stripped with `strip`, as a
// release would ship it; null without strip), content_bytes, content_files and total_mb (stripped
// binary, or the built one without strip, plus content; target < 30).
#include <cstdio>
#include <string>

#include "bench/BenchGame.h"

int main(int argc, char** argv) {
    using namespace hh::bench;
    namespace fs = std::filesystem;
    const fs::path binary = GameBinary(argc, argv);
    std::error_code ec;
    const auto binaryBytes = fs::file_size(binary, ec);
    if (ec) return Fail("size", "no game executable at " + binary.string());

    std::string pattern = (fs::temp_directory_path() / "hh-size-bench-XXXXXX").string();
    nlohmann::json stripped = nullptr;
    if (::mkdtemp(pattern.data())) {
        const fs::path copy = fs::path(pattern) / "hollowhouse";
        if (RunProcess({"/usr/bin/strip", "-o", copy.string(), binary.string()}).status == 0)
            stripped = fs::file_size(copy, ec);
        fs::remove_all(pattern, ec);
    }

    std::uintmax_t contentBytes = 0;
    int contentFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(ContentDir())) {
        if (!entry.is_regular_file()) continue;
        contentBytes += entry.file_size();
        ++contentFiles;
    }
    const double shippedBinary = stripped.is_null() ? static_cast<double>(binaryBytes) : stripped.get<double>();
    Print({{"bench", "size"},
           {"binary_bytes", binaryBytes},
           {"stripped_bytes", stripped},
           {"content_bytes", contentBytes},
           {"content_files", contentFiles},
           {"total_mb", (shippedBinary + static_cast<double>(contentBytes)) / (1024.0 * 1024.0)},
           {"target_total_mb", 30}});
    return 0;
}
