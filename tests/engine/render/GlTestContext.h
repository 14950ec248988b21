#pragma once
// A GL context for drawing tests, made once per test program: SDL's
// offscreen video driver (EGL over Mesa's software rasteriser, no display
// needed), OpenGL ES 3.0 first, GL 3.3 core otherwise, on a hidden window of
// kWidth × kHeight. Tests skip with the reason when none can be made.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace hh::test {

class GlTestContext {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    static GlTestContext& Get() {
        static GlTestContext context;
        return context;
    }

    bool Ok() const { return gl_ != nullptr; }
    const std::string& Why() const { return why_; }
    bool IsEs() const { return Ok() && !epoxy_is_desktop_gl(); }

    void Clear(float r, float g, float b) const {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    struct Rgba {
        int r = 0, g = 0, b = 0, a = 0;
    };
    /// The default framebuffer, top row first.
    std::vector<uint8_t> Read() const {
        std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        std::vector<uint8_t> flipped(px.size());
        const size_t row = static_cast<size_t>(kWidth) * 4;
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(&px[static_cast<size_t>(kHeight - 1 - y) * row], row,
                        &flipped[static_cast<size_t>(y) * row]);
        return flipped;
    }
    static Rgba At(const std::vector<uint8_t>& px, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
        return Rgba{px[i], px[i + 1], px[i + 2], px[i + 3]};
    }

    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

private:
    GlTestContext() {
        // EGL looks for its runtime folder; the test needs no display.
        if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 0);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why_ = std::string("SDL's offscreen video driver: ") + SDL_GetError();
            return;
        }
        struct Try {
            int profile, major, minor;
            const char* name;
        };
        const Try tries[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"},
                             {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"}};
        for (const Try& t : tries) {
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, t.profile);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, t.major);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, t.minor);
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
            window_ =
                SDL_CreateWindow("hh test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (!window_) {
                why_ = std::string("no window: ") + SDL_GetError();
                continue;
            }
            gl_ = SDL_GL_CreateContext(window_);
            if (gl_) return;
            why_ += std::string(t.name) + ": " + SDL_GetError() + "; ";
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
    }

    // The context lives until the program ends: unloading Mesa's driver at
    // exit leaves a few of its allocations unreachable, which LeakSanitizer
    // would report against the test program.
    ~GlTestContext() = default;

    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    std::string why_;
};

}  // namespace hh::test

/// Skips the test when no GL context can be made here.
#define HH_REQUIRE_GL()                                                                         \
    do {                                                                                        \
        if (!::hh::test::GlTestContext::Get().Ok())                                             \
            GTEST_SKIP() << "no GL context (" << ::hh::test::GlTestContext::Get().Why() << ")"; \
    } while (0)
