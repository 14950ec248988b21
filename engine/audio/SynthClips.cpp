/*
 * Turns sound names into synthesised clips and keeps the finished ones in a cache. A name is first
 * mapped to its canonical form, then looked up in a fixed catalogue or dispatched by Generate() to
 * the recipe that builds it. Get() makes one clip on demand, while Preload() makes a batch on
 * several threads and fills the cache once they have joined. The cache has no lock, so Get() and
 * Preload() on one object must not overlap.
 */
#include "engine/audio/SynthClips.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "engine/audio/SynthRecipes.h"

namespace hh {

namespace {

// These counts drive the catalogue, Variants() and Generate() together. They must stay at 9 or
// below, because VariantOf() reads a single digit.
constexpr int kPlayerSteps = 4;
constexpr int kEnemySteps = 3;

// The result views either a literal or the caller's own characters, so it must not outlive the
// argument.
std::string_view Canonical(std::string_view name) {
    if (name == "footstep_player") return "footstep_player_1";
    if (name == "footstep_enemy") return "footstep_enemy_1";
    return name;
}

// "footstep_player_3" -> 3 when `name` is `base` + "_" + a variant number in 1..count; else 0.
int VariantOf(std::string_view name, std::string_view base, int count) {
    // The size test comes first so that the index is in range. For "footstep_player_3" the base
    // has 15 characters and the name 17, leaving exactly the underscore and one digit.
    if (name.size() != base.size() + 2 || name.substr(0, base.size()) != base || name[base.size()] != '_')
        return 0;
    // A non-digit lands outside 1..count and is rejected like a variant too high: '5' with count 4
    // gives 0.
    const int v = name.back() - '0';
    return v >= 1 && v <= count ? v : 0;
}

}  // namespace

// Built once on first call and never changed afterwards, so pointers to its entries stay valid and
// can serve as identities, as Preload() uses them. A name added here also needs a branch in
// Generate().
const std::vector<SynthClipInfo>& SynthClips::Catalogue() {
    static const std::vector<SynthClipInfo> kCatalogue = [] {
        std::vector<SynthClipInfo> c;
        for (int v = 1; v <= kPlayerSteps; ++v)
            c.push_back({"footstep_player_" + std::to_string(v), 0.2, 0.5, false});
        for (int v = 1; v <= kEnemySteps; ++v)
            c.push_back({"footstep_enemy_" + std::to_string(v), 0.35, 0.8, false});
        c.push_back({"door_open", 1.0, 2.5, false});
        c.push_back({"door_close", 0.8, 2.0, false});
        c.push_back({"lock_open", 0.5, 1.5, false});
        c.push_back({"pick", 0.2, 0.6, false});
        c.push_back({"throw", 0.3, 0.8, false});
        c.push_back({"eat", 0.6, 1.5, false});
        c.push_back({"land", 0.4, 1.0, false});
        c.push_back({"jump", 0.25, 0.6, false});
        c.push_back({"catch_sting", 2.0, 5.0, false});
        c.push_back({"menu_music", 20.0, 40.0, true});
        c.push_back({"level_music", 20.0, 40.0, true});
        c.push_back({"chase_music", 8.0, 20.0, true});
        c.push_back({"loading_music", 8.0, 20.0, true});
        return c;
    }();
    return kCatalogue;
}

const SynthClipInfo* SynthClips::Find(std::string_view name) {
    name = Canonical(name);
    for (const SynthClipInfo& info : Catalogue()) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

// The two footstep aliases must be tested before Find(), which would resolve them to their first
// variant. A numbered name such as "footstep_enemy_2" yields only itself.
std::vector<std::string> SynthClips::Variants(std::string_view name) {
    auto list = [](std::string_view base, int count) {
        std::vector<std::string> v;
        for (int i = 1; i <= count; ++i) v.push_back(std::string(base) + "_" + std::to_string(i));
        return v;
    };
    if (name == "footstep_player") return list(name, kPlayerSteps);
    if (name == "footstep_enemy") return list(name, kEnemySteps);
    if (!Find(name)) return {};
    return {std::string(name)};
}

std::shared_ptr<const AudioClip> SynthClips::Generate(std::string_view requested) {
    const std::string_view name = Canonical(requested);
    const std::string n(name);
    // A result of 0 means no match and falls through to the next test.
    if (const int v = VariantOf(name, "footstep_player", kPlayerSteps)) return synth::FootstepPlayer(n, v);
    if (const int v = VariantOf(name, "footstep_enemy", kEnemySteps)) return synth::FootstepEnemy(n, v);
    if (name == "door_open") return synth::DoorOpen(n);
    if (name == "door_close") return synth::DoorClose(n);
    if (name == "lock_open") return synth::LockOpen(n);
    if (name == "pick") return synth::Pick(n);
    if (name == "throw") return synth::Throw(n);
    if (name == "eat") return synth::Eat(n);
    if (name == "land") return synth::Land(n);
    if (name == "jump") return synth::Jump(n);
    if (name == "catch_sting") return synth::CatchSting(n);
    if (name == "menu_music") return synth::MenuMusic(n);
    if (name == "level_music") return synth::LevelMusic(n);
    if (name == "chase_music") return synth::ChaseMusic(n);
    if (name == "loading_music") return synth::LoadingMusic(n);
    return nullptr;
}

std::shared_ptr<const AudioClip> SynthClips::Get(std::string_view requested) {
    const std::string_view name = Canonical(requested);
    // The lookup uses the canonical name, so "footstep_enemy" and "footstep_enemy_1" share one
    // cached clip. The map's transparent comparator accepts the view without building a string.
    if (const auto it = cache.find(name); it != cache.end()) return it->second;
    auto clip = Generate(name);
    // A null result is not stored, so cached pointers are non-null and MemoryBytes() can
    // dereference them unchecked.
    if (clip) cache.emplace(std::string(name), clip);
    return clip;
}

void SynthClips::PreloadAll(int threads) {
    std::vector<std::string> names;
    for (const SynthClipInfo& info : Catalogue()) names.push_back(info.name);
    Preload(names, threads);
}

std::vector<std::string> SynthClips::EffectNames() {
    std::vector<std::string> names;
    for (const SynthClipInfo& info : Catalogue()) {
        if (!info.loops) names.push_back(info.name);
    }
    return names;
}

std::vector<std::string> SynthClips::MusicNames() {
    std::vector<std::string> names;
    for (const SynthClipInfo& info : Catalogue()) {
        if (info.loops) names.push_back(info.name);
    }
    return names;
}

void SynthClips::Preload(const std::vector<std::string>& names, int threads) {
    std::vector<const SynthClipInfo*> todo;
    for (const std::string& name : names) {
        const SynthClipInfo* info = Find(name);
        // Comparing catalogue pointers removes duplicates even when an alias and its first variant
        // are both requested.
        if (info && !cache.contains(info->name) && std::find(todo.begin(), todo.end(), info) == todo.end()) {
            todo.push_back(info);
        }
    }
    if (todo.empty()) return;
    // Longest first, so the music loops do not end up last on one thread.
    std::stable_sort(todo.begin(), todo.end(), [](const SynthClipInfo* a, const SynthClipInfo* b) {
        return a->maxLength > b->maxLength;
    });
    // Sized before any thread starts and never resized, so each worker can write its own slots
    // without a lock.
    std::vector<std::shared_ptr<const AudioClip>> made(todo.size());
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min<int>(threads, static_cast<int>(todo.size()));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic increment hands each index to exactly one worker, and a thread that finishes
        // early simply takes the next clip.
        for (std::size_t i = next++; i < todo.size(); i = next++) made[i] = Generate(todo[i]->name);
    };
    // The calling thread works too; if no thread can be started, it does everything.
    std::vector<std::thread> pool;
    // Starts at 1 because the caller is the remaining worker: threads = 4 starts three.
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            // Threads already started keep running, and the shared counter spreads the remaining
            // clips over them and the caller.
            break;
        }
    }
    work();
    // Joining must precede the loop below, which reads what the workers wrote; they also hold
    // references to this function's locals.
    for (std::thread& t : pool) t.join();
    for (std::size_t i = 0; i < todo.size(); ++i) {
        if (made[i]) cache.emplace(todo[i]->name, made[i]);
    }
}

std::size_t SynthClips::MemoryBytes() const {
    std::size_t bytes = 0;
    for (const auto& [name, clip] : cache) bytes += clip->MemoryBytes();
    return bytes;
}

}  // namespace hh
