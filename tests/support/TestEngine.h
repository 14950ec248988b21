#pragma once
// A headless engine for tests: a throw-away preference folder, a fixed seed,
// and helpers to step game time.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"

namespace hh::test {

/// A fresh empty folder under the system's temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct TestEngineOptions {
    uint64_t seed = 1;
    std::filesystem::path contentDir;  // empty: no project
    bool installSystems = false;       // every engine system and type, as the game runs them
};

class TestEngine {
public:
    explicit TestEngine(TestEngineOptions options = {});
    ~TestEngine();

    Engine& operator*() { return *engine; }
    Engine* operator->() { return engine.get(); }

    /// Runs frames of `dt` seconds until `seconds` of real frame time have passed.
    void Run(double seconds, double dt = 1.0 / 60.0);
    void Frames(int n, double dt = 1.0 / 60.0);
    /// Adds scene text under a name and loads it now; fails the test on error.
    void LoadText(const std::string& name, const std::string& json);

    TempDir prefsDir;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<Engine> engine;
};

/// The repository's content folder (scenes/).
std::filesystem::path ContentDir();

/// A file's bytes ("" when it cannot be read), and a file written whole with these bytes.
std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, std::string_view text);

}  // namespace hh::test
