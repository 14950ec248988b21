#pragma once
// Wires the engine's modules into an engine: their component types and their
// systems (physics, navigation, animation, input, interface, sound, drawing),
// and their automation ops. The runner, tools and scene tests use it, so that
// every way of running the game has the same engine.
namespace hh {

class Engine;
class TypeRegistry;
class AutomationOps;
struct RunOptions;

/// The engine's own component types (colliders, widgets, animators, ...).
void RegisterEngineTypes(TypeRegistry& types);
/// Registers the types and adds the systems; headless options leave out the
/// window, drawing and sound output.
void SetupEngine(Engine& engine, const RunOptions& options);
/// The modules' automation ops beyond the core's.
void RegisterEngineAutomation(Engine& engine, AutomationOps& ops);

}  // namespace hh
