#pragma once
// The game's settings (Settings) in a running engine, and the opener that
// OpenUrl starts. The runner adds it after loading the settings; behaviours
// reach it through SettingsSystem::Of(engine).
#include "engine/core/EngineSystem.h"
#include "engine/platform/Settings.h"
#include "engine/platform/UrlOpener.h"

namespace hh {

class Engine;

class SettingsSystem : public EngineSystem {
public:
    /// `launchOpener` false (headless runs): OpenUrl only logs the address.
    SettingsSystem(Settings settings, bool launchOpener,
                   std::string openerProgram = UrlOpener::kDefaultProgram);

    /// The SettingsSystem of an engine, or null when none is installed.
    static SettingsSystem* Of(const Engine& engine);

    const Settings& Get() const { return settings_; }
    Settings& Get() { return settings_; }
    bool LaunchesOpener() const { return launchOpener_; }
    UrlOpener& Opener() { return opener_; }

    void BeginFrame(Engine& engine) override;

private:
    Settings settings_;
    bool launchOpener_;
    UrlOpener opener_;
};

}  // namespace hh
