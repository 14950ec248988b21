/*
 * Puts the engine's modules together for a run and answers two automation requests about drawing.
 * SetupEngine registers the component types, then adds the systems in the order in which a frame
 * needs them; a headless run gets no RenderSystem at all. The automation handlers therefore look
 * the RenderSystem up on each request and return an error reply when it is absent.
 * RegisterEngineAutomation only fills the table of ops, so it may run long after the systems were
 * added.
 */
#include "engine/platform/EngineSetup.h"

#include "engine/ads/AdsSystem.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputTypes.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/AutomationOps.h"
#include "engine/platform/Runner.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiAutomation.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

namespace hh {

void RegisterEngineTypes(TypeRegistry& types) {
    RegisterPhysicsTypes(types);
    RegisterNavTypes(types);
    RegisterAnimTypes(types);
    RegisterAudioTypes(types);
    RegisterUiTypes(types);
    RegisterInputTypes(types);
    RegisterRenderTypes(types);
}

void SetupEngine(Engine& engine, const RunOptions& options) {
    RegisterEngineTypes(engine.Types());
    // Order matters within a frame: input reads its events before the
    // interface routes fingers; physics ticks before navigation moves agents;
    // the interface lays out and runs the overlay pass before drawing, which
    // comes last so it shows everything the frame did.
    engine.AddSystem(std::make_unique<Input>());
    engine.AddSystem(std::make_unique<UiSystem>(options.width, options.height));
    engine.AddSystem(std::make_unique<PhysicsSystem>(engine));
    engine.AddSystem(std::make_unique<NavSystem>(engine));
    engine.AddSystem(std::make_unique<AnimationSystem>());
    // A headless run still has this system, only without sound output, so code that looks it up
    // finds it in both kinds of run.
    engine.AddSystem(std::make_unique<AudioSystem>(engine, !options.headless));
    engine.AddSystem(std::make_unique<AdsSystem>(engine));
    if (!options.headless) {
        RenderSystem* render = engine.AddSystem(std::make_unique<RenderSystem>(engine));
        render->SetDebugDraw(options.debugDraw);
        // A scale of 0 means that none was asked for, and becomes 1 here; a given 0.5 is passed on
        // as it is.
        render->SetRenderScale(options.renderScale > 0.0f ? options.renderScale : 1.0f);
    }
}

namespace {

Json ScreenshotOp(Engine& engine, const Json& req) {
    auto file = req.find("file");
    // The type is tested before get, which would throw on a number or an object; a missing,
    // non-text or empty name gets the same reply.
    if (file == req.end() || !file->is_string() || file->get<std::string>().empty())
        return AutomationError("screenshot needs \"file\": where to write the PNG");
    RenderSystem* render = RenderSystem::Of(engine);
    // Both tests are needed: the system may be absent, or present before its graphics are ready.
    if (!render || !render->GraphicsReady())
        return AutomationError("screenshots need a window with graphics; this run is headless");
    std::string err;
    if (!render->Screenshot(file->get<std::string>(), &err)) return AutomationError(err);
    return Json{{"ok", true},
                {"file", file->get<std::string>()},
                {"width", render->ScreenWidth()},
                {"height", render->ScreenHeight()}};
}

Json RenderStatsOp(Engine& engine, const Json&) {
    RenderSystem* render = RenderSystem::Of(engine);
    // Unlike the screenshot op, this needs only the system and not ready graphics, as it reads
    // counters and writes no image.
    if (!render) return AutomationError("there is no drawing in a headless run");
    const RenderStats& s = render->Stats();
    return Json{{"ok", true},
                {"drawCalls", s.drawCalls},
                {"triangles", s.triangles},
                {"mergedChunks", s.mergedChunks},
                {"mergedRenderers", s.mergedRenderers},
                {"chunksDrawn", s.chunksDrawn},
                {"singlesDrawn", s.singlesDrawn},
                {"pointLights", s.pointLights},
                {"spotLights", s.spotLights},
                {"renderScale", render->RenderScale()},
                {"screen", Json::array({render->ScreenWidth(), render->ScreenHeight()})},
                {"graphics", render->GraphicsName()}};
}

}  // namespace

void RegisterEngineAutomation(Engine& engine, AutomationOps& ops) {
    (void)engine;
    RegisterUiAutomation(ops);
    // Register replaces a handler of the same name, so ops registered after these can take their
    // place.
    ops.Register("screenshot", ScreenshotOp);
    ops.Register("render_stats", RenderStatsOp);
}

}  // namespace hh
