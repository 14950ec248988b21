#include "engine/platform/EngineSetup.h"

#include "engine/ads/AdsSystem.h"
#include "engine/anim/AnimTypes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputTypes.h"
#include "engine/ui/UiAutomation.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/AutomationOps.h"
#include "engine/platform/Runner.h"

namespace hh {

void RegisterEngineTypes(TypeRegistry& types) {
    RegisterPhysicsTypes(types);
    RegisterNavTypes(types);
    RegisterAnimTypes(types);
    RegisterAudioTypes(types);
    RegisterUiTypes(types);
    RegisterInputTypes(types);
}

void SetupEngine(Engine& engine, const RunOptions& options) {
    RegisterEngineTypes(engine.Types());
    // Order matters within a frame: input before the interface routes touches,
    // physics ticks before navigation moves agents.
    engine.AddSystem(std::make_unique<Input>());
    engine.AddSystem(std::make_unique<UiSystem>());
    engine.AddSystem(std::make_unique<PhysicsSystem>(engine));
    engine.AddSystem(std::make_unique<NavSystem>(engine));
    engine.AddSystem(std::make_unique<AnimationSystem>());
    engine.AddSystem(std::make_unique<AudioSystem>(engine, !options.headless));
    engine.AddSystem(std::make_unique<AdsSystem>(engine));
}

void RegisterEngineAutomation(Engine& engine, AutomationOps& ops) {
    (void)engine;
    RegisterUiAutomation(ops);
}

}  // namespace hh
