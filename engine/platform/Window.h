#pragma once
// The desktop window and its real-time frame loop (SDL2). Phones pause a game
// sent to the background; so does this window when minimised or unfocused:
// game time stops (the time scale is left alone) and the preferences are saved.
// Play goes on only once the window is shown, not minimised and focused again.
// (Under automation it does not pause: the driver owns time.)
//
// With a RenderSystem in the engine the window has an OpenGL context (GL ES
// 3.0 first, else GL 3.3 core), hands it to the RenderSystem, and shows each
// drawn frame. Every frame it feeds keyboard, mouse (as finger 0 too), touch
// and gamepad events to the Input system and tells the UiSystem and the
// RenderSystem the drawable size and safe area.
//
// Close the window before destroying its engine: the engine's drawing
// objects live in the window's GL context.
#include <memory>
#include <string>

namespace hh {

class AutomationOps;
class Engine;
struct RunOptions;

class Window {
public:
    static std::unique_ptr<Window> Open(Engine& engine, const RunOptions& options, std::string* error);
    virtual ~Window() = default;
    /// Runs frames until the window closes, the game quits or `frames` frames
    /// have run (-1: no limit), in real time (v-sync, else a cap at the display's
    /// rate; no cap with RunOptions::vsync off). Returns the exit code.
    virtual int Loop(long long frames) = 0;
    /// One frame of `dt` seconds now: events, then the engine's frame, drawn and
    /// shown. False once the window has been closed or the game asked to quit.
    virtual bool Frame(double dt) = 0;
    /// "OpenGL ES 3.2 Mesa 22.3.6 (llvmpipe ...)"; "" without graphics.
    virtual std::string GraphicsName() const = 0;
    /// True where the platform runs the frames after the program's main has
    /// returned (a browser's animation frames): Loop then only starts them, and
    /// the window, its engine and what they use must live on after main.
    virtual bool RunsAfterMain() const { return false; }
    /// Answers automation requests on the platform's own channel while the
    /// game runs, where it has one (the web page's hollowhouse.automation).
    /// The ops must outlive the window.
    virtual void ServeAutomation(const AutomationOps& ops) { (void)ops; }
};

}  // namespace hh
