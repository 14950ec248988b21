/*
 * Builds a headless engine around a private preference folder and steps it by whole frames, so a
 * test decides how much game time passes. The constructor attaches the preferences before it sets
 * up systems and loads a project, and the destructor takes the parts down in reverse. Scene text
 * is registered under a name and then loaded at once, with load errors reported as test failures.
 */
#include "support/TestEngine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "engine/platform/EngineSetup.h"
#include "engine/platform/Runner.h"

namespace hh::test {

TempDir::TempDir() {
    // Process id plus counter keeps folders apart, both between test processes running together
    // and within one process.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("hh-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code form does not throw on a file system error, which would end the program if it
    // left a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestEngine::TestEngine(TestEngineOptions options) {
    Log::SetQuiet(true);
    prefs = std::make_unique<PreferenceStore>(prefsDir.Path());
    EngineConfig cfg;
    cfg.seed = options.seed;
    cfg.headless = true;
    cfg.contentDir = options.contentDir;
    engine = std::make_unique<Engine>(cfg);
    engine->SetPrefs(prefs.get());
    if (options.installSystems) {
        RunOptions ro;
        ro.headless = true;
        SetupEngine(*engine, ro);
    }
    if (!options.contentDir.empty()) {
        std::string err;
        EXPECT_TRUE(engine->Scenes().LoadProject(&err)) << err;
    }
}

TestEngine::~TestEngine() {
    // The engine holds a plain pointer to the store, so it must go first.
    engine.reset();
    prefs.reset();
}

void TestEngine::Run(double seconds, double dt) {
    // Adding 0.5 rounds to the nearest frame, so a quotient such as 29.9999 still gives 30 frames.
    int n = static_cast<int>(seconds / dt + 0.5);
    Frames(n, dt);
}

void TestEngine::Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine->Frame(dt);
}

void TestEngine::LoadText(const std::string& name, const std::string& json) {
    engine->Scenes().AddSceneText(name, json);
    std::string err;
    ASSERT_TRUE(engine->LoadSceneNow(name, &err)) << err;
}

std::filesystem::path ContentDir() { return std::filesystem::path(HH_SOURCE_DIR) / "scenes"; }

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace hh::test
