#pragma once
// The desktop window and its real-time frame loop (SDL2). Phones pause a game
// sent to the background; so does this window when minimised or unfocused:
// game time stops (the time scale is left alone) and the preferences are saved.
#include <memory>
#include <string>

namespace hh {

class Engine;
struct RunOptions;

class Window {
public:
    static std::unique_ptr<Window> Open(Engine& engine, const RunOptions& options, std::string* error);
    virtual ~Window() = default;
    /// Runs frames until the window closes, the game quits or `frames` frames
    /// have run (-1: no limit). Returns the exit code.
    virtual int Loop(long long frames) = 0;
};

}  // namespace hh
