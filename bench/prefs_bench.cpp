// Cost of the preference store's hot path (the main menu's every-frame SetFloat) and of a save.
// Prints one JSON line:
//   unchanged_set_ns   SetFloat of the value the key already holds (no change, no disk work)
//   changed_set_ns     SetFloat that changes the value (marks the store dirty)
//   get_float_ns       GetFloat of an existing key
//   unchanged_set_allocs  heap allocations during all the unchanged writes (should be 0)
//   flush_ms           Flush() of a store of `keys` entries: write temp file, fsync, rename, fsync dir
// Run a release build for meaningful numbers.

#include "AllocationCounter.h"
#include "engine/prefs/PreferenceStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

namespace {

double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace


int main() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "hh-prefs-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path dir = pattern;

    constexpr int kKeys = 40;  // about what the game keeps: settings, per-level progress
    constexpr long kCalls = 10'000'000;
    constexpr int kFlushes = 50;
    double unchangedNs = 0, changedNs = 0, getNs = 0, flushMs = 0;
    std::size_t unchangedAllocs = 0;
    {
        hh::PreferenceStore store(dir);
        for (int i = 0; i < kKeys; ++i) store.SetInt("Level" + std::to_string(i) + "Completed", i);
        store.SetFloat("MusicVolume", 0.8f);
        store.Flush();
        const std::string_view key = "MusicVolume";

        const long before = hh::bench::Allocations();
        double start = NowSeconds();
        for (long i = 0; i < kCalls; ++i) store.SetFloat(key, 0.8f);
        unchangedNs = (NowSeconds() - start) * 1e9 / kCalls;
        unchangedAllocs = hh::bench::Allocations() - before;

        float sum = 0;
        start = NowSeconds();
        for (long i = 0; i < kCalls; ++i) sum += store.GetFloat(key);
        getNs = (NowSeconds() - start) * 1e9 / kCalls;

        start = NowSeconds();
        for (long i = 0; i < kCalls; ++i) store.SetFloat(key, (i & 1) ? 0.25f : 0.5f);
        changedNs = (NowSeconds() - start) * 1e9 / kCalls;

        start = NowSeconds();
        for (int i = 0; i < kFlushes; ++i) {
            store.SetInt("Level0Completed", i + 100);
            store.Flush();
        }
        flushMs = (NowSeconds() - start) * 1e3 / kFlushes;
        if (sum < 0) std::puts("");  // keeps the read loop from being optimised away
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    std::printf(
        "{\"unchanged_set_ns\":%.2f,\"changed_set_ns\":%.2f,\"get_float_ns\":%.2f,"
        "\"unchanged_set_allocs\":%zu,\"flush_ms\":%.3f,\"keys\":%d}\n",
        unchangedNs, changedNs, getNs, unchangedAllocs, flushMs, kKeys + 1);
    return 0;
}
