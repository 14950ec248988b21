#pragma once
// What the libFuzzer targets share: the game's headless engine as the executable builds it (the
// engine's systems and types, the game's types, the shipped project and settings), a scratch folder,
// and a check that stops the run with a message, which libFuzzer saves as a crash with its input.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "engine/platform/EngineSetup.h"
#include "engine/platform/Runner.h"
#include "engine/platform/Settings.h"
#include "engine/platform/SettingsSystem.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameTypes.h"

namespace hh::fuzz {

/// Aborts with `what` and `detail` on stderr when `ok` is false.
inline void Check(bool ok, const char* what, std::string_view detail = {}) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

/// A folder of its own for this process, emptied at exit. Under /dev/shm where there is one, so the
/// preference store's fsyncs cost nothing and a long run does not wear a disk.
class ScratchDir {
public:
    ScratchDir() {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "hh-fuzz-XXXXXX").string();
        Check(::mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder under", base.string());
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// The repository's content folder.
inline std::filesystem::path ContentDir() {
    return std::filesystem::path(HH_SOURCE_DIR) / "scenes";
}

/// A headless engine set up as RunGame sets one up, with preferences in a scratch folder.
class GameEngine {
public:
    GameEngine() {
        Log::SetQuiet(true);
        prefs = std::make_unique<PreferenceStore>(scratch.Path() / "prefs");
        EngineConfig config;
        config.headless = true;
        config.contentDir = ContentDir();
        engine = std::make_unique<Engine>(config);
        engine->SetPrefs(prefs.get());
        std::string error;
        Check(engine->Scenes().LoadProject(&error), "the shipped project does not load:", error);
        RunOptions options;
        options.headless = true;
        SetupEngine(*engine, options);
        std::optional<Settings> settings =
            Settings::Load(ContentDir() / Settings::kFileName, SettingsOverrides{}, &error);
        Check(settings.has_value(), "the shipped settings do not load:", error);
        engine->AddSystem(std::make_unique<SettingsSystem>(std::move(*settings), false));
        RegisterGameTypes(engine->Types());
    }
    ~GameEngine() {
        engine.reset();
        prefs.reset();
    }
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    ScratchDir scratch;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<Engine> engine;
};

}  // namespace hh::fuzz
