// The game's window in a browser page: the page's <canvas id="canvas"> with a
// WebGL 2 context, frames driven by the browser's animation frames, and the
// page's touch, mouse and keyboard events fed to the Input system as the
// desktop window feeds SDL's. Sound still goes through SDL (its Web Audio
// backend); nothing else of SDL is used here.
//
// - Size: the canvas's CSS size times the device pixel ratio, the ratio capped
//   at kMaxPixelRatio (a phone at 3 would otherwise draw nine times the CSS
//   pixels); the 3D view then draws at the RenderScaleGovernor's scale of that.
// - Safe area: the page's env(safe-area-inset-*) (read by pre.js), in pixels.
// - Hidden page (tab switch, home button, screen off) or covered by the page's
//   "turn your phone" screen: game time stops, held fingers and keys are let
//   go, the preferences are saved, and the frames stop until it is back.
// - Preferences: after every save the preference folder is copied to the
//   page's persistent storage (pre.js, IndexedDB).
#include "engine/platform/Window.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/AutomationOps.h"
#include "engine/platform/Runner.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderScaleGovernor.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

// The page's side, in engine/platform/web/pre.js.
EM_JS(void, hh_page_safe_area, (double* out), {
    var a = Module.hhSafeArea ? Module.hhSafeArea() : [ 0, 0, 0, 0 ];
    for (var i = 0; i < 4; i++) HEAPF64[(out >> 3) + i] = a[i] || 0;
});
EM_JS(void, hh_page_persist, (), {
    if (Module.hhPersist) Module.hhPersist();
});
EM_JS(void, hh_page_frame_shown, (const char* scene), {
    if (Module.hhFrameShown) Module.hhFrameShown(UTF8ToString(scene));
});
EM_JS(void, hh_canvas_origin, (double* out), {
    var r = Module.canvas ? Module.canvas.getBoundingClientRect() : {left : 0, top : 0};
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
});
EM_JS(void, hh_page_started, (), {
    if (Module.hhStarted) Module.hhStarted();
});
EM_JS(void, hh_page_quit, (), {
    if (Module.onQuit) Module.onQuit();
});
EM_JS(void, hh_page_audio, (int running), {
    if (Module.hhAudio) Module.hhAudio(!!running);
});

namespace hh {

namespace {

constexpr const char* kCanvas = "#canvas";

Key MapKey(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (code[5] - '0'));
    if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Keypad0) + (code[6] - '0'));
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int n = 0;
        for (char c : code.substr(1)) n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : -100;
        if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + (n - 1));
    }
    static constexpr std::pair<std::string_view, Key> kNamed[] = {
        {"Space", Key::Space},
        {"Enter", Key::Return},
        {"NumpadEnter", Key::KeypadEnter},
        {"Escape", Key::Escape},
        {"Tab", Key::Tab},
        {"Backspace", Key::Backspace},
        {"Delete", Key::Delete},
        {"Insert", Key::Insert},
        {"Home", Key::Home},
        {"End", Key::End},
        {"PageUp", Key::PageUp},
        {"PageDown", Key::PageDown},
        {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down},
        {"ArrowLeft", Key::Left},
        {"ArrowRight", Key::Right},
        {"ShiftLeft", Key::LeftShift},
        {"ShiftRight", Key::RightShift},
        {"ControlLeft", Key::LeftCtrl},
        {"ControlRight", Key::RightCtrl},
        {"AltLeft", Key::LeftAlt},
        {"AltRight", Key::RightAlt},
        {"Minus", Key::Minus},
        {"Equal", Key::Equals},
        {"BracketLeft", Key::LeftBracket},
        {"BracketRight", Key::RightBracket},
        {"Semicolon", Key::Semicolon},
        {"Quote", Key::Quote},
        {"Comma", Key::Comma},
        {"Period", Key::Period},
        {"Slash", Key::Slash},
        {"Backslash", Key::Backslash},
        {"Backquote", Key::BackQuote},
        {"CapsLock", Key::CapsLock},
    };
    for (const auto& [name, key] : kNamed)
        if (name == code) return key;
    return Key::None;
}

bool MapMouseButton(unsigned short button, MouseButton& out) {
    switch (button) {
        case 0:
            out = MouseButton::Left;
            return true;
        case 1:
            out = MouseButton::Middle;
            return true;
        case 2:
            out = MouseButton::Right;
            return true;
        default:
            return false;
    }
}

class WebWindow;
WebWindow* gWindow = nullptr;  // the page has one canvas, so one window

class WebWindow : public Window {
public:
    WebWindow(Engine& engine, const RunOptions& options) : engine_(engine), options_(options) {}

    ~WebWindow() override {
        emscripten_cancel_main_loop();
        if (render_) {
            render_->SetPresenter(nullptr);
            if (context_) {
                emscripten_webgl_make_context_current(context_);
                render_->ShutdownGraphics();
            }
        }
        if (context_) emscripten_webgl_destroy_context(context_);
        if (engine_.HasPrefs()) engine_.Prefs().SetSavedCallback({});
        if (gWindow == this) gWindow = nullptr;
    }

    bool Create(std::string* error) {
        render_ = RenderSystem::Of(engine_);
        if (render_) {
            EmscriptenWebGLContextAttributes attrs;
            emscripten_webgl_init_context_attributes(&attrs);
            attrs.alpha = false;
            attrs.depth = true;
            attrs.stencil = false;
            attrs.antialias = false;
            attrs.premultipliedAlpha = false;
            attrs.preserveDrawingBuffer = false;
            attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
            attrs.majorVersion = 2;
            attrs.minorVersion = 0;
            attrs.enableExtensionsByDefault = true;
            context_ = emscripten_webgl_create_context(kCanvas, &attrs);
            if (context_ <= 0) {
                if (error) *error = "this browser has no WebGL 2";
                return false;
            }
            emscripten_webgl_make_context_current(context_);
        }
        UpdateScreen(true);
        if (render_) {
            std::string err;
            if (!render_->InitGraphics(true, &err)) {
                if (error) *error = err;
                return false;
            }
        }
        if (engine_.HasPrefs()) engine_.Prefs().SetSavedCallback([] { hh_page_persist(); });
        Listen();
        gWindow = this;
        return true;
    }

    int Loop(long long frames) override {
        frameLimit_ = frames;
        last_ = emscripten_get_now();
        // 0: at the browser's animation frames (the display's rate; none while hidden).
        emscripten_set_main_loop_arg(&WebWindow::AnimationFrame, this, 0, false);
        hh_page_started();
        return 0;
    }

    bool Frame(double dt) override {
        if (engine_.QuitRequested()) return false;
        UpdateScreen(false);
        Input* input = Input::Of(engine_);
        if (input)
            for (const InputEvent& ev : pending_) input->Queue(ev);
        pending_.clear();
        engine_.Frame(paused_ ? 0.0 : dt);
        return !engine_.QuitRequested();
    }

    std::string GraphicsName() const override { return render_ ? render_->GraphicsName() : ""; }
    bool RunsAfterMain() const override { return true; }
    void ServeAutomation(const AutomationOps& ops) override { ops_ = &ops; }

    std::string Automation(std::string_view request) {
        if (!ops_) return R"({"ok":false,"error":"the game is not running yet"})";
        return ops_->HandleLine(engine_, request);
    }

    void SetCovered(bool covered) {
        covered_ = covered;
        UpdatePause();
    }

private:
    static void AnimationFrame(void* self) { static_cast<WebWindow*>(self)->OnAnimationFrame(); }

    void OnAnimationFrame() {
        const double now = emscripten_get_now();
        const double interval = (now - last_) / 1000.0;  // seconds since the last frame
        last_ = now;
        // A frame after a long stall counts as at most a tenth of a second of play.
        const double dt = std::clamp(interval, 0.0, 0.1);
        if (!Frame(dt)) {
            // The game quit (its menu's Quit): a page cannot close its tab, so it says so.
            emscripten_cancel_main_loop();
            if (engine_.HasPrefs()) engine_.Prefs().Flush();
            hh_page_audio(0);
            hh_page_quit();
            return;
        }
        ++framesRun_;
        if (render_ && AutoScale()) {
            float scale = governor_.Frame(interval);
            if (std::abs(scale - render_->RenderScale()) > 0.005f) render_->SetRenderScale(scale);
        }
        if (engine_.ActiveSceneName() != shownScene_) {
            shownScene_ = engine_.ActiveSceneName();
            hh_page_frame_shown(shownScene_.c_str());
        }
        if (frameLimit_ >= 0 && framesRun_ >= frameLimit_) emscripten_cancel_main_loop();
    }

    void UpdateScreen(bool force) {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        cssW = std::max(1.0, cssW);
        cssH = std::max(1.0, cssH);
        // Device pixels per CSS pixel, at most --pixel-ratio (2): the interface stays sharp on a
        // phone, and a ratio of 3 costs no more than 2.
        const double ratio =
            std::min(emscripten_get_device_pixel_ratio(), static_cast<double>(options_.maxPixelRatio));
        const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
        const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
        // The safe area can change without a resize (a phone turned the other way round).
        if (!force && w == width_ && h == height_ && ++safeAreaAge_ < 30) return;
        safeAreaAge_ = 0;
        std::array<double, 4> inset{};  // CSS pixels: left, top, right, bottom
        hh_page_safe_area(inset.data());
        const bool resized = w != width_ || h != height_;
        if (resized) {
            width_ = w;
            height_ = h;
            emscripten_set_canvas_element_size(kCanvas, w, h);
            if (render_) {
                render_->SetScreenSize(w, h);
                governor_.Reset(w, h, static_cast<float>(ratio));
                if (AutoScale()) render_->SetRenderScale(governor_.Scale());
            }
        }
        scale_ = Vec2(static_cast<float>(w / cssW), static_cast<float>(h / cssH));
        std::array<double, 2> origin{};
        hh_canvas_origin(origin.data());
        origin_ = Vec2(static_cast<float>(origin[0]), static_cast<float>(origin[1]));
        UiSystem* ui = UiSystem::Of(engine_);
        if (!ui) return;
        if (resized) ui->SetScreenSize(w, h);
        const auto& given = options_.safeInsets;  // --safe-area, in pixels, wins over the page's
        std::array<float, 4> px{};
        for (int i = 0; i < 4; ++i)
            px[i] = given != std::array<int, 4>{}
                        ? static_cast<float>(given[i])
                        : static_cast<float>(inset[i]) * (i % 2 ? scale_.y : scale_.x);
        if (resized || px != insets_) {
            insets_ = px;
            ui->SetSafeArea(Rect{px[0], px[1], std::max(1.0f, static_cast<float>(w) - px[0] - px[2]),
                                 std::max(1.0f, static_cast<float>(h) - px[1] - px[3])});
        }
    }

    // --render-scale fixes the scale; without it the governor follows the frame rate.
    bool AutoScale() const { return options_.renderScale <= 0.0f; }

    Vec2 Pixels(double cssX, double cssY) const {
        return Vec2(static_cast<float>(cssX) * scale_.x, static_cast<float>(cssY) * scale_.y);
    }

    void Listen() {
        emscripten_set_touchstart_callback(kCanvas, this, false, &WebWindow::OnTouch);
        emscripten_set_touchmove_callback(kCanvas, this, false, &WebWindow::OnTouch);
        emscripten_set_touchend_callback(kCanvas, this, false, &WebWindow::OnTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, false, &WebWindow::OnTouch);
        emscripten_set_mousedown_callback(kCanvas, this, false, &WebWindow::OnMouse);
        // Moves and releases outside the canvas still belong to a press that began on it.
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, false, &WebWindow::OnMouse);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, false, &WebWindow::OnMouse);
        emscripten_set_wheel_callback(kCanvas, this, false, &WebWindow::OnWheel);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &WebWindow::OnKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &WebWindow::OnKey);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &WebWindow::OnBlur);
        emscripten_set_visibilitychange_callback(this, false, &WebWindow::OnVisibility);
        EmscriptenVisibilityChangeEvent v;
        if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = v.hidden;
        UpdatePause();
    }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
        auto* self = static_cast<WebWindow*>(user);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const Vec2 p = self->Pixels(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                self->pending_.push_back(InputEvent::TouchDown(self->FingerId(t.identifier, true), p));
            } else if (int64_t id = self->FingerId(t.identifier, false); id != 0) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    self->pending_.push_back(InputEvent::TouchMove(id, p));
                } else {
                    self->pending_.push_back(InputEvent::TouchUp(id, p));
                    std::erase_if(self->fingers_, [&](const auto& f) { return f.second == id; });
                }
            }
        }
        // Taken: no scrolling, zooming, long-press menu or mouse events made from the touch.
        return EM_TRUE;
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
        auto* self = static_cast<WebWindow*>(user);
        // Moves and releases come from the whole page: place them by the canvas's corner.
        const Vec2 p = self->Pixels(static_cast<double>(e->clientX) - self->origin_.x,
                                    static_cast<double>(e->clientY) - self->origin_.y);
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            self->pending_.push_back(
                InputEvent::MouseMoved(p, Vec2(static_cast<float>(e->movementX) * self->scale_.x,
                                               static_cast<float>(e->movementY) * self->scale_.y)));
            return EM_FALSE;
        }
        MouseButton b;
        if (!MapMouseButton(e->button, b)) return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            self->mouseHeld_ |= 1u << e->button;
            self->pending_.push_back(InputEvent::MousePressed(b, p));
            return EM_TRUE;
        }
        if (!(self->mouseHeld_ & (1u << e->button))) return EM_FALSE;  // pressed elsewhere on the page
        self->mouseHeld_ &= ~(1u << e->button);
        self->pending_.push_back(InputEvent::MouseReleased(b, p));
        return EM_FALSE;
    }

    static EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* user) {
        // One notch is about 100 pixels (or 3 lines) of scrolling; up (negative) is away from the user.
        double notches = e->deltaMode == DOM_DELTA_PIXEL  ? e->deltaY / 100.0
                         : e->deltaMode == DOM_DELTA_LINE ? e->deltaY / 3.0
                                                          : e->deltaY;
        static_cast<WebWindow*>(user)->pending_.push_back(InputEvent::Wheel(static_cast<float>(-notches)));
        return EM_TRUE;
    }

    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
        const Key k = MapKey(e->code);
        if (k == Key::None) return EM_FALSE;  // the browser's own keys (reload, zoom, devtools) stay its
        auto* self = static_cast<WebWindow*>(user);
        if (!e->repeat)
            self->pending_.push_back(type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::KeyPressed(k)
                                                                      : InputEvent::KeyReleased(k));
        // Arrows and space would scroll the page; letters and the rest still reach the browser.
        return k == Key::Space || k == Key::Up || k == Key::Down || k == Key::Left || k == Key::Right;
    }

    static EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
        // Keys held when the page lost the keyboard never see their release.
        static_cast<WebWindow*>(user)->CallOffPresses();
        return EM_FALSE;
    }

    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
        auto* self = static_cast<WebWindow*>(user);
        self->hidden_ = e->hidden;
        self->UpdatePause();
        return EM_FALSE;
    }

    int64_t FingerId(long browserId, bool create) {
        for (const auto& [b, id] : fingers_)
            if (b == browserId) return id;
        if (!create) return 0;
        fingers_.emplace_back(browserId, nextFinger_++);  // ids from 1 up: 0 is the mouse's
        return fingers_.back().second;
    }

    // As the desktop window does when it goes: every finger, button and key
    // is let go, and the widgets under the fingers are told the press was
    // called off, so a thumb resting on a button does not click it.
    void CallOffPresses() {
        std::erase_if(pending_, [](const InputEvent& ev) {
            return ev.type == InputEventType::TouchDown || ev.type == InputEventType::TouchMove ||
                   ev.type == InputEventType::TouchUp || ev.type == InputEventType::MouseButtonDown ||
                   ev.type == InputEventType::MouseButtonUp;
        });
        fingers_.clear();
        mouseHeld_ = 0;
        pending_.push_back(InputEvent::FocusLost());
        if (UiSystem* ui = UiSystem::Of(engine_)) ui->CancelPointers();
    }

    void UpdatePause() {
        const bool paused = hidden_ || covered_;
        if (paused == paused_) return;
        paused_ = paused;
        engine_.SetSuspended(paused);
        hh_page_audio(!paused);
        if (paused) {
            CallOffPresses();
            if (engine_.HasPrefs()) engine_.Prefs().Flush();
            // One more frame delivers the let-go presses to the game while its time stands still.
            if (!hidden_) return;
            Frame(0.0);
            emscripten_pause_main_loop();
        } else {
            last_ = emscripten_get_now();
            emscripten_resume_main_loop();
        }
    }

    Engine& engine_;
    RunOptions options_;
    RenderSystem* render_ = nullptr;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    const AutomationOps* ops_ = nullptr;
    RenderScaleGovernor governor_;
    int width_ = 0, height_ = 0;
    int safeAreaAge_ = 0;
    std::array<float, 4> insets_{};
    Vec2 scale_{1.0f};   // canvas pixels per CSS pixel
    Vec2 origin_{0.0f};  // the canvas's top-left corner in the page, CSS pixels
    double last_ = 0.0;  // ms, the last animation frame
    long long frameLimit_ = -1, framesRun_ = 0;
    bool hidden_ = false;   // the page is not shown
    bool covered_ = false;  // the page's own screen (turn your phone) lies over the game
    bool paused_ = false;
    unsigned mouseHeld_ = 0;                         // bit per mouse button pressed on the canvas
    std::vector<std::pair<long, int64_t>> fingers_;  // the browser's touch identifier, ours
    int64_t nextFinger_ = 1;
    std::vector<InputEvent> pending_;  // events since the last frame
    std::string shownScene_;
};

}  // namespace

std::unique_ptr<Window> Window::Open(Engine& engine, const RunOptions& options, std::string* error) {
    auto w = std::make_unique<WebWindow>(engine, options);
    if (!w->Create(error)) return nullptr;
    return w;
}

}  // namespace hh

// The page's script calls these (pre.js: hollowhouse.automation, hollowhouse.setCovered).
extern "C" {

/// One automation request (a JSON object's text); the reply's text, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* hh_automation(const char* request) {
    static std::string reply;
    reply = hh::gWindow ? hh::gWindow->Automation(request ? request : "")
                        : R"({"ok":false,"error":"the game is not running"})";
    return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE void hh_set_covered(int covered) {
    if (hh::gWindow) hh::gWindow->SetCovered(covered != 0);
}

}  // extern "C"
