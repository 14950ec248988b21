#pragma once
// A real window with a real GL context, drawn by Mesa's software rasteriser
// with no display (SDL's offscreen video driver), so drawing tests run in CI.
// Tests skip, saying why, where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"
#include "engine/platform/EngineSetup.h"
#include "engine/platform/Runner.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/PixelImage.h"
#include "engine/render/RenderSystem.h"
#include "support/TestEngine.h"

namespace hh::test {

inline void UseOffscreenVideo() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        static TempDir runtime;  // Mesa's EGL wants one; any private folder will do
        ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    }
}

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override {
        UseOffscreenVideo();
        RegisterEngineTypes(te->Types());
        extraSystems();
        render = te->AddSystem(std::make_unique<RenderSystem>(*te));
        RunOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.vsync = false;
        std::string err;
        window = Window::Open(*te, o, &err);
        if (!window) GTEST_SKIP() << "no window with GL here (" << err << ")";
    }

    void TearDown() override { window.reset(); }

    /// Systems a test wants before the RenderSystem (which must draw last).
    virtual void extraSystems() {}

    void Load(const std::string& json) { te.LoadText("scene", json); }

    /// Runs a frame, then draws it again and reads it back.
    PixelImage Frame() {
        window->Frame(1.0 / 60.0);
        PixelImage img;
        std::string err;
        EXPECT_TRUE(render->CaptureFrame(img, &err)) << err;
        return img;
    }

    /// The pixel at the screen position where the main camera sees `world`.
    static Color Probe(const PixelImage& img, Camera& cam, Vec3 world) {
        Vec3 p = cam.WorldToScreenPoint(world, img.width, img.height);
        return img.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    TestEngine te;
    RenderSystem* render = nullptr;
    std::unique_ptr<Window> window;
};

}  // namespace hh::test
