#include "engine/platform/EngineSetup.h"

#include "engine/core/Engine.h"
#include "engine/platform/AutomationOps.h"
#include "engine/platform/Runner.h"

namespace hh {

void RegisterEngineTypes(TypeRegistry& types) { (void)types; }

void SetupEngine(Engine& engine, const RunOptions& options) {
    (void)options;
    RegisterEngineTypes(engine.Types());
}

void RegisterEngineAutomation(Engine& engine, AutomationOps& ops) {
    (void)engine;
    (void)ops;
}

}  // namespace hh
