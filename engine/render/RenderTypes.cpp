/*
 * Adds the three drawing component types to the registry it is given, each under its own class
 * name.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace hh {

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Add<MeshRenderer>("MeshRenderer");
    registry.Add<Light>("Light");
    registry.Add<Camera>("Camera");
}

}  // namespace hh
