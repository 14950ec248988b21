// Cost of the animation step: 40 enemy figures walking, running or stunned and
// 60 doors (a third of them swinging), the game's own controllers. Prints one
// JSON line: microseconds per frame of the AnimationSystem, mean and worst.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"

using namespace hh;

// Builds a scene of figures and doors as text, loads it into an engine and times the animation
// system alone over 3000 frames, 50 simulated seconds. A scene that fails to load ends the run
// with status 1.
int main() {
    Log::SetQuiet(true);
    EngineConfig cfg;
    cfg.contentDir = std::filesystem::path(HH_SOURCE_DIR) / "scenes";
    Engine engine(cfg);
    RegisterAnimTypes(engine.Types());
    // The engine takes ownership; the raw pointer is kept so the loop can call the system
    // directly.
    auto* system = engine.AddSystem(std::make_unique<AnimationSystem>());

    std::string objects;
    for (int i = 0; i < 40; ++i) {
        objects += (objects.empty() ? "" : ",") + std::string(R"({"name": "Enemy)") + std::to_string(i) +
                   R"(", "components": [{"type": "Animator", "controller": "enemy"}], "children": [
            {"name": "Body", "position": [0, 0.9, 0], "children": [{"name": "Head"}, {"name": "ArmL"}, {"name": "ArmR"}]},
            {"name": "LegL"}, {"name": "LegR"}]})";
    }
    for (int i = 0; i < 60; ++i)
        objects +=
            R"(,{"name": "Frame)" + std::to_string(i) +
            R"(", "children": [{"name": "Leaf", "components": [{"type": "Animator", "controller": "door"}]}]})";
    engine.Scenes().AddSceneText("bench", R"({"objects": [)" + objects + "]}");
    std::string err;
    if (!engine.LoadSceneNow("bench", &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    for (int i = 0; i < 40; ++i) {
        auto* a = engine.FindPath("Enemy" + std::to_string(i))->GetComponent<Animator>();
        // Speeds run from 0 to 6, so figures 0, 7, 14 and so on stand still. Every fifth figure is
        // dizzy, eight of the 40.
        a->SetFloat("WalkSpeed", static_cast<float>(i % 7));
        a->SetBool("Dizzy", i % 5 == 0);
    }
    const float dt = 1.0f / 60.0f;
    const int frames = 3000;
    double total = 0.0, worst = 0.0;
    for (int f = 0; f < frames; ++f) {
        // Every half second, 20 of the doors get a new target. Their indices alternate between
        // even and odd, so half open while the others close: at frame 0 door 0 opens and door 3
        // closes, at frame 30 they swap. This runs before the clock starts.
        if (f % 30 == 0)
            for (int i = 0; i < 60; i += 3)
                engine.FindPath("Frame" + std::to_string(i) + "/Leaf")
                    ->GetComponent<Animator>()
                    ->SetBool("OpenDoor", (f / 30 + i) % 2 == 0);
        auto t0 = std::chrono::steady_clock::now();
        // Calling the system directly, not through a whole engine frame, keeps other engine work
        // out of the figure.
        system->Animate(engine, dt, dt);
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        total += us;
        worst = std::max(worst, us);
    }
    std::printf(
        "{\"bench\": \"anim_step\", \"animators\": %zu, \"frames\": %d, \"mean_us\": %.1f, \"max_us\": "
        "%.1f}\n",
        system->AnimatorCount(), frames, total / frames, worst);
    return 0;
}
