// libFuzzer target: the preferences file as the game finds it on disk, whatever its bytes. Loading
// never fails; a damaged file is copied aside byte for byte before anything replaces it; what was
// read is saved as a clean file that reads back the same, entry for entry and bit for bit.
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;
using hh::PreferenceStore;
using hh::fuzz::Check;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool SameValue(const PreferenceStore& a, const PreferenceStore& b, const std::string& key) {
    if (a.TypeOf(key) != b.TypeOf(key) || !a.TypeOf(key)) return false;
    switch (*a.TypeOf(key)) {
        case PreferenceStore::Type::Int:
            return a.GetInt(key) == b.GetInt(key);
        case PreferenceStore::Type::Float:
            return std::bit_cast<std::uint32_t>(a.GetFloat(key)) == std::bit_cast<std::uint32_t>(b.GetFloat(key));
        case PreferenceStore::Type::String:
            return a.GetString(key) == b.GetString(key);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static hh::fuzz::ScratchDir scratch;
    const fs::path dir = scratch.Path() / "prefs";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(dir / "prefs.txt", std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The store reports damage on stderr; keep a long run's output readable.
    std::fflush(stderr);
    const int savedStderr = ::dup(2);
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (sink) ::dup2(::fileno(sink), 2);

    {
        PreferenceStore store(dir);
        const PreferenceStore::LoadReport& report = store.LastLoad();
        Check(report.fileFound, "an existing file was not found");
        Check(report.damaged == !report.problem.empty(), "damage and its message disagree:", report.problem);
        if (report.damaged && !bytes.empty()) {
            Check(!report.backup.empty(), "a damaged file was not copied aside:", report.problem);
            Check(ReadAll(report.backup) == bytes, "the copy of a damaged file differs from it");
        }
        for (const std::string& key : store.Keys()) Check(store.TypeOf(key).has_value(), "a key without a type:", key);

        Check(store.Flush(), "saving what was read failed");
        PreferenceStore again(dir);
        Check(!again.LastLoad().damaged, "a file the store saved reads as damaged:", again.LastLoad().problem);
        Check(again.Keys() == store.Keys(), "the saved file holds other keys");
        for (const std::string& key : store.Keys()) Check(SameValue(store, again, key), "a value changed on saving:", key);
    }

    std::fflush(stderr);
    if (savedStderr >= 0) {
        ::dup2(savedStderr, 2);
        ::close(savedStderr);
    }
    if (sink) std::fclose(sink);
    return 0;
}
