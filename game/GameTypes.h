#pragma once
// The seam between the engine and the game: the game's behaviours and
// automation ops, registered with an engine.
namespace hh {

class TypeRegistry;
class Engine;
class AutomationOps;

void RegisterGameTypes(TypeRegistry& types);
void RegisterGameAutomation(Engine& engine, AutomationOps& ops);

}  // namespace hh
