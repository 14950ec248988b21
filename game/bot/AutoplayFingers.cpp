/*
 * Answers an automation request with what the bot's fingers must do in the current scene. The op
 * finds its system on the engine or adds it, and Answer makes or replaces the bot, steps it at
 * most once per frame count, then packs its fingers and its outcome into one JSON reply.
 */
#include "game/bot/AutoplayFingers.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "game/bot/AutoPlayer.h"

namespace hh {

AutoplayFingers::AutoplayFingers(Engine& engine) : engine_(engine) {}

AutoplayFingers::~AutoplayFingers() = default;

void AutoplayFingers::Register(AutomationOps& ops) {
    ops.Register(kOp, [](Engine& engine, const Json&) -> Json {
        AutoplayFingers* fingers = engine.GetSystem<AutoplayFingers>();
        if (!fingers) fingers = engine.AddSystem(std::make_unique<AutoplayFingers>(engine));
        return fingers->Answer();
    });
}

Json AutoplayFingers::Answer() {
    if (!bot_ || engine_.ActiveSceneName() != scene_) {
        AutoplayOptions options;
        options.mode = AutoplayOptions::Mode::Play;
        bot_ = std::make_unique<AutoPlayer>(engine_, options, BotHands::Mode::Say);
        scene_ = engine_.ActiveSceneName();
        // A value the frame count does not take, so a fresh bot makes its decisions in this very
        // call, even if the bot it replaces already stepped in this frame.
        steppedFrame_ = -1;
    }
    const long long frame = engine_.GetTime().frameCount;
    if (frame != steppedFrame_) {
        steppedFrame_ = frame;
        bot_->Step();
    }
    const BotFingers fingers = bot_->Hands().TakeFingers();
    const AutoPlayer::Outcome o = bot_->Result();
    return Json{{"ok", true},
                {"frame", frame},
                {"activity", bot_->Activity()},
                {"done", bot_->Done()},
                {"won", o.won},
                {"level", o.level},
                {"attempts", o.attempts},
                {"caught", o.caught},
                {"seconds", std::round(o.seconds * 100.0) / 100.0},
                {"fingers", fingers.HeldJson()},
                {"taps", fingers.TapsJson()}};
}

}  // namespace hh
