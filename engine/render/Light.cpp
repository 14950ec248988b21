/*
 * Enabling a light adds it to the engine's RenderSystem, if there is one, and disabling it removes
 * it; Register ties field names to the members.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderSystem.h"

namespace hh {

void Light::OnEnable() {
    if (auto* s = RenderSystem::Of(GetEngine())) s->Add(*this);
}

void Light::OnDisable() {
    if (auto* s = RenderSystem::Of(GetEngine())) s->Remove(*this);
}

void Light::Register(TypeBuilder<Light>& t) {
    t.Field("kind", &Light::kind)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle);
}

}  // namespace hh
