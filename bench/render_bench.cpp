// What drawing the furnished two-floor benchmark house costs (the house in the shared bench
// folder: floors, walls, stairs and furniture boxes, each kind in its material), with seven
// hanging lamps, the player's torch, ten loose cubes, four swinging doors and a walking enemy of
// six parts, seen by the player's camera walking the player route at 4.2 m/s. Runs in a real
// window at 1280x720 without v-sync: under `xvfb-run -a` or with SDL_VIDEODRIVER=offscreen.
//
//   render_bench [--frames N] [--size WxH] [--render-scale S] [--screenshot-at FRAME FILE]... [PATH]
//
// Prints one JSON line. Frame times are wall time (steady_clock) per whole frame at a fixed 1/60 s
// step; sim_ms is the frame up to drawing (input, physics, behaviours, the walk), draw_ms issuing
// the 3D cameras and the interface, finish_ms waiting for the rasteriser to finish the frame (the
// renderer is told to wait each frame, so no frame's work hides in the next: an offscreen surface's
// swap does not wait), present_ms the buffer swap. *_cpu_ms are this (main) thread's CPU time;
// process_cpu_ms adds every thread's, where Mesa's software rasteriser does its work (LP_NUM_THREADS
// sets how many it uses). draw_calls and triangles are per frame; frames that wrote a screenshot
// are not timed.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/EngineSetup.h"
#include "engine/platform/Runner.h"
#include "engine/platform/Window.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace hh {
namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

constexpr double kDt = 1.0 / 60.0;  // seconds per frame
constexpr float kSpeed = 4.2f;      // metres/second along the route
constexpr float kEye = 1.6f;        // metres above the feet
constexpr float kReach = 0.25f;     // metres: a waypoint counts as reached

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

// Marks where drawing starts and ends inside the engine's frame: one is added before the
// RenderSystem, one after it (Draw hooks run in the order systems were added).
struct Marker : EngineSystem {
    double wallMs = 0.0, cpuMs = 0.0;
    void Draw(Engine&) override {
        wallMs = std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
        cpuMs = ThreadCpuMs();
    }
};

Json V(Vec3 v) {
    return Json::array({v.x, v.y, v.z});
}
Json C(float r, float g, float b) {
    return Json::array({r, g, b, 1.0f});
}

Json Box(const std::string& name, Vec3 lo, Vec3 hi, const std::string& material, bool collider) {
    Json comps = Json::array(
        {{{"type", "MeshRenderer"}, {"size", V(hi - lo)}, {"material", material}, {"isStatic", true}}});
    if (collider) comps.push_back({{"type", "BoxCollider"}, {"size", V(hi - lo)}});
    return {{"name", name}, {"position", V((lo + hi) * 0.5f)}, {"components", comps}};
}

Json Part(const std::string& name, Vec3 pos, Json renderer, Json children = Json::array()) {
    renderer["type"] = "MeshRenderer";
    return {{"name", name},
            {"position", V(pos)},
            {"components", Json::array({renderer})},
            {"children", children}};
}

// The level as scene data, so it loads (and merges) as a designer's level would.
std::string HouseScene(const Json& house) {
    Json objects = Json::array();
    Json level = Json::array();
    int furniture = 0;
    for (const Json& b : house["boxes"]) {
        Vec3 lo{b["min"][0], b["min"][1], b["min"][2]}, hi{b["max"][0], b["max"][1], b["max"][2]};
        std::string kind = b["kind"];
        std::string material = kind == "floor"    ? "floor_wood"
                               : kind == "wall"   ? (lo.y >= 3.1f ? "wallpaper_green" : "wallpaper")
                               : kind == "stairs" ? "stairs_wood"
                                                  : "";
        if (kind == "furniture") {
            // Mostly wooden pieces, some upholstered, a few metal.
            int i = furniture++;
            material = i % 7 == 3 ? "metal" : i % 4 == 1 ? "fabric" : "furniture";
        }
        level.push_back(Box(kind + std::to_string(level.size()), lo, hi, material, true));
    }
    // Ceilings: under the upper floor's slab (drawn by the slab itself) and a roof over the upper floor.
    level.push_back(Box("roof", {0, 6.0f, 0}, {20, 6.2f, 16}, "ceiling", false));
    objects.push_back({{"name", "House"}, {"children", level}});

    const Vec3 lamps[] = {{3.5f, 2.5f, 3.25f}, {10.0f, 2.5f, 3.0f},  {16.5f, 2.5f, 12.75f},
                          {6.0f, 2.6f, 8.0f},  {3.5f, 5.7f, 12.75f}, {16.5f, 5.7f, 3.25f},
                          {12.0f, 5.7f, 8.0f}};
    int n = 0;
    for (Vec3 p : lamps) {
        Json shade = Part("Shade", {0, 0, 0},
                          {{"primitive", "cone"},
                           {"radius", 0.22f},
                           {"height", 0.25f},
                           {"material", "lamp_shade"},
                           {"isStatic", true}});
        Json cord = Part("Cord", {0, 0.2f, 0},
                         {{"primitive", "cylinder"},
                          {"radius", 0.01f},
                          {"height", 0.4f},
                          {"segments", 6},
                          {"material", "metal"},
                          {"isStatic", true}});
        objects.push_back({{"name", "Lamp" + std::to_string(n++)},
                           {"position", V(p)},
                           {"components", Json::array({{{"type", "Light"},
                                                        {"color", C(1.0f, 0.78f, 0.5f)},
                                                        {"intensity", 1.0f},
                                                        {"range", 6.5f}}})},
                           {"children", Json::array({shade, cord})}});
    }
    n = 0;
    for (const Json& b : house["bodies"]) {
        Vec3 c{b["center"][0], b["center"][1], b["center"][2]};
        float s = b["size"];
        objects.push_back(Part("Cube" + std::to_string(n++), c,
                               {{"size", V(Vec3(s))}, {"material", n % 2 ? "metal" : "door_wood"}}));
    }
    // Doors on hinges in four doorways, opened part way (they swing during the run).
    const Vec3 hinges[] = {{2.8f, 0, 6.4f}, {15.8f, 0, 6.4f}, {2.8f, 3.2f, 9.6f}, {9.3f, 0, 9.6f}};
    n = 0;
    for (Vec3 h : hinges) {
        Json leaf =
            Part("Leaf", {0.7f, 1.1f, 0}, {{"size", V({1.4f, 2.2f, 0.05f})}, {"material", "door_wood"}},
                 Json::array({Part("Knob", {0.55f, -0.1f, 0.05f},
                                   {{"primitive", "sphere"}, {"radius", 0.035f}, {"material", "metal"}})}));
        objects.push_back(
            {{"name", "Door" + std::to_string(n++)}, {"position", V(h)}, {"children", Json::array({leaf})}});
    }
    // The enemy: a body, a head and four limbs that swing as it walks.
    Json limb = {{"primitive", "capsule"}, {"radius", 0.09f}, {"height", 0.8f}, {"material", "enemy"}};
    Json enemy = {
        {"name", "Enemy"},
        {"position", V({5, 3.2f, 8})},
        {"children",
         Json::array(
             {Part("Body", {0, 1.15f, 0},
                   {{"primitive", "capsule"}, {"radius", 0.25f}, {"height", 0.9f}, {"material", "enemy"}}),
              Part("Head", {0, 1.75f, 0}, {{"primitive", "sphere"}, {"radius", 0.16f}, {"material", "skin"}}),
              {{"name", "ArmL"},
               {"position", V({-0.34f, 1.5f, 0})},
               {"children", Json::array({Part("M", {0, -0.35f, 0}, limb)})}},
              {{"name", "ArmR"},
               {"position", V({0.34f, 1.5f, 0})},
               {"children", Json::array({Part("M", {0, -0.35f, 0}, limb)})}},
              {{"name", "LegL"},
               {"position", V({-0.12f, 0.8f, 0})},
               {"children", Json::array({Part("M", {0, -0.4f, 0}, limb)})}},
              {{"name", "LegR"},
               {"position", V({0.12f, 0.8f, 0})},
               {"children", Json::array({Part("M", {0, -0.4f, 0}, limb)})}}})}};
    objects.push_back(enemy);
    // The player: a camera at eye height with the torch on it.
    objects.push_back(
        {{"name", "Player"},
         {"position", V({3.5f, 0, 12.75f})},
         {"children",
          Json::array(
              {{{"name", "Camera"},
                {"tag", "MainCamera"},
                {"position", V({0, kEye, 0})},
                {"components", Json::array({{{"type", "Camera"},
                                             {"fieldOfView", 65},
                                             {"nearClip", 0.05f},
                                             {"farClip", 40},
                                             {"clearColor", C(0.004f, 0.004f, 0.006f)}}})},
                {"children", Json::array({{{"name", "Torch"},
                                           {"position", V({0.15f, -0.15f, 0.1f})},
                                           {"components", Json::array({{{"type", "Light"},
                                                                        {"kind", "spot"},
                                                                        {"color", C(0.85f, 0.9f, 1.0f)},
                                                                        {"intensity", 1.8f},
                                                                        {"range", 14},
                                                                        {"spotAngle", 55}}})}}})}}})}});
    Json settings = {
        {"render",
         {{"ambient", Json::array({0.035f, 0.032f, 0.04f})},
          {"fog", {{"color", Json::array({0.004f, 0.004f, 0.006f})}, {"start", 2.0f}, {"end", 18.0f}}}}}};
    return Json{{"settings", settings}, {"objects", objects}}.dump();
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

double Mean(const std::vector<double>& v) {
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

int Run(int argc, char** argv) {
    std::string path;
    long long frames = 1800;
    int width = 1280, height = 720;
    std::vector<std::pair<long long, std::string>> shots;  // after frame, file
    float scale = 1.0f;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::atoll(argv[++i]);
        } else if (a == "--size" && i + 1 < argc) {
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        } else if (a == "--render-scale" && i + 1 < argc) {
            scale = static_cast<float>(std::atof(argv[++i]));
        } else if (a == "--screenshot-at" && i + 2 < argc) {
            long long at = std::atoll(argv[++i]);
            shots.emplace_back(at, argv[++i]);
        } else {
            path = a;
        }
    }
    if (path.empty()) {
        for (const char* p :
             {HH_SOURCE_DIR "/../shared/bench/house.json", HH_SOURCE_DIR "/../../shared/bench/house.json"})
            if (std::ifstream(p)) path = p;
    }
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "render_bench: cannot read the house (give its path)\n");
        return 1;
    }
    Json house = Json::parse(in);
    if (!std::getenv("XDG_RUNTIME_DIR")) ::setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    Log::SetQuiet(true);

    EngineConfig cfg;
    cfg.headless = false;
    cfg.contentDir = std::filesystem::path(HH_SOURCE_DIR) / "scenes";
    Engine engine(cfg);
    std::string err;
    if (!engine.Scenes().LoadProject(&err)) {
        std::fprintf(stderr, "render_bench: %s\n", err.c_str());
        return 1;
    }
    RegisterEngineTypes(engine.Types());
    engine.AddSystem(std::make_unique<PhysicsSystem>(engine));
    Marker* drawStart = engine.AddSystem(std::make_unique<Marker>());
    RenderSystem* render = engine.AddSystem(std::make_unique<RenderSystem>(engine));
    Marker* drawEnd = engine.AddSystem(std::make_unique<Marker>());
    RunOptions options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    std::unique_ptr<Window> window = Window::Open(engine, options, &err);
    if (!window) {
        std::fprintf(
            stderr, "render_bench: no window (%s); run under xvfb-run -a or with SDL_VIDEODRIVER=offscreen\n",
            err.c_str());
        return 1;
    }
    render->SetFinishEachFrame(true);
    render->SetRenderScale(scale);
    render->SetFinishEachFrame(true);
    render->SetRenderScale(scale);
    engine.Scenes().AddSceneText("house", HouseScene(house));
    auto loadStart = Clock::now();
    if (!engine.LoadSceneNow("house", &err)) {
        std::fprintf(stderr, "render_bench: %s\n", err.c_str());
        return 1;
    }
    double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count();

    std::vector<Vec3> route;
    for (const Json& p : house["player_route"]) route.emplace_back(p[0], p[1], p[2]);
    SceneObject* player = engine.FindByName("Player");
    SceneObject* camera = engine.FindPath("Player/Camera");
    SceneObject* enemy = engine.FindByName("Enemy");
    std::vector<SceneObject*> doors, limbs;
    for (int i = 0; i < 4; ++i) doors.push_back(engine.FindByName("Door" + std::to_string(i)));
    for (const char* l : {"Enemy/ArmL", "Enemy/ArmR", "Enemy/LegL", "Enemy/LegR"})
        limbs.push_back(engine.FindPath(l));

    size_t next = 1;
    int dir = 1;
    float yaw = 90.0f;
    std::vector<double> frameMs, simMs, drawMs, finishMs, presentMs, simCpu, drawCpu, calls, tris;
    double cpu0 = ProcessCpuMs();
    for (long long f = 0; f < frames; ++f) {
        auto t0 = Clock::now();
        double wall0 = std::chrono::duration<double, std::milli>(t0.time_since_epoch()).count();
        double cpuStart = ThreadCpuMs();
        // Walk the route (ping-pong at its ends), turning smoothly toward the way ahead.
        Vec3 pos = player->Position();
        float step = kSpeed * static_cast<float>(kDt);
        Vec3 to = route[next] - pos;
        if (glm::length(Vec2(to.x, to.z)) < kReach) {
            if (next + 1 >= route.size() || (dir < 0 && next == 0)) dir = -dir;
            next = static_cast<size_t>(static_cast<long long>(next) + dir);
            to = route[next] - pos;
        }
        float len = glm::length(to);
        if (len > 1e-4f) pos += to / len * std::min(step, len);
        player->SetPosition(pos);
        if (glm::length(Vec2(to.x, to.z)) > 1e-3f) {
            float want = glm::degrees(std::atan2(to.x, to.z));
            float d = std::remainder(want - yaw, 360.0f);
            yaw += std::clamp(d, -4.0f, 4.0f);  // degrees per frame
        }
        double t = static_cast<double>(f) * kDt;
        camera->SetLocalRotation(
            FromEulerDegrees({6.0f + 3.0f * static_cast<float>(std::sin(t * 0.7)), 0, 0}));
        player->SetRotation(FromEulerDegrees({0, yaw, 0}));
        for (size_t i = 0; i < doors.size(); ++i)
            doors[i]->SetLocalRotation(FromEulerDegrees(
                {0, -60.0f + 30.0f * static_cast<float>(std::sin(t * 0.5 + static_cast<double>(i))), 0}));
        float ex = 10.0f + 5.0f * static_cast<float>(std::sin(t * 0.35));
        enemy->SetPosition({ex, 3.2f, 8.0f});
        enemy->SetRotation(FromEulerDegrees({0, std::cos(t * 0.35) > 0 ? 90.0f : -90.0f, 0}));
        for (size_t i = 0; i < limbs.size(); ++i)
            limbs[i]->SetLocalRotation(FromEulerDegrees(
                {35.0f * static_cast<float>(std::sin(t * 7.0 + (i % 2 ? 3.14159 : 0.0))), 0, 0}));

        if (!window->Frame(kDt)) break;
        bool shot = false;
        for (const auto& [at, file] : shots)
            if (f + 1 == at) {
                shot = true;
                if (!render->Screenshot(file, &err)) std::fprintf(stderr, "render_bench: %s\n", err.c_str());
            }
        // A frame that wrote a picture is not timed.
        if (shot) continue;

        double wall1 = std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
        double cpuEnd = ThreadCpuMs();
        const RenderStats& s = render->Stats();
        frameMs.push_back(wall1 - wall0);
        simMs.push_back(drawStart->wallMs - wall0);
        drawMs.push_back(s.drawMs);
        finishMs.push_back(s.finishMs);
        finishMs.push_back(s.finishMs);
        presentMs.push_back(s.presentMs);
        simCpu.push_back(drawStart->cpuMs - cpuStart);
        drawCpu.push_back(drawEnd->cpuMs - drawStart->cpuMs);
        calls.push_back(s.drawCalls);
        tris.push_back(static_cast<double>(s.triangles));
        (void)cpuEnd;
    }
    double cpuPerFrame = (ProcessCpuMs() - cpu0) / static_cast<double>(std::max<size_t>(1, frameMs.size()));
    const RenderStats& s = render->Stats();
    Json out = {{"bench", "render"},
                {"graphics", window->GraphicsName()},
                {"width", width},
                {"height", height},
                {"render_scale", render->RenderScale()},
                {"frames", frameMs.size()},
                {"load_ms", loadMs},
                {"fps", Mean(frameMs) > 0.0 ? 1000.0 / Mean(frameMs) : 0.0},
                {"mean_ms", Mean(frameMs)},
                {"p99_ms", Percentile(frameMs, 0.99)},
                {"sim_ms", Mean(simMs)},
                {"draw_ms", Mean(drawMs)},
                {"finish_ms", Mean(finishMs)},
                {"finish_ms", Mean(finishMs)},
                {"present_ms", Mean(presentMs)},
                {"sim_cpu_ms", Mean(simCpu)},
                {"draw_cpu_ms", Mean(drawCpu)},
                {"process_cpu_ms", cpuPerFrame},
                {"draw_calls", Mean(calls)},
                {"draw_calls_max", calls.empty() ? 0.0 : *std::max_element(calls.begin(), calls.end())},
                {"triangles", Mean(tris)},
                {"merged_chunks", s.mergedChunks},
                {"merged_renderers", s.mergedRenderers},
                {"point_lights", s.pointLights},
                {"spot_lights", s.spotLights}};
    std::printf("%s\n", out.dump().c_str());
    window.reset();
    return 0;
}

}  // namespace
}  // namespace hh

int main(int argc, char** argv) {
    return hh::Run(argc, argv);
}
