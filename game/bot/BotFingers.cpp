/*
 * Turns the bot's finger state into the JSON a driver reads. HeldJson writes its three keys in
 * every reply, with null for a finger that is not down, and TapsJson keeps the order of the list.
 */
#include "game/bot/BotFingers.h"

#include <cmath>

namespace hh {

namespace {

// Hundredths of a pixel: finer than any touch screen reports, and a reply stays short.
double Px(float v) {
    return std::round(static_cast<double>(v) * 100.0) / 100.0;
}

Json Point(Vec2 p) {
    return Json::array({Px(p.x), Px(p.y)});
}

Json Stick(const BotStickFinger& f) {
    return Json{{"at", Point(f.at)}, {"to", Point(f.to)}};
}

}  // namespace

Json BotFingers::HeldJson() const {
    Json j = Json::object();
    j["move"] = move ? Stick(*move) : Json(nullptr);
    // The swipe comes before the look joystick, so a reply describes one look finger at most.
    if (look)
        j["look"] = Json{
            {"area", Json::array({Px(look->area.x), Px(look->area.y), Px(look->area.w), Px(look->area.h)})},
            {"start", Point(look->start)},
            {"by", Point(look->by)}};
    else if (lookStick)
        j["look"] = Stick(*lookStick);
    else
        j["look"] = nullptr;
    j["run"] = run ? Point(*run) : Json(nullptr);
    return j;
}

Json BotFingers::TapsJson() const {
    Json list = Json::array();
    for (const BotTap& t : taps) {
        Json j{{"path", t.path}, {"at", Point(t.at)}};
        // A plain tap gets no "phase" key; its absence means down and up at once.
        if (t.phase == BotTap::Phase::Down) j["phase"] = "down";
        if (t.phase == BotTap::Phase::Up) j["phase"] = "up";
        list.push_back(std::move(j));
    }
    return list;
}

}  // namespace hh
