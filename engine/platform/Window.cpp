#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/BuildInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Runner.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

namespace hh {

namespace {

Key MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Keypad1) + (k - SDLK_KP_1));
    switch (k) {
        case SDLK_KP_0:
            return Key::Keypad0;
        case SDLK_KP_ENTER:
            return Key::KeypadEnter;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_INSERT:
            return Key::Insert;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftCtrl;
        case SDLK_RCTRL:
            return Key::RightCtrl;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        case SDLK_MINUS:
            return Key::Minus;
        case SDLK_EQUALS:
            return Key::Equals;
        case SDLK_LEFTBRACKET:
            return Key::LeftBracket;
        case SDLK_RIGHTBRACKET:
            return Key::RightBracket;
        case SDLK_SEMICOLON:
            return Key::Semicolon;
        case SDLK_QUOTE:
            return Key::Quote;
        case SDLK_COMMA:
            return Key::Comma;
        case SDLK_PERIOD:
            return Key::Period;
        case SDLK_SLASH:
            return Key::Slash;
        case SDLK_BACKSLASH:
            return Key::Backslash;
        case SDLK_BACKQUOTE:
            return Key::BackQuote;
        case SDLK_CAPSLOCK:
            return Key::CapsLock;
        default:
            return Key::None;
    }
}

bool MapMouseButton(Uint8 b, MouseButton& out) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            out = MouseButton::Left;
            return true;
        case SDL_BUTTON_RIGHT:
            out = MouseButton::Right;
            return true;
        case SDL_BUTTON_MIDDLE:
            out = MouseButton::Middle;
            return true;
        default:
            return false;
    }
}

bool MapPadAxis(Uint8 a, GamepadAxis& out) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            out = GamepadAxis::LeftX;
            return true;
        case SDL_CONTROLLER_AXIS_LEFTY:
            out = GamepadAxis::LeftY;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            out = GamepadAxis::RightX;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            out = GamepadAxis::RightY;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            out = GamepadAxis::LeftTrigger;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            out = GamepadAxis::RightTrigger;
            return true;
        default:
            return false;
    }
}

bool MapPadButton(Uint8 b, GamepadButton& out) {
    // SDL's buttons A .. DPAD_RIGHT come in the same order as ours.
    static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT == static_cast<int>(GamepadButton::DpadRight));
    if (b > SDL_CONTROLLER_BUTTON_DPAD_RIGHT) return false;
    out = static_cast<GamepadButton>(b);
    return true;
}

struct GlAttempt {
    bool gles;
    int major, minor;
};

class SdlWindow : public Window {
public:
    SdlWindow(Engine& engine, const RunOptions& options) : engine_(engine), options_(options) {}

    ~SdlWindow() override {
        if (render_) {
            render_->SetPresenter(nullptr);
            if (context_) {
                SDL_GL_MakeCurrent(window_, context_);
                render_->ShutdownGraphics();
            }
        }
        if (context_) SDL_GL_DeleteContext(context_);
        for (Pad& p : pads_)
            if (p.controller) SDL_GameControllerClose(p.controller);
        if (window_) SDL_DestroyWindow(window_);
        if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool Create(std::string* error) {
        SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
        // Mouse events are not turned into touches: the Input system already
        // treats the left button as finger 0.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        render_ = RenderSystem::Of(engine_);
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // The game is played in landscape: a tall size is turned on its side.
        int w = std::max(options_.width, options_.height), h = std::min(options_.width, options_.height);
        if (!render_) {
            window_ =
                SDL_CreateWindow(GameName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
            if (!window_) {
                if (error) *error = SDL_GetError();
                return false;
            }
            UpdateScreen();
            return true;
        }
        std::string tried;
        for (GlAttempt a : {GlAttempt{true, 3, 0}, GlAttempt{false, 3, 3}}) {
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                a.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            window_ = SDL_CreateWindow(GameName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       flags | SDL_WINDOW_OPENGL);
            if (window_) context_ = SDL_GL_CreateContext(window_);
            if (context_) {
                gles_ = a.gles;
                break;
            }
            tried += std::string(tried.empty() ? "" : "; ") + (a.gles ? "GL ES 3.0: " : "GL 3.3 core: ") +
                     SDL_GetError();
            if (window_) SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        if (!context_) {
            if (error) *error = "no OpenGL context (" + tried + ")";
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        KeepGraphicsLoaded();
        vsync_ = options_.vsync && SDL_GL_SetSwapInterval(1) == 0;
        if (!options_.vsync) SDL_GL_SetSwapInterval(0);
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
            mode.refresh_rate > 0)
            refreshHz_ = mode.refresh_rate;
        UpdateScreen();
        std::string err;
        if (!render_->InitGraphics(gles_, &err)) {
            if (error) *error = err;
            return false;
        }
        render_->SetPresenter([this] { Present(); });
        return true;
    }

    int Loop(long long frames) override {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration<double>(1.0 / refreshHz_);
        auto last = Clock::now();
        for (long long f = 0; frames < 0 || f < frames; ++f) {
            auto start = Clock::now();
            double dt = std::chrono::duration<double>(start - last).count();
            last = start;
            // A frame after a long stall (a drag of the window, a debugger)
            // counts as at most a tenth of a second of play.
            if (!Frame(std::min(dt, 0.1))) break;
            if (f + 1 == options_.screenshotFrame) TakeScreenshot();
            if (hidden_) {
                SDL_Delay(50);
            } else if (options_.vsync) {
                // Real v-sync already waited in the swap; a driver that only
                // claims it (or has none) is held to the display's rate here.
                auto spent = Clock::now() - start;
                if (spent < period) std::this_thread::sleep_for(period - spent);
            }
        }
        if (options_.screenshotFrame > 0 && !shotTaken_)
            Log::Warn("the run ended before frame " + std::to_string(options_.screenshotFrame) +
                      "; no screenshot was written");
        return 0;
    }

    bool Frame(double dt) override {
        if (!Pump()) return false;
        if (engine_.QuitRequested()) return false;
        engine_.Frame(hidden_ ? 0.0 : dt);
        // Without graphics nothing presents, so nothing else reads the events.
        return !closed_ && !engine_.QuitRequested();
    }

    std::string GraphicsName() const override {
        if (!context_ || !render_) return "";
        return render_->GraphicsName() + (vsync_ ? ", v-sync" : ", no v-sync");
    }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
    };
    struct Finger {
        SDL_TouchID device;
        SDL_FingerID finger;
        int64_t id;
    };

    // Once a GL window has opened, SDL's video and GL library stay loaded until
    // the process ends: Mesa's software driver leaks when unloaded (what a leak
    // checker reports at exit), and a program opening windows one after
    // another (tests) would pay the driver's start-up each time.
    static void KeepGraphicsLoaded() {
        static bool kept = false;
        if (kept) return;
        kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    }

    void Present() {
        SDL_GL_SwapWindow(window_);
        // Under automation frames are stepped by the driver, not by Loop:
        // read the window's events here so it stays responsive.
        if (options_.automation && !Pump()) engine_.RequestQuit();
    }

    void TakeScreenshot() {
        shotTaken_ = true;
        std::string err;
        if (!render_) {
            Log::Error("--screenshot-at needs graphics; this window has none");
        } else if (render_->Screenshot(options_.screenshotFile, &err)) {
            Log::Info("screenshot written to " + options_.screenshotFile.string());
        } else {
            Log::Error("screenshot failed: " + err);
        }
    }

    void UpdateScreen() {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (context_)
            SDL_GL_GetDrawableSize(window_, &dw, &dh);
        else
            SDL_GetWindowSizeInPixels(window_, &dw, &dh);
        dw = std::max(1, dw);
        dh = std::max(1, dh);
        pointScale_ = Vec2(ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f,
                           wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f);
        drawable_ = Vec2(static_cast<float>(dw), static_cast<float>(dh));
        if (render_) render_->SetScreenSize(dw, dh);
        if (UiSystem* ui = UiSystem::Of(engine_)) {
            ui->SetScreenSize(dw, dh);
            const auto& in = options_.safeInsets;
            if (in != std::array<int, 4>{})
                ui->SetSafeArea(Rect{static_cast<float>(in[0]), static_cast<float>(in[1]),
                                     static_cast<float>(dw - in[0] - in[2]),
                                     static_cast<float>(dh - in[1] - in[3])});
        }
    }

    Vec2 Pixels(int x, int y) const {
        return Vec2(static_cast<float>(x), static_cast<float>(y)) * pointScale_;
    }

    int64_t FingerId(SDL_TouchID device, SDL_FingerID finger, bool create) {
        for (const Finger& f : fingers_)
            if (f.device == device && f.finger == finger) return f.id;
        if (!create) return 0;
        // Ids from 1 up: 0 is the mouse's.
        fingers_.push_back(Finger{device, finger, nextFinger_++});
        return fingers_.back().id;
    }

    int PadSlot(SDL_JoystickID id) const {
        for (size_t i = 0; i < pads_.size(); ++i)
            if (pads_[i].controller && pads_[i].id == id) return static_cast<int>(i);
        return -1;
    }

    // Reads every waiting event; false once the window was closed.
    bool Pump() {
        Input* input = Input::Of(engine_);
        // This batch's events reach the Input system together at the end, so
        // that a focus loss can call off presses that came just before it.
        batch_.clear();
        auto queue = [&](const InputEvent& e) { batch_.push_back(e); };
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    closed_ = true;
                    break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            focused_ = false;
                            CallOffPresses();
                            break;
                        case SDL_WINDOWEVENT_MINIMIZED:
                            minimised_ = true;
                            CallOffPresses();
                            break;
                        case SDL_WINDOWEVENT_HIDDEN:
                            shown_ = false;
                            CallOffPresses();
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            focused_ = true;
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED:
                            minimised_ = false;
                            break;
                        case SDL_WINDOWEVENT_SHOWN:
                            shown_ = true;
                            break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            // Touches later in this batch are placed in the new size.
                            UpdateScreen();
                            break;
                        default:
                            break;
                    }
                    UpdatePause();
                    break;
                // A phone sends the app to the background and back with these
                // (as well as, or instead of, the window's own events).
                case SDL_APP_WILLENTERBACKGROUND:
                    background_ = true;
                    CallOffPresses();
                    UpdatePause();
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    background_ = false;
                    UpdatePause();
                    break;
                // The system may end a background app without another word.
                case SDL_APP_TERMINATING:
                case SDL_APP_LOWMEMORY:
                    if (engine_.HasPrefs()) engine_.Prefs().Flush();
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    if (e.key.repeat) break;
                    bool down = e.type == SDL_KEYDOWN;
                    if (down && e.key.keysym.sym == SDLK_F11) {
                        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    }
                    Key k = MapKey(e.key.keysym.sym);
                    if (k != Key::None) queue(down ? InputEvent::KeyPressed(k) : InputEvent::KeyReleased(k));
                    break;
                }
                // Mouse events SDL makes from real touches are dropped: the fingers come on their own.
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID)
                        queue(InputEvent::MouseMoved(Pixels(e.motion.x, e.motion.y),
                                                     Pixels(e.motion.xrel, e.motion.yrel)));
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    MouseButton b;
                    if (e.button.which == SDL_TOUCH_MOUSEID || !MapMouseButton(e.button.button, b)) break;
                    Vec2 p = Pixels(e.button.x, e.button.y);
                    queue(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MousePressed(b, p)
                                                        : InputEvent::MouseReleased(b, p));
                    break;
                }
                case SDL_MOUSEWHEEL:
                    if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                        float y = e.wheel.preciseY;
                        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                        queue(InputEvent::Wheel(y));
                    }
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    // Touch positions come as 0..1 of the window.
                    Vec2 p{e.tfinger.x * drawable_.x, e.tfinger.y * drawable_.y};
                    int64_t id = FingerId(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                    if (id == 0) break;
                    if (e.type == SDL_FINGERDOWN) {
                        queue(InputEvent::TouchDown(id, p));
                    } else if (e.type == SDL_FINGERMOTION) {
                        queue(InputEvent::TouchMove(id, p));
                    } else {
                        queue(InputEvent::TouchUp(id, p));
                        std::erase_if(fingers_, [&](const Finger& f) { return f.id == id; });
                    }
                    break;
                }
                case SDL_CONTROLLERDEVICEADDED: {
                    auto free =
                        std::find_if(pads_.begin(), pads_.end(), [](const Pad& p) { return !p.controller; });
                    if (free == pads_.end()) break;
                    SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
                    if (!c) break;
                    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                    if (PadSlot(id) >= 0) {
                        SDL_GameControllerClose(c);  // announced twice
                        break;
                    }
                    *free = Pad{c, id};
                    queue(InputEvent::PadConnected(static_cast<int>(free - pads_.begin()), true));
                    break;
                }
                case SDL_CONTROLLERDEVICEREMOVED: {
                    int slot = PadSlot(e.cdevice.which);
                    if (slot < 0) break;
                    SDL_GameControllerClose(pads_[static_cast<size_t>(slot)].controller);
                    pads_[static_cast<size_t>(slot)] = Pad{};
                    queue(InputEvent::PadConnected(slot, false));
                    break;
                }
                case SDL_CONTROLLERAXISMOTION: {
                    int slot = PadSlot(e.caxis.which);
                    GamepadAxis a;
                    if (slot < 0 || !MapPadAxis(e.caxis.axis, a)) break;
                    float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
                    // SDL's sticks read +y toward the player; ours read +y away (up).
                    if (a == GamepadAxis::LeftY || a == GamepadAxis::RightY) v = -v;
                    queue(InputEvent::PadAxis(slot, a, v));
                    break;
                }
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP: {
                    int slot = PadSlot(e.cbutton.which);
                    GamepadButton b;
                    if (slot < 0 || !MapPadButton(e.cbutton.button, b)) break;
                    queue(InputEvent::PadButton(slot, b, e.type == SDL_CONTROLLERBUTTONDOWN));
                    break;
                }
                default:
                    break;
            }
        }
        if (input)
            for (const InputEvent& ev : batch_) input->Queue(ev);
        UpdateScreen();
        return !closed_;
    }

    // Keys, buttons and fingers held when the window goes are let go; the
    // widgets under the fingers are told the press was called off, so a thumb
    // resting on a button when a call comes in does not click it.
    void CallOffPresses() {
        // A finger or the mouse that went down earlier in this batch never
        // reaches the widgets: it would go down and lift in one frame, a click.
        std::erase_if(batch_, [](const InputEvent& ev) {
            return ev.type == InputEventType::TouchDown || ev.type == InputEventType::TouchMove ||
                   ev.type == InputEventType::TouchUp || ev.type == InputEventType::MouseButtonDown ||
                   ev.type == InputEventType::MouseButtonUp;
        });
        fingers_.clear();
        batch_.push_back(InputEvent::FocusLost());
        // Under automation the driver's own presses stay.
        if (options_.automation) return;
        if (UiSystem* ui = UiSystem::Of(engine_)) ui->CancelPointers();
    }

    // Each alone keeps the game paused: a window shown again while another
    // one has the focus, or focused while still minimised, is not being played.
    void UpdatePause() { SetHidden(!focused_ || minimised_ || !shown_ || background_); }

    void SetHidden(bool hidden) {
        // Under automation the driver owns time; a window losing focus must not stop it.
        if (options_.automation || hidden == hidden_) return;
        hidden_ = hidden;
        engine_.SetSuspended(hidden);
        if (hidden && engine_.HasPrefs()) engine_.Prefs().Flush();
    }

    Engine& engine_;
    RunOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    RenderSystem* render_ = nullptr;
    bool gles_ = false;
    bool controllers_ = false;
    bool hidden_ = false;  // paused: unfocused, minimised or hidden
    bool focused_ = true;  // a new window counts as focused until told otherwise
    bool minimised_ = false;
    bool shown_ = true;
    bool background_ = false;  // the app was sent to the background (phones)
    bool closed_ = false;
    bool vsync_ = false;
    bool shotTaken_ = false;
    int refreshHz_ = 60;
    Vec2 pointScale_{1.0f};
    Vec2 drawable_{1.0f};
    std::array<Pad, Input::kMaxGamepads> pads_{};
    std::vector<Finger> fingers_;
    std::vector<InputEvent> batch_;  // the events of the Pump under way
    int64_t nextFinger_ = 1;
};

}  // namespace

std::unique_ptr<Window> Window::Open(Engine& engine, const RunOptions& options, std::string* error) {
    auto w = std::make_unique<SdlWindow>(engine, options);
    if (!w->Create(error)) return nullptr;
    return w;
}

}  // namespace hh
