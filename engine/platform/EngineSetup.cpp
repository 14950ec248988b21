#include "engine/platform/EngineSetup.h"

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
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
}

void SetupEngine(Engine& engine, const RunOptions& options) {
    (void)options;
    RegisterEngineTypes(engine.Types());
    // Order matters within a frame: physics ticks before navigation moves agents.
    engine.AddSystem(std::make_unique<PhysicsSystem>(engine));
    engine.AddSystem(std::make_unique<NavSystem>(engine));
    engine.AddSystem(std::make_unique<AnimationSystem>());
}

void RegisterEngineAutomation(Engine& engine, AutomationOps& ops) {
    (void)engine;
    (void)ops;
}

}  // namespace hh
