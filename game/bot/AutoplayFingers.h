#pragma once
// The automation op "autoplay_fingers": the bot plays the engine's current
// level, but instead of touching the input it answers what a player's fingers
// must do now (BotFingers), for a driver that does it with real touches: the
// browser test through the page's touch events, a desktop test through the
// `touch` op. docs/automation.md ("Autoplay through fingers") gives the reply.
//
// One bot per engine, kept in this system (it goes with the engine). It is
// made on the first call in a scene and made again once the scene's name
// changes; a restart after a catch loads the same level again, so the same
// bot plays on and counts the attempt. Each call after a frame runs the bot's
// decisions for the frame just run; a second call before the next frame runs
// none and answers the same held fingers with no taps (they were given).
#include <memory>
#include <string>

#include "engine/core/EngineSystem.h"
#include "engine/platform/AutomationOps.h"

namespace hh {

class AutoPlayer;

class AutoplayFingers : public EngineSystem {
public:
    static constexpr const char* kOp = "autoplay_fingers";

    explicit AutoplayFingers(Engine& engine);
    ~AutoplayFingers() override;

    /// Registers the op; the system is added to an engine on the op's first call there.
    static void Register(AutomationOps& ops);

    /// The reply for the frame just run: {"ok", "frame", "activity", "done", "won", "level",
    /// "attempts", "caught", "seconds", "fingers", "taps"}.
    Json Answer();

private:
    Engine& engine_;
    std::unique_ptr<AutoPlayer> bot_;
    std::string scene_;            // the scene the bot was made in
    long long steppedFrame_ = -1;  // the engine's frame count at the last decisions
};

}  // namespace hh
