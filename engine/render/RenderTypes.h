#pragma once
// Registers the drawing components: MeshRenderer, Light, Camera. Registration
// needs no graphics, so headless runs load the same scenes.
namespace hh {

class TypeRegistry;

void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace hh
