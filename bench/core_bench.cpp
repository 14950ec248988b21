// What the engine core costs: stepping many live sequences, loading a large
// scene, and a preference write of an unchanged value once a frame.
// Prints one JSON line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "engine/prefs/PreferenceStore.h"

namespace hh {
namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Ticker : Component {
    int ticks = 0;
    float period = 0.5f;
    Sequence Wander() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
            co_await WaitSeconds(period);
        }
    }
    static void Register(TypeBuilder<Ticker>& t) { t.Field("period", &Ticker::period).Field("ticks", &Ticker::ticks); }
};

std::string BigScene(int objects) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < objects; ++i) {
        if (i) s += ",";
        s += R"({"name": "Box)" + std::to_string(i) + R"(", "tag": "Furniture", "position": [)" +
             std::to_string(i % 40) + ", 0, " + std::to_string(i / 40) +
             R"(], "rotation": [0, 45, 0], "components": [{"type": "Ticker", "period": 0.25}],
               "children": [{"name": "Part", "position": [0, 1, 0]}]})";
    }
    return s + "]}";
}

}  // namespace
}  // namespace hh

int main() {
    using namespace hh;
    Log::SetQuiet(true);
    auto dir = std::filesystem::temp_directory_path() / "hh-core-bench";
    std::filesystem::remove_all(dir);
    PreferenceStore prefs(dir);
    EngineConfig cfg;
    Engine engine(cfg);
    engine.SetPrefs(&prefs);
    engine.Types().Add<Ticker>("Ticker");

    // 10,000 live sequences: half waiting a frame, half waiting seconds.
    auto* holder = engine.CreateObject("Holder");
    for (int i = 0; i < 10000; ++i) {
        auto* t = engine.CreateObject("T", holder)->AddComponent<Ticker>();
        t->period = (i % 2) ? 0.0f : 0.5f;
        t->Wander();
    }
    engine.Frame(1.0 / 60.0);
    const int frames = 600;
    auto t0 = Clock::now();
    for (int f = 0; f < frames; ++f) engine.Frame(1.0 / 60.0);
    double seqMs = Ms(Clock::now() - t0) / frames;
    size_t running = engine.GetScheduler().RunningSequences();
    engine.Destroy(holder);
    engine.Frame(1.0 / 60.0);

    // A 2,000-object scene (1,000 roots with a child each), loaded from text
    // over an empty scene; the unload of a 4,000-object one timed apart.
    engine.Scenes().AddSceneText("empty", R"({"objects": []})");
    auto timeLoad = [&](const char* name) {
        auto t1 = Clock::now();
        std::string err;
        if (!engine.LoadSceneNow(name, &err)) {
            std::fprintf(stderr, "%s\n", err.c_str());
            std::exit(1);
        }
        return Ms(Clock::now() - t1);
    };
    std::string text = BigScene(1000);
    engine.Scenes().AddSceneText("big", text);
    engine.Scenes().AddSceneText("bigger", BigScene(2000));
    double bestLoad = 1e9, bestUnload = 1e9;
    for (int i = 0; i < 5; ++i) {
        timeLoad("empty");
        bestLoad = std::min(bestLoad, timeLoad("big"));
        timeLoad("bigger");
        bestUnload = std::min(bestUnload, timeLoad("empty"));
    }

    // The main menu writes the music volume every frame.
    prefs.SetFloat("MusicVolume", 0.8f);
    const int writes = 10'000'000;
    auto t2 = Clock::now();
    for (int i = 0; i < writes; ++i) prefs.SetFloat("MusicVolume", 0.8f);
    double prefNs = std::chrono::duration<double, std::nano>(Clock::now() - t2).count() / writes;

    std::printf("{\"sequences\":%zu,\"sequence_step_ms_per_frame\":%.4f,\"scene_objects\":%d,\"scene_load_ms\":%.3f,"
                "\"scene_bytes\":%zu,\"unload_4000_objects_ms\":%.3f,\"unchanged_pref_write_ns\":%.2f}\n",
                running, seqMs, 2000, bestLoad, text.size(), bestUnload, prefNs);
    std::filesystem::remove_all(dir);
    return 0;
}
