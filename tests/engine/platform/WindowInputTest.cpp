// The window's input path: real SDL events, pushed into SDL's own queue the
// way the desktop or the phone would deliver them, read by the window each
// frame and seen as the engine's Input state, fingers and pause. The window
// is opened on SDL's offscreen driver (no display needed) and, with no
// drawing system in the engine, without a GL context.
#include "engine/platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/BuildInfo.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Runner.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "support/TestEngine.h"

namespace hh::test {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr double kDt = 1.0 / 60.0;

TestEngineOptions WindowEngineOptions() {
    TestEngineOptions o;
    o.installSystems = true;  // headless systems: input and interface, no drawing
    return o;
}

class WindowInputTest : public ::testing::Test {
protected:
    WindowInputTest() : te(WindowEngineOptions()) {}

    void SetUp() override { Open(false); }

    void Open(bool automation) {
        window.reset();
        // EGL looks for its runtime folder; the offscreen driver needs no display.
        if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 0);
        // The drawing tests' GL context uses the same driver: one process has one.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        RunOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.vsync = false;
        options.automation = automation;
        std::string error;
        window = Window::Open(*te, options, &error);
        if (!window) GTEST_SKIP() << "no window on SDL's offscreen driver: " << error;
        input = Input::Of(*te);
        ASSERT_NE(input, nullptr);
        // Whatever SDL says about a new window (shown, exposed) is read now.
        Frame();
    }
    void TearDown() override {
        window.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    bool Frame() { return window->Frame(kDt); }
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    void KeyEvent(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        Push(e);
    }
    void MouseClick(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    void MouseMotion(int x, int y, int dx, int dy, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        Push(e);
    }
    void Wheel(float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.which = which;
        e.wheel.y = static_cast<Sint32>(y);
        e.wheel.preciseY = y;
        e.wheel.direction = direction;
        Push(e);
    }
    /// x, y: 0..1 of the window, as SDL gives touches.
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
        Push(e);
    }
    void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    }

    /// Game time advanced by `frames` frames.
    double GameTimeOver(int frames) {
        const double before = te->GetTime().time;
        for (int i = 0; i < frames; ++i) Frame();
        return te->GetTime().time - before;
    }

    TestEngine te;
    std::unique_ptr<Window> window;  // closed before the engine goes
    Input* input = nullptr;
};

// ---- keys ----

TEST_F(WindowInputTest, AKeyGoesDownIsHeldAndGoesUp) {
    KeyEvent(SDL_KEYDOWN, SDLK_w);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(input->GetKeyDown(Key::W));
    EXPECT_TRUE(input->GetKey(Key::W));
    EXPECT_TRUE(input->AnyKeyDown());
    // The operating system repeats a held key; a repeat is not a new press.
    KeyEvent(SDL_KEYDOWN, SDLK_w, true);
    Frame();
    EXPECT_FALSE(input->GetKeyDown(Key::W));
    EXPECT_TRUE(input->GetKey(Key::W));
    KeyEvent(SDL_KEYUP, SDLK_w);
    Frame();
    EXPECT_TRUE(input->GetKeyUp(Key::W));
    EXPECT_FALSE(input->GetKey(Key::W));
    Frame();
    EXPECT_FALSE(input->GetKeyUp(Key::W));
}

TEST_F(WindowInputTest, KeysReachTheGameUnderTheNamesItUses) {
    struct Case {
        SDL_Keycode sym;
        const char* name;
    } cases[] = {
        {SDLK_a, "a"},           {SDLK_z, "z"},         {SDLK_0, "0"},
        {SDLK_9, "9"},           {SDLK_F1, "f1"},       {SDLK_F12, "f12"},
        {SDLK_ESCAPE, "escape"}, {SDLK_SPACE, "space"}, {SDLK_LSHIFT, "left shift"},
        {SDLK_UP, "up"},         {SDLK_KP_0, "[0]"},    {SDLK_KP_9, "[9]"},
        {SDLK_RETURN, "return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyEvent(SDL_KEYDOWN, c.sym);
        Frame();
        EXPECT_TRUE(input->GetKeyDown(c.name));
        KeyEvent(SDL_KEYUP, c.sym);
        Frame();
        EXPECT_TRUE(input->GetKeyUp(c.name));
    }
    // A key the game has no name for changes nothing.
    KeyEvent(SDL_KEYDOWN, SDLK_PRINTSCREEN);
    Frame();
    EXPECT_FALSE(input->AnyKeyDown());
}

// ---- the mouse, which is also finger 0 ----

TEST_F(WindowInputTest, TheMouseMovesAndItsLeftButtonIsFingerZero) {
    MouseMotion(100, 80, 100, 80);
    Frame();
    EXPECT_EQ(input->MousePosition(), Vec2(100, 80));
    MouseMotion(130, 60, 30, -20);
    Frame();
    EXPECT_EQ(input->MousePosition(), Vec2(130, 60));
    EXPECT_EQ(input->MouseDelta(), Vec2(30, -20));

    MouseClick(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 130, 60);
    Frame();
    EXPECT_TRUE(input->GetMouseButtonDown(MouseButton::Left));
    ASSERT_EQ(input->TouchCount(), 1);
    EXPECT_EQ(input->GetTouch(0).id, 0);
    EXPECT_TRUE(input->GetTouch(0).began);
    EXPECT_EQ(input->GetTouch(0).position, Vec2(130, 60));

    MouseMotion(150, 60, 20, 0);
    Frame();
    ASSERT_EQ(input->TouchCount(), 1);
    EXPECT_EQ(input->GetTouch(0).delta, Vec2(20, 0));

    MouseClick(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 60);
    Frame();
    EXPECT_TRUE(input->GetMouseButtonUp(MouseButton::Left));
    ASSERT_EQ(input->TouchCount(), 1);
    EXPECT_TRUE(input->GetTouch(0).ended);
    Frame();
    EXPECT_EQ(input->TouchCount(), 0);
}

TEST_F(WindowInputTest, TheRightButtonAndTheWheelAreNoFinger) {
    MouseClick(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10);
    Wheel(2.0f);
    Frame();
    EXPECT_TRUE(input->GetMouseButton(MouseButton::Right));
    EXPECT_FLOAT_EQ(input->MouseWheel(), 2.0f);
    EXPECT_EQ(input->TouchCount(), 0);
    // "Natural" scrolling reports the wheel turned the other way.
    Wheel(1.5f, SDL_MOUSEWHEEL_FLIPPED);
    Frame();
    EXPECT_FLOAT_EQ(input->MouseWheel(), -1.5f);
    Frame();
    EXPECT_FLOAT_EQ(input->MouseWheel(), 0.0f);
}

TEST_F(WindowInputTest, MouseEventsMadeFromTouchesAreDropped) {
    // SDL also reports a real touch as a mouse; the finger comes on its own.
    MouseMotion(50, 50, 50, 50, SDL_TOUCH_MOUSEID);
    MouseClick(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50, SDL_TOUCH_MOUSEID);
    Wheel(1.0f, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID);
    Frame();
    EXPECT_FALSE(input->GetMouseButton(MouseButton::Left));
    EXPECT_EQ(input->MousePosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(input->MouseWheel(), 0.0f);
    EXPECT_EQ(input->TouchCount(), 0);
}

// ---- fingers ----

TEST_F(WindowInputTest, FingersAreTouchesInScreenPixels) {
    Finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    Finger(SDL_FINGERDOWN, 8, 0.75f, 0.25f);
    Frame();
    ASSERT_EQ(input->TouchCount(), 2);
    const Touch first = input->GetTouch(0), second = input->GetTouch(1);
    EXPECT_TRUE(first.began && second.began);
    EXPECT_EQ(first.position, Vec2(0.25f * kWidth, 0.5f * kHeight));
    EXPECT_EQ(second.position, Vec2(0.75f * kWidth, 0.25f * kHeight));
    // Real fingers never take the mouse's id, and two fingers never share one.
    EXPECT_NE(first.id, 0);
    EXPECT_NE(second.id, 0);
    EXPECT_NE(first.id, second.id);

    Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    Frame();
    const Touch* moved = input->FindTouch(first.id);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->moved);
    EXPECT_EQ(moved->delta, Vec2(0.25f * kWidth, 0.0f));
    ASSERT_NE(input->FindTouch(second.id), nullptr);
    EXPECT_FALSE(input->FindTouch(second.id)->moved);

    Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    Frame();
    ASSERT_NE(input->FindTouch(first.id), nullptr);
    EXPECT_TRUE(input->FindTouch(first.id)->ended);
    Frame();
    EXPECT_EQ(input->FindTouch(first.id), nullptr);
    ASSERT_EQ(input->TouchCount(), 1);
    EXPECT_EQ(input->GetTouch(0).id, second.id);
}

TEST_F(WindowInputTest, TheSameFingerOnAnotherTouchScreenIsAnotherFinger) {
    Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f, 1);
    Finger(SDL_FINGERDOWN, 1, 0.9f, 0.9f, 2);
    Frame();
    ASSERT_EQ(input->TouchCount(), 2);
    EXPECT_NE(input->GetTouch(0).id, input->GetTouch(1).id);
}

TEST_F(WindowInputTest, AFingerLiftedAndPutDownAgainIsANewTouch) {
    Finger(SDL_FINGERDOWN, 3, 0.2f, 0.2f);
    Frame();
    ASSERT_EQ(input->TouchCount(), 1);
    const int64_t before = input->GetTouch(0).id;
    Finger(SDL_FINGERUP, 3, 0.2f, 0.2f);
    Frame();
    Finger(SDL_FINGERDOWN, 3, 0.6f, 0.6f);
    Frame();
    ASSERT_EQ(input->TouchCount(), 1);
    EXPECT_TRUE(input->GetTouch(0).began);
    EXPECT_NE(input->GetTouch(0).id, before) << "a new press must not pass for the old one going on";
}

TEST_F(WindowInputTest, MovesAndLiftsOfAFingerNeverSeenDownAreIgnored) {
    Finger(SDL_FINGERMOTION, 42, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 42, 0.5f, 0.5f);
    Frame();
    EXPECT_EQ(input->TouchCount(), 0);
}

TEST_F(WindowInputTest, TouchesFollowAResizedWindow) {
    // The window this test opened: the newest one with the game's title.
    SDL_Window* sdl = nullptr;
    for (Uint32 id = 1; id < 1024; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::string(SDL_GetWindowTitle(w)) == GameName())
            sdl = w;
    ASSERT_NE(sdl, nullptr);
    SDL_SetWindowSize(sdl, 800, 400);
    // The finger comes in the same batch of events as the resize.
    Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    Frame();
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sdl, &w, &h);
    ASSERT_EQ(w, 800) << "the offscreen driver did not resize";
    ASSERT_EQ(input->TouchCount(), 1);
    EXPECT_EQ(input->GetTouch(0).position, Vec2(400, 200));
    const UiSystem* ui = UiSystem::Of(*te);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->ScreenWidth(), 800);
    EXPECT_EQ(ui->ScreenHeight(), 400);
}

// ---- gamepads ----

/// A game controller SDL believes in: a virtual device whose sticks and
/// buttons the test sets, so SDL itself makes the controller events.
class VirtualPad {
public:
    VirtualPad() {
        // SDL drops a pad's events while no window has the keyboard focus,
        // and the offscreen driver never gives one.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // Every button and axis, so SDL maps the device one to one.
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "hh test pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() {
        Detach();
        SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    }
    bool Ok() const { return joystick_ != nullptr; }
    void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    void Detach() {
        if (joystick_) SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        index_ = -1;
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(WindowInputTest, AGamepadConnectsMovesAndDisconnects) {
    VirtualPad pad;
    if (!pad.Ok()) GTEST_SKIP() << "SDL has no virtual game controllers here: " << SDL_GetError();
    Frame();
    ASSERT_TRUE(input->GamepadConnected(0));
    // Stick pushed away from the player, full right; the A button down.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_FLOAT_EQ(input->GamepadAxisValue(GamepadAxis::LeftY), 1.0f) << "+y is away from the player";
    EXPECT_FLOAT_EQ(input->GamepadAxisValue(GamepadAxis::RightX), 1.0f);
    EXPECT_FLOAT_EQ(input->GamepadAxisValue(GamepadAxis::RightTrigger), 1.0f);
    EXPECT_TRUE(input->GetGamepadButtonDown(GamepadButton::A));
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Frame();
    EXPECT_TRUE(input->GetGamepadButtonUp(GamepadButton::A));
    EXPECT_TRUE(input->GetGamepadButton(GamepadButton::DpadRight));
    pad.Detach();
    Frame();
    EXPECT_FALSE(input->GamepadConnected(0));
    EXPECT_FLOAT_EQ(input->GamepadAxisValue(GamepadAxis::LeftY), 0.0f);
}

// ---- focus, minimising, closing ----

TEST_F(WindowInputTest, LosingFocusReleasesEverythingAndPausesTheGame) {
    KeyEvent(SDL_KEYDOWN, SDLK_w);
    MouseClick(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 20);
    Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    Frame();
    ASSERT_TRUE(input->GetKey(Key::W));
    ASSERT_EQ(input->TouchCount(), 2);
    EXPECT_GT(GameTimeOver(3), 0.0);

    te->Prefs().SetInt("Language", 4);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(input->GetKey(Key::W)) << "a key let go in another window would stay held";
    EXPECT_FALSE(input->GetMouseButton(MouseButton::Left));
    for (int i = 0; i < input->TouchCount(); ++i) EXPECT_TRUE(input->GetTouch(i).ended);
    EXPECT_TRUE(te->Suspended());
    EXPECT_EQ(GameTimeOver(5), 0.0);
    // The player may never come back: what changed is on disk.
    EXPECT_FALSE(te->Prefs().HasUnsavedChanges());
    EXPECT_EQ(PreferenceStore(te.prefsDir.Path()).GetInt("Language"), 4);

    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    EXPECT_FALSE(te->Suspended());
    EXPECT_GT(GameTimeOver(3), 0.0);
    // Nothing came back held.
    EXPECT_FALSE(input->GetKey(Key::W));
    EXPECT_EQ(input->TouchCount(), 0);
}

TEST_F(WindowInputTest, AFingerOnAButtonWhenTheFocusGoesDoesNotClickIt) {
    // A call comes in while the thumb rests on "Menu": the press is called
    // off, as the phone's own system does, and the level goes on after it.
    te.LoadText("Buttons",
                R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Menu", "components": [
            {"type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 0], "offsetMax": [0, 0]},
            {"type": "Image"}, {"type": "Button"}]}]}]})");
    Button* button = te->FindPath("Canvas/Menu")->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    int clicks = 0, lifts = 0;
    button->onClick.AddListener([&] { ++clicks; });
    button->onPointerUp.AddListener([&] { ++lifts; });
    struct Case {
        const char* what;
        Uint8 event;
        bool mouse;
        bool sameBatch;  // the press comes within the same frame's events as the focus loss
    } cases[] = {
        {"a finger, the focus lost", SDL_WINDOWEVENT_FOCUS_LOST, false, false},
        {"a finger, the window minimised", SDL_WINDOWEVENT_MINIMIZED, false, false},
        {"the mouse, the focus lost", SDL_WINDOWEVENT_FOCUS_LOST, true, false},
        {"a finger put down just before the focus goes", SDL_WINDOWEVENT_FOCUS_LOST, false, true},
        {"the mouse pressed just before the focus goes", SDL_WINDOWEVENT_FOCUS_LOST, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mouse)
            MouseClick(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 200);
        else
            Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f);
        if (!c.sameBatch) {
            Frame();
            ASSERT_EQ(input->TouchCount(), 1);
        }
        WindowEvent(c.event);
        Frame();
        Frame();
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(lifts, 0);
        // Back again, the button works as before.
        WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        WindowEvent(SDL_WINDOWEVENT_RESTORED);
        Frame();
        ASSERT_FALSE(te->Suspended());
        if (c.mouse) {
            MouseClick(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 200);
            Frame();
            EXPECT_EQ(clicks, 0) << "the lift of a called-off press";
        }
        Finger(SDL_FINGERDOWN, 10, 0.5f, 0.5f);
        Frame();
        Finger(SDL_FINGERUP, 10, 0.5f, 0.5f);
        Frame();
        EXPECT_EQ(clicks, 1);
        clicks = lifts = 0;
    }
}

TEST_F(WindowInputTest, AFingerHeldAcrossAPauseDoesNotComeBack) {
    Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    Frame();
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    // The same finger, still on the glass, moves and lifts: it was let go at
    // the pause, so it neither drives a widget again nor clicks.
    Finger(SDL_FINGERMOTION, 5, 0.6f, 0.5f);
    Frame();
    EXPECT_EQ(input->TouchCount(), 0);
    Finger(SDL_FINGERUP, 5, 0.6f, 0.5f);
    Frame();
    EXPECT_EQ(input->TouchCount(), 0);
}

TEST_F(WindowInputTest, PausedUntilBothShownAndFocusedAgain) {
    // Each sequence ends paused; the last event given after it resumes.
    struct Case {
        const char* what;
        std::vector<Uint8> pause;
        std::vector<Uint8> resume;
    } cases[] = {
        {"minimised and restored", {SDL_WINDOWEVENT_MINIMIZED}, {SDL_WINDOWEVENT_RESTORED}},
        {"hidden and shown", {SDL_WINDOWEVENT_HIDDEN}, {SDL_WINDOWEVENT_SHOWN}},
        {"minimised, then focus comes back before the restore",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED},
         {SDL_WINDOWEVENT_RESTORED}},
        {"unfocused, then shown again while another window has the focus",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
         {SDL_WINDOWEVENT_FOCUS_GAINED}},
        {"unfocused, minimised, restored while unfocused",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
         {SDL_WINDOWEVENT_FOCUS_GAINED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Uint8 e : c.pause) WindowEvent(e);
        Frame();
        EXPECT_TRUE(te->Suspended());
        EXPECT_EQ(GameTimeOver(2), 0.0);
        for (Uint8 e : c.resume) WindowEvent(e);
        Frame();
        EXPECT_FALSE(te->Suspended());
        EXPECT_GT(GameTimeOver(2), 0.0);
    }
}

TEST_F(WindowInputTest, APhoneSendingTheAppToTheBackgroundPausesItAndSaves) {
    Finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f);
    Frame();
    te->Prefs().SetInt("CompletedLevels", 3);
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    Push(e);
    Frame();
    EXPECT_TRUE(te->Suspended());
    EXPECT_EQ(GameTimeOver(3), 0.0);
    EXPECT_TRUE(input->TouchCount() == 0 || input->GetTouch(0).ended);
    EXPECT_EQ(PreferenceStore(te.prefsDir.Path()).GetInt("CompletedLevels"), 3);
    e.type = SDL_APP_DIDENTERFOREGROUND;
    Push(e);
    Frame();
    EXPECT_FALSE(te->Suspended());
    EXPECT_GT(GameTimeOver(2), 0.0);
}

TEST_F(WindowInputTest, ASystemAboutToEndTheAppGetsThePreferencesSaved) {
    struct Case {
        Uint32 type;
        int completed;  // a value not stored before
    } cases[] = {{SDL_APP_TERMINATING, 5}, {SDL_APP_LOWMEMORY, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        te->Prefs().SetInt("CompletedLevels", c.completed);
        ASSERT_TRUE(te->Prefs().HasUnsavedChanges());
        SDL_Event e{};
        e.type = c.type;
        Push(e);
        Frame();
        EXPECT_FALSE(te->Prefs().HasUnsavedChanges());
        EXPECT_EQ(PreferenceStore(te.prefsDir.Path()).GetInt("CompletedLevels"), c.completed);
    }
}

TEST_F(WindowInputTest, UnderAutomationFocusLossReleasesKeysButTimeGoesOn) {
    Open(true);
    KeyEvent(SDL_KEYDOWN, SDLK_w);
    Frame();
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(te->Suspended()) << "the driver owns time";
    EXPECT_GT(GameTimeOver(2), 0.0);
    EXPECT_FALSE(input->GetKey(Key::W));
}

TEST_F(WindowInputTest, ClosingTheWindowEndsTheLoop) {
    EXPECT_TRUE(Frame());
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(window->Loop(-1), 0) << "a closed window runs no more frames";
}

TEST_F(WindowInputTest, AQuitAskedByTheGameEndsTheLoop) {
    te->RequestQuit();
    EXPECT_FALSE(Frame());
}

}  // namespace
}  // namespace hh::test
