#include "engine/platform/Window.h"

#include <SDL.h>

#include <chrono>

#include "engine/core/BuildInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Runner.h"
#include "engine/prefs/PreferenceStore.h"

namespace hh {

namespace {

class SdlWindow : public Window {
public:
    SdlWindow(Engine& engine, SDL_Window* window) : engine_(engine), window_(window) {}
    ~SdlWindow() override {
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    int Loop(long long frames) override {
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        for (long long f = 0; frames < 0 || f < frames; ++f) {
            if (!Pump()) break;
            if (engine_.QuitRequested()) break;
            auto now = Clock::now();
            double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            // A frame after a long stall (a drag of the window, a debugger)
            // counts as at most a tenth of a second of play.
            if (dt > 0.1) dt = 0.1;
            engine_.Frame(hidden_ ? 0.0 : dt);
            if (hidden_ || !vsync_) SDL_Delay(hidden_ ? 50 : 16);
        }
        return 0;
    }

private:
    bool Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: return false;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                        e.window.event == SDL_WINDOWEVENT_HIDDEN)
                        SetHidden(true);
                    else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                             e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                        SetHidden(false);
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    }
                    break;
                default: break;
            }
        }
        return true;
    }

    void SetHidden(bool hidden) {
        if (hidden == hidden_) return;
        hidden_ = hidden;
        engine_.SetSuspended(hidden);
        if (hidden && engine_.HasPrefs()) engine_.Prefs().Flush();
    }

    Engine& engine_;
    SDL_Window* window_;
    bool hidden_ = false;
    bool vsync_ = false;
};

}  // namespace

std::unique_ptr<Window> Window::Open(Engine& engine, const RunOptions& options, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(GameName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                     options.height, flags);
    if (!w) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    return std::make_unique<SdlWindow>(engine, w);
}

}  // namespace hh
