/*
 * Keeps the settings and the opener together for a running engine, collecting the opener's ended
 * children in BeginFrame.
 */
#include "engine/platform/SettingsSystem.h"

#include <utility>

#include "engine/core/Engine.h"

namespace hh {

SettingsSystem::SettingsSystem(Settings settings, bool launchOpener, std::string openerProgram)
    : settings_(std::move(settings)), launchOpener_(launchOpener), opener_(std::move(openerProgram)) {}

SettingsSystem* SettingsSystem::Of(const Engine& engine) {
    return engine.GetSystem<SettingsSystem>();
}

void SettingsSystem::BeginFrame(Engine&) {
    // Open reaps too, but only when another address is opened.
    if (opener_.Running() > 0) opener_.Reap();
}

}  // namespace hh
