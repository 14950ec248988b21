// Cost of the interface and input systems per frame: a menu-sized canvas
// (about 130 widgets) plus a control set, two fingers moving every frame
// (one on the joystick, one on the look area). Prints one JSON line: time
// per frame and heap allocations per frame in steady state, against the same
// engine with an empty scene.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "engine/input/Input.h"
#include "engine/input/InputTypes.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"



namespace {

// Returns the scene as JSON text. Without the interface it is one bare object; with it, a Canvas
// holds 8 panels of 7 buttons, each button with an Image and a Text child, and then the Controls
// group.
std::string Scene(bool withUi) {
    if (!withUi) return R"({"objects": [{"name": "Empty"}]})";
    std::string s = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)";
    for (int p = 0; p < 8; ++p) {
        s += R"({"name": "Panel)" + std::to_string(p) + R"(", "components": [{"type": "RectLayout",
            "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-100, -100]}, {"type": "Panel"}], "children": [)";
        for (int b = 0; b < 7; ++b) {
            if (b) s += ",";
            // Buttons stand 60 units apart and are 50 wide, so they never overlap: b = 0 gives x =
            // -200 and b = 6 gives 160.
            s += R"({"name": "B)" + std::to_string(b) + R"(", "components": [{"type": "RectLayout",
                "anchoredPosition": [)" +
                 std::to_string(b * 60 - 200) + R"(, 0], "sizeDelta": [50, 50]},
                {"type": "Button"}], "children": [{"name": "Sign", "components": [{"type": "Image"}]},
                {"name": "Label", "components": [{"type": "Text", "text": "Level"}]}]})";
        }
        // The comma is unconditional because Controls always follows the last panel; dropping that
        // group would leave invalid JSON.
        s += "]},";
    }
    s += R"({"name": "Controls", "children": [
        {"name": "Look", "components": [{"type": "RectLayout", "anchorMin": [0.5, 0], "anchorMax": [1, 1],
            "sizeDelta": [0, 0]}, {"type": "TouchArea"}]},
        {"name": "Move", "components": [{"type": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1],
            "pivot": [0, 1], "anchoredPosition": [40, -40], "sizeDelta": [200, 200]},
            {"type": "Joystick", "knob": "./Knob"}],
         "children": [{"name": "Knob", "components": [{"type": "RectLayout", "sizeDelta": [80, 80]},
            {"type": "Image"}]}]},
        {"name": "Jump", "components": [{"type": "RectLayout", "anchorMin": [1, 0], "anchorMax": [1, 0],
            "pivot": [1, 0], "sizeDelta": [120, 120]}, {"type": "TouchButton"}]}]}]}]})";
    return s;
}

struct Result {
    double msPerFrame;
    double allocationsPerFrame;
    size_t widgets;
};

// Builds a fresh engine for each call. The input and interface systems are installed in the empty
// run too, so their idle cost is part of the baseline.
Result Run(bool withUi, int frames) {
    hh::Engine engine(hh::EngineConfig{});
    hh::RegisterUiTypes(engine.Types());
    hh::RegisterInputTypes(engine.Types());
    auto* input = engine.AddSystem(std::make_unique<hh::Input>());
    auto* ui = engine.AddSystem(std::make_unique<hh::UiSystem>());
    engine.Scenes().AddSceneText("bench", Scene(withUi));
    std::string err;
    if (!engine.LoadSceneNow("bench", &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        std::exit(1);
    }
    const hh::Vec2 stick(140, 580), look(900, 300);
    // Both fingers go down once and are never lifted; the moves below reuse ids 1 and 2.
    input->Queue(hh::InputEvent::TouchDown(1, stick));
    input->Queue(hh::InputEvent::TouchDown(2, look));
    // The joystick finger drifts up to about (98, -49) from its start over 60 frames and jumps
    // back; the look finger goes along x by 3 units a frame, up to 297, and starts over after 100.
    auto step = [&](int i) {
        float t = static_cast<float>(i % 60) / 60.0f;
        input->Queue(hh::InputEvent::TouchMove(1, stick + hh::Vec2(100.0f * t, -50.0f * t)));
        input->Queue(hh::InputEvent::TouchMove(2, look + hh::Vec2(3.0f * static_cast<float>(i % 100), 0.0f)));
        engine.Frame(1.0 / 60.0);
    };
    // 120 frames take the joystick path through twice and the look path at least once, so
    // measuring meets no finger position for the first time.
    for (int i = 0; i < 120; ++i) step(i);  // warm up: buffers reach their size
    long before = hh::bench::Allocations();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) step(i);
    auto t1 = std::chrono::steady_clock::now();
    long allocations = hh::bench::Allocations() - before;
    // Dividing as double keeps rare allocations visible: 30 of them over 3000 frames come out as
    // 0.010.
    return Result{std::chrono::duration<double, std::milli>(t1 - t0).count() / frames,
                  static_cast<double>(allocations) / frames, ui->DrawOrder().size()};
}

}  // namespace

int main() {
    hh::Log::SetQuiet(true);
    // A multiple of both 60 and 100, so the measured span holds whole finger cycles: 50 of the
    // joystick's and 30 of the look's.
    const int frames = 3000;
    Result base = Run(false, frames);
    Result withUi = Run(true, frames);
    std::printf(
        "{\"bench\": \"ui_frame\", \"frames\": %d, \"widgets\": %zu, \"ms_per_frame\": %.4f, "
        "\"empty_scene_ms_per_frame\": %.4f, \"allocations_per_frame\": %.3f, "
        "\"empty_scene_allocations_per_frame\": %.3f}\n",
        frames, withUi.widgets, withUi.msPerFrame, base.msPerFrame, withUi.allocationsPerFrame,
        base.allocationsPerFrame);
    return 0;
}
