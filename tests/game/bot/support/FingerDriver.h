#pragma once
// Plays the answers of the "autoplay_fingers" op as a player's fingers, through
// the automation protocol's `touch` op and nothing else, queued between two
// frames as a touch screen would deliver them:
// - a joystick finger goes down at the joystick's centre and is held at `to`;
// - the look finger goes down at the area's `start` and travels `by` each
//   frame; before it would leave the area it is lifted and put down at
//   `start` again;
// - the run button's finger is held on it while `run` is given;
// - a tap is a finger down and up at its point in one frame, a press a finger
//   put down and left there until its "up".
//
// Lifts::AllAtOnce does what a browser test can do with Chrome's
// Input.dispatchTouchEvent, where a touchEnd lifts every finger and no finger
// can be lifted alone: whenever a finger must lift (a tap, a finger no longer
// wanted, the look finger put down again), every finger lifts, and those that
// stay are put down again at once, the look finger at `start`.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/platform/AutomationOps.h"
#include "engine/ui/Rect.h"

namespace hh::bottest {

class FingerDriver {
public:
    enum class Lifts { OneByOne, AllAtOnce };

    FingerDriver(Engine& engine, const AutomationOps& ops, Lifts lifts)
        : engine_(engine), ops_(ops), lifts_(lifts) {}

    /// Queues the touches for one answer of the op (its "fingers" and "taps").
    void Apply(const Json& answer) {
        const Wanted want = Read(answer.at("fingers"));
        const Json& taps = answer.at("taps");
        const bool moveWasHeld = move_.id != 0, lookStickWasHeld = lookStick_.id != 0;
        if (lifts_ == Lifts::AllAtOnce && MustLift(want, taps)) {
            ++liftsOfAll_;
            // A press held through this is let go and pressed again: a button's click.
            for (auto& [path, p] : presses_) {
                bool released = false;
                for (const Json& t : taps) released = released || (Phase(t) == "up" && t.at("path") == path);
                if (p.id && !released) ++pressesCut_;
            }
            // The taps' fingers join the held ones, then every finger lifts (a touchEnd)...
            for (const Json& t : taps)
                if (Phase(t) == "tap") TapAt(At(t.at("at")));
            for (Finger* f : {&move_, &look_, &lookStick_, &run_}) Up(*f);
            for (auto& [path, p] : presses_) Up(p);
            // ... and those that stay go down again where they were (a touchStart), the look
            // finger at its start: where it was may lie under a button by now.
            for (const Json& t : taps) {
                if (Phase(t) == "up") presses_.erase(t.at("path").get<std::string>());
                if (Phase(t) == "down") presses_[t.at("path").get<std::string>()].at = At(t.at("at"));
            }
            for (auto& [path, p] : presses_) Down(p, p.at);
            if (want.move) Down(move_, moveWasHeld ? move_.at : want.move->first);
            if (want.lookStick) Down(lookStick_, lookStickWasHeld ? lookStick_.at : want.lookStick->first);
            if (want.look) Down(look_, want.look->start);
            if (want.run) Down(run_, *want.run);
        } else {
            for (const Json& t : taps) {
                const std::string path = t.at("path").get<std::string>();
                if (Phase(t) == "tap") {
                    TapAt(At(t.at("at")));
                } else if (Phase(t) == "down") {
                    Down(presses_[path], At(t.at("at")));
                } else if (auto it = presses_.find(path); it != presses_.end()) {
                    Up(it->second);
                    presses_.erase(it);
                }
            }
        }
        // Then every held finger moves to where it must be in the next frame (a touchMove).
        Hold(move_, want.move);
        Hold(lookStick_, want.lookStick);
        if (want.look) {
            if (!look_.id) Down(look_, want.look->start);
            Vec2 next = look_.at + want.look->by;
            if (!Inside(want.look->area, next) && lifts_ == Lifts::OneByOne) {
                Up(look_);
                Down(look_, want.look->start);
                next = look_.at + want.look->by;
            }
            MoveTo(look_, next);
        } else {
            Up(look_);
        }
        if (!want.run) Up(run_);
        if (want.run && !run_.id) Down(run_, *want.run);
    }

    /// Touch events sent; times every finger was lifted together (AllAtOnce), and how many of
    /// those let go of a press before its "up".
    int Touches() const { return touches_; }
    int LiftsOfAll() const { return liftsOfAll_; }
    int PressesCut() const { return pressesCut_; }

private:
    struct Finger {
        int64_t id = 0;  // 0: not down
        Vec2 at{0.0f};
    };
    struct Swipe {
        Rect area;
        Vec2 start{0.0f};
        Vec2 by{0.0f};
    };
    struct Wanted {
        std::optional<std::pair<Vec2, Vec2>> move, lookStick;  // at, to
        std::optional<Swipe> look;
        std::optional<Vec2> run;
    };

    static Vec2 At(const Json& p) { return Vec2(p.at(0).get<float>(), p.at(1).get<float>()); }
    static std::string Phase(const Json& tap) { return tap.value("phase", std::string("tap")); }
    static std::optional<std::pair<Vec2, Vec2>> Stick(const Json& j) {
        if (j.is_null() || !j.contains("at")) return std::nullopt;
        return std::pair{At(j.at("at")), At(j.at("to"))};
    }
    static Wanted Read(const Json& f) {
        Wanted w;
        w.move = Stick(f.at("move"));
        const Json& look = f.at("look");
        if (!look.is_null() && look.contains("area")) {
            const Json& a = look.at("area");
            w.look = Swipe{
                Rect{a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>(), a.at(3).get<float>()},
                At(look.at("start")), At(look.at("by"))};
        }
        w.lookStick = Stick(look);
        if (!f.at("run").is_null()) w.run = At(f.at("run"));
        return w;
    }
    static bool Inside(const Rect& r, Vec2 p) {
        // A pixel's margin: the area's far edges are outside it.
        return p.x >= r.x + 1.0f && p.x <= r.x + r.w - 1.0f && p.y >= r.y + 1.0f && p.y <= r.y + r.h - 1.0f;
    }
    bool OnScreen(Vec2 p) const {
        const Json s = ops_.Handle(engine_, Json{{"op", "screen"}});
        return p.x >= 0.0f && p.y >= 0.0f && p.x < s.at("width").get<float>() &&
               p.y < s.at("height").get<float>();
    }
    bool Pressing() const {
        for (const auto& [path, p] : presses_)
            if (p.id) return true;
        return false;
    }
    bool MustLift(const Wanted& want, const Json& taps) const {
        for (const Json& t : taps)
            if (Phase(t) != "down") return true;
        if ((move_.id && !want.move) || (lookStick_.id && !want.lookStick) || (look_.id && !want.look) ||
            (run_.id && !want.run))
            return true;
        // The look finger about to leave its area is put down again, but not while a press is held
        // (lifting every finger would let go of it too) and the finger can go on over the screen.
        return look_.id && want.look && !Inside(want.look->area, look_.at + want.look->by) &&
               (!Pressing() || !OnScreen(look_.at + want.look->by));
    }

    void Hold(Finger& f, const std::optional<std::pair<Vec2, Vec2>>& want) {
        if (!want) {
            Up(f);
            return;
        }
        if (!f.id) Down(f, want->first);
        MoveTo(f, want->second);
    }
    void TapAt(Vec2 at) {
        Finger tap;
        Down(tap, at);
        Up(tap);
    }
    void Down(Finger& f, Vec2 at) {
        if (f.id) Up(f);
        f.id = nextId_++;
        f.at = at;
        Send(f.id, "down", at);
    }
    void MoveTo(Finger& f, Vec2 at) {
        if (!f.id || at == f.at) return;
        f.at = at;
        Send(f.id, "move", at);
    }
    void Up(Finger& f) {
        if (!f.id) return;
        Send(f.id, "up", f.at);
        f.id = 0;
    }
    void Send(int64_t id, const char* phase, Vec2 at) {
        ++touches_;
        const Json reply = ops_.Handle(
            engine_, Json{{"op", "touch"}, {"id", id}, {"phase", phase}, {"x", at.x}, {"y", at.y}});
        EXPECT_TRUE(reply.value("ok", false)) << reply.dump();
    }

    Engine& engine_;
    const AutomationOps& ops_;
    Lifts lifts_;
    Finger move_, look_, lookStick_, run_;
    std::map<std::string, Finger> presses_;
    int64_t nextId_ = 1;
    int touches_ = 0;
    int liftsOfAll_ = 0;
    int pressesCut_ = 0;
};

}  // namespace hh::bottest
