// Cost of turning a typical in-level interface into quads (UiPainter, the CPU
// half of the interface renderer) on the reference phone's 2400 × 1080: about
// thirty widgets (context buttons with labels, stamina bar, throw slider, key
// icon, minimap, joystick set, look area, a hint text in Cyrillic) with the
// joystick held and moving. Prints one JSON line: quads and draw calls per
// frame, time per frame and heap allocations per frame in steady state.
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
#include "engine/render/GlyphAtlas.h"
#include "engine/render/UiBatch.h"
#include "engine/render/UiMetrics.h"
#include "engine/render/UiPainter.h"
#include "engine/render/UiSprites.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"



namespace {

// Anchors and pivot are all zero, so x and y are the rectangle's own corner measured from the
// parent's corner, and w and h are its full size, all in canvas units, not pixels. The result is
// one component object without a trailing comma, so callers go on with a comma before the next
// component.
std::string Box(int x, int y, int w, int h) {
    return R"({"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) + ", " +
           std::to_string(h) + "]}";
}

// Builds the scene as JSON text by joining widget fragments under one canvas. Texts are pasted in
// unescaped, so a label holding a quote or a backslash would break the JSON.
std::string Scene() {
    std::string c;
    // The comma goes in front of each fragment but the first, so the joined list never starts or
    // ends with one.
    auto add = [&](const std::string& s) { c += (c.empty() ? "" : ",") + s; };
    const char* labels[] = {"Pick up", "Open", "Hide", "Eat", "Drop", "Leave"};
    // The bound must match the number of labels. A 110 unit pitch with 96 unit buttons leaves 14
    // between them; the last one spans 570 to 666.
    for (int i = 0; i < 6; ++i)
        add(R"({"name": "B)" + std::to_string(i) + R"(", "components": [)" +
            Box(1040, 20 + i * 110, 220, 96) +
            R"(, {"type": "Image", "shape": "rounded", "color": [0.1, 0.1, 0.1, 0.75]}, {"type": "Button"}],
               "children": [{"name": "Label", "components": [{"type": "Text", "text": ")" +
            labels[i] + R"(", "fontSize": 34, "alignment": "middleCenter", "color": [1, 1, 1, 1]}]}]})");
    add(R"({"name": "Stamina", "components": [)" + Box(20, 20, 400, 24) +
        R"(, {"type": "Image", "shape": "rounded", "color": [0, 0, 0, 0.5]}], "children": [{"name": "Fill",
           "components": [{"type": "Image", "shape": "rounded", "color": [0.9, 0.8, 0.2, 1],
           "fillMethod": "horizontal", "fillAmount": 0.6}]}]})");
    add(R"({"name": "Key", "components": [)" + Box(440, 10, 48, 48) +
        R"(, {"type": "Image", "sprite": "circle"}]})");
    // The texture name has to match the one the lookup in main knows; other names get 0 there.
    add(R"({"name": "Map", "components": [)" + Box(680, 10, 160, 160) +
        R"(, {"type": "Image", "texture": "minimap",
           "shape": "circle"}]})");
    add(R"({"name": "Force", "components": [)" + Box(20, 70, 400, 50) +
        R"(, {"type": "Slider", "value": 0.4}]})");
    add(R"({"name": "Look", "components": [)" + Box(640, 0, 640, 720) + R"(, {"type": "TouchArea"}]})");
    add(R"({"name": "Stick", "components": [)" + Box(40, 420, 260, 260) + R"(, {"type": "Joystick"}]})");
    add(R"({"name": "Run", "components": [)" + Box(800, 560, 120, 120) + R"(, {"type": "TouchButton"}]})");
    add(R"({"name": "Jump", "components": [)" + Box(660, 560, 120, 120) + R"(, {"type": "TouchButton"}]})");
    add(R"({"name": "Pause", "components": [)" + Box(560, 10, 96, 96) +
        R"(, {"type": "Image", "shape": "circle", "color": [0, 0, 0, 0.5]}, {"type": "Button"}], "children": [
           {"name": "Sign", "components": [{"type": "Text", "text": "II", "fontSize": 40, "alignment": "middleCenter",
           "color": [1, 1, 1, 1]}]}]})");
    add(R"({"name": "Hint", "components": [)" + Box(20, 210, 600, 200) +
        R"(, {"type": "Text", "text": "Найди ключ, чтобы открыть дверь", "fontSize": 28, "color": [1, 1, 1, 1]}]})");
    add(R"({"name": "Notice", "components": [)" + Box(400, 300, 480, 60) +
        R"(, {"type": "Panel", "color": [0, 0, 0, 0.6]}], "children": [{"name": "Text", "components": [{"type": "Text",
           "text": "Du hast den Schlüssel gefunden", "fontSize": 26, "alignment": "middleCenter",
           "color": [1, 1, 1, 1]}]}]})");
    // Inactive, but still loaded with the rest. Made active, it would span 1280 by 720 units over
    // the other widgets.
    add(R"({"name": "Options", "active": false, "components": [)" + Box(0, 0, 1280, 720) +
        R"(, {"type": "Panel"}], "children": [{"name": "Title", "components": [{"type": "Text", "text": "Options"}]}]})");
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + c +
           "]}]}";
}

}  // namespace

int main() {
    hh::Log::SetQuiet(true);
    hh::Engine engine(hh::EngineConfig{});
    // Both sets of types are registered before the scene loads, because its components are named
    // by type in the text.
    hh::RegisterUiTypes(engine.Types());
    hh::RegisterInputTypes(engine.Types());
    auto* input = engine.AddSystem(std::make_unique<hh::Input>());
    auto* ui = engine.AddSystem(
        std::make_unique<hh::UiSystem>(hh::UiMetrics::kPhoneWidth, hh::UiMetrics::kPhoneHeight));
    engine.Scenes().AddSceneText("bench", Scene());
    std::string err;
    if (!engine.LoadSceneNow("bench", &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    hh::GlyphAtlas atlas;
    if (!atlas.LoadDefaultFonts(&err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    hh::AddBuiltinSprites(atlas);
    hh::UiPainter painter(atlas);
    // One batch serves every frame, so storage it has grown during the warm-up can be used again
    // in the measured frames.
    hh::UiBatch batch;
    const hh::TextureLookup textures = [](std::string_view name) { return name == "minimap" ? 1u : 0u; };

    // Follows from the Stick's box: (40 + 260 / 2) * 1.5 = 255 and (420 + 260 / 2) * 1.5 = 825.
    // Moving or resizing that box means changing this too.
    const hh::Vec2 stick(255, 825);  // the joystick's centre at 1.5 px a unit
    // Touch 1 is never lifted, and each later move uses the same id, so the stick stays held for
    // the whole run.
    input->Queue(hh::InputEvent::TouchDown(1, stick));
    // The move is queued before the frame that consumes it, and the quads are built from the state
    // after that frame. The drag repeats every 60 frames: at i = 30 the offset is (75, -40), and
    // at 60 it jumps back to the centre.
    auto step = [&](int i) {
        const float t = static_cast<float>(i % 60) / 60.0f;
        input->Queue(hh::InputEvent::TouchMove(1, stick + hh::Vec2(150.0f * t, -80.0f * t)));
        engine.Frame(1.0 / 60.0);
        painter.Build(engine, textures, batch);
    };
    // 120 frames are two full drags, so each stick position has been drawn before counting starts.
    for (int i = 0; i < 120; ++i) step(i);  // warm up: glyphs baked, buffers at their size
    // 50 whole drags, so each stick position weighs the same in the averages.
    const int frames = 3000;
    double buildMs = 0.0;
    long allocations = 0;
    // Repeats the body of step instead of calling it, since the clock and the allocation counter
    // must enclose Build alone and leave out the engine's frame.
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i % 60) / 60.0f;
        input->Queue(hh::InputEvent::TouchMove(1, stick + hh::Vec2(150.0f * t, -80.0f * t)));
        engine.Frame(1.0 / 60.0);
        // Read outside the two clock readings, so the counter's own cost stays out of the time.
        const long before = hh::bench::Allocations();
        const auto t0 = std::chrono::steady_clock::now();
        painter.Build(engine, textures, batch);
        const auto t1 = std::chrono::steady_clock::now();
        allocations += hh::bench::Allocations() - before;
        buildMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    }
    // Quads, draw calls and atlas figures are the state after the last frame, not averages; only
    // the time and the allocations are divided by the frame count. With three decimals, a single
    // allocation in 3000 frames prints as 0.000 and two as 0.001.
    std::printf(
        "{\"bench\": \"ui_draw\", \"frames\": %d, \"screen\": \"%dx%d\", \"widgets\": %zu, \"quads\": %zu, "
        "\"draw_calls\": %zu, \"atlas\": \"%dx%d\", \"glyphs\": %zu, \"build_ms_per_frame\": %.4f, "
        "\"build_allocations_per_frame\": %.3f}\n",
        frames, ui->ScreenWidth(), ui->ScreenHeight(), ui->DrawOrder().size(), batch.QuadCount(),
        batch.Commands().size(), atlas.Width(), atlas.Height(), atlas.GlyphCount(), buildMs / frames,
        static_cast<double>(allocations) / frames);
    return 0;
}
