/*
 * Carries out the bot's wishes on the game's controls in one of two ways. In Act mode gestures go
 * through the automation ops and sticks are written as input axes at once; in Say mode nothing is
 * touched, and the wishes are stored until TakeFingers turns them into screen points. Taps and
 * presses queue up and are handed out once, while movement, look and run are states that last
 * until changed. Failed gestures leave their reason in lastError_.
 */
#include "game/bot/BotHands.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/input/TouchArea.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiAutomation.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widget.h"
#include "game/controls_ads/ControlTypeScript.h"
#include "game/player/FirstPersonController.h"
#include "game/player/LookHelper.h"

namespace hh {

namespace {

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Where a new look finger goes down: the area's middle, else the first point of a coarse
// pattern around it that nothing lies over (the context buttons sit over the area's right side).
constexpr Vec2 kSwipeStarts[] = {{0.5f, 0.5f},  {0.5f, 0.3f},  {0.5f, 0.7f},  {0.35f, 0.5f}, {0.65f, 0.5f},
                                 {0.35f, 0.3f}, {0.35f, 0.7f}, {0.65f, 0.3f}, {0.65f, 0.7f}, {0.2f, 0.5f},
                                 {0.2f, 0.2f},  {0.2f, 0.8f},  {0.8f, 0.2f},  {0.8f, 0.8f}};

}  // namespace

// The op table belongs to this object; Act mode sends its gestures to it as JSON requests.
BotHands::BotHands(Engine& engine, Mode mode) : engine_(engine), mode_(mode) {
    RegisterUiAutomation(ops_);
}

// A reply without "ok" counts as a failure, and one without "error" gets the reason "refused".
bool BotHands::Op(const Json& request) {
    const Json reply = ops_.Handle(engine_, request);
    if (reply.value("ok", false)) {
        lastError_.clear();
        return true;
    }
    lastError_ = reply.value("error", std::string("refused"));
    return false;
}

// Returns the widget only if a finger at the point would land on it, otherwise null with the
// reason in lastError_. The point is the widget's centre unless `at` gives another, as SetSlider
// does for a spot on the track.
Widget* BotHands::Reachable(std::string_view path, const Vec2* at) {
    // The `tap` op's own checks are not reachable from here, and the `widget` op's "reachable"
    // looks at the first widget of an object (a button's image): checked again, the same way.
    const SceneObject* o = engine_.FindPath(path);
    if (!o) {
        lastError_ = "no object at " + Quoted(path);
        return nullptr;
    }
    Widget* w = nullptr;
    for (const auto& c : o->Components())
        if (auto* candidate = dynamic_cast<Widget*>(c.get()); candidate && candidate->HandlesPointer()) {
            w = candidate;
            break;
        }
    UiSystem* ui = UiSystem::Of(engine_);
    if (!w || !ui) {
        lastError_ = Quoted(path) + (w ? " is on no running interface" : " has nothing a finger can use");
        return nullptr;
    }
    if (!o->ActiveInHierarchy()) {
        lastError_ = Quoted(path) + " is hidden";
        return nullptr;
    }
    if (!w->IsEnabled() || !w->Interactable()) {
        lastError_ = Quoted(path) + " is disabled or not interactable";
        return nullptr;
    }
    // The layout is brought up to date before the rectangle is read, since both the point and the
    // hit test depend on it.
    ui->UpdateLayout();
    const Rect& r = w->ScreenRect();
    if (!w->GetCanvas() || r.Empty()) {
        lastError_ = Quoted(path) + " has no area on a shown canvas";
        return nullptr;
    }
    const Vec2 p = at ? *at : r.Center();
    // The right and bottom limits are exclusive: on a screen 1280 pixels wide, x = 1280 is off and
    // 1279.5 is on.
    if (p.x < 0.0f || p.y < 0.0f || p.x >= static_cast<float>(ui->ScreenWidth()) ||
        p.y >= static_cast<float>(ui->ScreenHeight())) {
        lastError_ = Quoted(path) + " is off the screen";
        return nullptr;
    }
    const UiSystem::Hit hit = ui->HitTest(p);
    // The hit must resolve to this very widget. When something else takes it, the topmost widget
    // is named if there is one.
    if (hit.handler != w) {
        lastError_ =
            Quoted(path) + " is covered by " + (hit.top ? Quoted(hit.top->Object().Path()) : "something");
        return nullptr;
    }
    lastError_.clear();
    return w;
}

bool BotHands::Shown(std::string_view path) const {
    const SceneObject* o = engine_.FindPath(path);
    return o && o->ActiveInHierarchy();
}

// Say mode only queues the tap, at the centre the widget has now; the driver performs it after
// TakeFingers.
bool BotHands::Tap(std::string_view path) {
    if (mode_ == Mode::Act) return Op(Json{{"op", "tap"}, {"path", std::string(path)}});
    Widget* w = Reachable(path);
    if (w) taps_.push_back(BotTap{std::string(path), w->ScreenRect().Center(), BotTap::Phase::Tap});
    return w != nullptr;
}

// In Say mode the press is written down twice: in taps_ for the driver, and in pressed_ so that
// Release can find its point later. A second press of the same path is refused, which keeps one Up
// for each Down.
bool BotHands::Press(std::string_view path) {
    if (mode_ == Mode::Act) return Op(Json{{"op", "press"}, {"path", std::string(path)}});
    if (std::any_of(pressed_.begin(), pressed_.end(), [&](const BotTap& t) { return t.path == path; })) {
        lastError_ = Quoted(path) + " is already pressed";
        return false;
    }
    Widget* w = Reachable(path);
    if (!w) return false;
    const BotTap down{std::string(path), w->ScreenRect().Center(), BotTap::Phase::Down};
    taps_.push_back(down);
    pressed_.push_back(down);
    return true;
}

// Say mode does not ask whether the widget is still reachable, so a button hidden or covered since
// the press can still be let go.
bool BotHands::Release(std::string_view path) {
    if (mode_ == Mode::Act) return Op(Json{{"op", "release"}, {"path", std::string(path)}});
    auto it = std::find_if(pressed_.begin(), pressed_.end(), [&](const BotTap& t) { return t.path == path; });
    if (it == pressed_.end()) {
        lastError_ = Quoted(path) + " is not pressed";
        return false;
    }
    // The finger lifts where it went down: it never moved.
    taps_.push_back(BotTap{it->path, it->at, BotTap::Phase::Up});
    // Erased only after the Up has copied the path and point, because erasing invalidates the
    // iterator.
    pressed_.erase(it);
    lastError_.clear();
    return true;
}

bool BotHands::SetSlider(std::string_view path, float value) {
    if (mode_ == Mode::Act) return Op(Json{{"op", "slider"}, {"path", std::string(path)}, {"value", value}});
    // A tap on the track where the value lies: the slider takes the value from where a finger touches it.
    const SceneObject* o = engine_.FindPath(path);
    const Slider* s = o ? o->GetComponent<Slider>() : nullptr;
    UiSystem* ui = UiSystem::Of(engine_);
    if (!s || !ui) {
        lastError_ = Quoted(path) + " is no slider on a running interface";
        return false;
    }
    ui->UpdateLayout();
    const Rect& r = s->ScreenRect();
    const float range = s->MaxValue() - s->MinValue();
    // The value as a share of the track, held between 0 and 1; a slider with no range gives 0.
    // With limits 0 and 10, a value of 2.5 gives 0.25, which on a left-to-right track starting at
    // x = 100 and 200 pixels wide is x = 150.
    const float t = range > 0.0f ? std::clamp((value - s->MinValue()) / range, 0.0f, 1.0f) : 0.0f;
    // The track's far edge lies outside its rectangle: a hair inside it.
    const float along = std::min(t, 0.9999f);
    Vec2 at = r.Center();
    switch (s->direction) {
        case SliderDirection::LeftToRight:
            at.x = r.x + along * r.w;
            break;
        case SliderDirection::RightToLeft:
            at.x = r.x + (1.0f - t) * r.w;
            break;
        case SliderDirection::TopToBottom:
            at.y = r.y + along * r.h;
            break;
        case SliderDirection::BottomToTop:
            at.y = r.y + (1.0f - t) * r.h;
            break;
    }
    // The chosen point is tested rather than the centre, as another widget may cover just that
    // part of the track.
    if (!Reachable(path, &at)) return false;
    taps_.push_back(BotTap{std::string(path), at, BotTap::Phase::Tap});
    return true;
}

// The swipe set wins if both are shown. An empty result means neither is, and callers then send no
// movement or look.
std::string BotHands::ControlSet() const {
    if (Shown(kSwipeControls)) return kSwipeControls;
    if (Shown(kJoystickControls)) return kJoystickControls;
    return {};
}

void BotHands::Move(float forward, float right) {
    const std::string set = ControlSet();
    // With no joystick to push, the wish becomes zero instead of being dropped, so an earlier
    // movement does not carry on.
    if (set.empty() || !Shown(set + "/MoveJoystick")) forward = right = 0.0f;
    forward = std::clamp(forward, -1.0f, 1.0f);
    right = std::clamp(right, -1.0f, 1.0f);
    // Stored as the stick's own axes, right as x and forward as y. It is set before the Say return
    // because TakeFingers reads it.
    move_ = Vec2(right, forward);
    if (mode_ == Mode::Say) return;
    Input* input = Input::Of(engine_);
    if (!input) return;
    input->Virtual().SetAutomationAxis("Vertical", forward);
    input->Virtual().SetAutomationAxis("Horizontal", right);
}

// Turns wanted degrees into look input by dividing by the player's sensitivity, with a zero
// sensitivity giving no input. For example, a yaw of 6 at sensitivity 2 is an input of 3: a swipe
// passes it whole, while a joystick is cut to 1 and turns 2 degrees this frame.
void BotHands::Look(const FirstPersonController& player, float yawDegrees, float pitchDegrees) {
    const float xs = player.m_MouseLook.xSensitivity;
    const float ys = player.m_MouseLook.ySensitivity;
    float x = xs != 0.0f ? yawDegrees / xs : 0.0f;
    // Look input up lowers the pitch.
    float y = ys != 0.0f ? -pitchDegrees / ys : 0.0f;
    const std::string set = ControlSet();
    lookSwipe_ = ControlTypeScript::controlType == 0;
    if (lookSwipe_) {
        // The shown controls must match the control type; otherwise the look input is zero.
        if (set != kSwipeControls || !Shown(set + "/LookArea")) x = y = 0.0f;
    } else {
        // A joystick deflection turns at most the sensitivity's degrees a frame.
        if (set != kJoystickControls || !Shown(set + "/LookJoystick")) x = y = 0.0f;
        x = std::clamp(x, -1.0f, 1.0f);
        y = std::clamp(y, -1.0f, 1.0f);
    }
    look_ = Vec2(x, y);
    if (mode_ == Mode::Say) return;
    Input* input = Input::Of(engine_);
    if (!input) return;
    if (lookSwipe_) {
        // The touch area reports a finger's movement in canvas units this frame.
        input->Controls().SetAutomationAxis("Horizontal1", x * LookHelper::kSwipeDivisor);
        input->Controls().SetAutomationAxis("Vertical1", y * LookHelper::kSwipeDivisor);
        // The joystick's axes are cleared too, so that a value left from the other control type
        // does not add to the swipe. The other branch does the reverse.
        input->Virtual().SetAutomationAxis("Horizontal1", 0.0f);
        input->Virtual().SetAutomationAxis("Vertical1", 0.0f);
    } else {
        input->Virtual().SetAutomationAxis("Horizontal1", x);
        input->Virtual().SetAutomationAxis("Vertical1", y);
        input->Controls().SetAutomationAxis("Horizontal1", 0.0f);
        input->Controls().SetAutomationAxis("Vertical1", 0.0f);
    }
}

// Acts on changes only, so it can be called every frame with the same wish without pressing again.
void BotHands::Run(bool held) {
    if (held == runHeld_) {
        // A run button that went away (the controls were hidden) let go of the finger with it.
        if (held && !Shown(runPath_)) runHeld_ = false;
        return;
    }
    if (held) {
        const std::string set = ControlSet();
        // runHeld_ stays false here, so the next call with held set tries again.
        if (set.empty()) return;
        runPath_ = set + "/RunButton";
        // Said, the run button is a finger held for as long as Running(), not a press of its own.
        runHeld_ = mode_ == Mode::Act ? Press(runPath_) : Reachable(runPath_) != nullptr;
    } else {
        // The stored path is released, not one built from the control set shown now, which may
        // have changed since the press.
        if (mode_ == Mode::Act) Release(runPath_);
        runHeld_ = false;
    }
}

void BotHands::Idle() {
    Move(0.0f, 0.0f);
    // Set directly, because Look needs a player for its sensitivities and there may be none to
    // pass here.
    look_ = Vec2(0.0f);
    if (mode_ == Mode::Act)
        if (Input* input = Input::Of(engine_)) {
            // Both sets are cleared, since Look writes to one or the other depending on the
            // control type.
            for (VirtualAxisSet* set : {static_cast<VirtualAxisSet*>(&input->Virtual()),
                                        static_cast<VirtualAxisSet*>(&input->Controls())}) {
                set->SetAutomationAxis("Horizontal1", 0.0f);
                set->SetAutomationAxis("Vertical1", 0.0f);
            }
        }
    Run(false);
}

// Drops everything held without touching any widget. The lifts queued here go out with the next
// TakeFingers; Act mode does not fill pressed_, so it queues none.
void BotHands::Forget() {
    runHeld_ = false;
    runPath_.clear();
    move_ = look_ = Vec2(0.0f);
    // Presses held into the last scene: their fingers lift (the widgets went with it).
    for (const BotTap& p : pressed_) taps_.push_back(BotTap{p.path, p.at, BotTap::Phase::Up});
    pressed_.clear();
}

Joystick* BotHands::ShownStick(const std::string& path) const {
    SceneObject* o = engine_.FindPath(path);
    if (!o || !o->ActiveInHierarchy()) return nullptr;
    Joystick* j = o->GetComponent<Joystick>();
    return j && j->IsEnabled() ? j : nullptr;
}

Vec2 BotHands::StickPoint(const Joystick& stick, Vec2 value) {
    // Joystick::Move in reverse: the range in pixels, the knob's reach past the dead zone.
    const Rect& r = stick.ScreenRect();
    const float scale = stick.CanvasScale() > 0.0f ? stick.CanvasScale() : 1.0f;
    const float rangePx = stick.range > 0.0f ? stick.range * scale : 0.5f * std::min(r.w, r.h);
    const Vec2 centre = stick.CentrePosition();
    // A diagonal such as (1, 1) has length 1.41 and is cut to full deflection, keeping its
    // direction.
    const float m = std::min(glm::length(value), 1.0f);
    // Must come before the normalize below, which has no answer for a zero vector.
    if (m <= 0.0f || rangePx <= 0.0f) return centre;
    const float dz = std::clamp(stick.deadZone, 0.0f, 0.99f);
    const Vec2 direction = glm::normalize(value);
    // Screen y grows down; the joystick's up is positive.
    const Vec2 at = centre + Vec2(direction.x, -direction.y) * ((dz + m * (1.0f - dz)) * rangePx);
    // On a side no longer than the inset, the clamp's upper limit would not lie above its lower
    // one, so the point is returned unclamped.
    if (r.w <= kStickInset || r.h <= kStickInset) return at;
    return glm::clamp(at, Vec2(r.x, r.y), Vec2(r.x + r.w - kStickInset, r.y + r.h - kStickInset));
}

// Empties the tap queue but leaves the held state, so a second call repeats the held fingers
// without the taps. Positions are worked out from the layout at the time of the call.
BotFingers BotHands::TakeFingers() {
    BotFingers f;
    f.taps.swap(taps_);
    if (mode_ != Mode::Say) return f;
    UiSystem* ui = UiSystem::Of(engine_);
    if (!ui) return f;
    ui->UpdateLayout();
    const std::string set = ControlSet();
    // A zero wish gives no finger at all, which tells the driver to lift it rather than rest it on
    // the centre.
    if (!set.empty() && move_ != Vec2(0.0f))
        if (const Joystick* j = ShownStick(set + "/MoveJoystick"))
            f.move = BotStickFinger{j->CentrePosition(), StickPoint(*j, move_)};
    if (!set.empty() && look_ != Vec2(0.0f)) {
        if (lookSwipe_ && set == kSwipeControls) {
            const SceneObject* o = engine_.FindPath(set + "/LookArea");
            const TouchArea* area = o && o->ActiveInHierarchy() ? o->GetComponent<TouchArea>() : nullptr;
            if (area && area->IsEnabled() && !area->ScreenRect().Empty()) {
                const Rect& r = area->ScreenRect();
                // The centre stands as the start if none of the pattern's points reaches the area.
                BotSwipeFinger swipe{r, r.Center(), Vec2(0.0f)};
                for (Vec2 at : kSwipeStarts) {
                    const Vec2 p(r.x + at.x * r.w, r.y + at.y * r.h);
                    // The first point whose touch the area itself would handle is taken, in the
                    // order of the pattern.
                    if (ui->HitTest(p).handler == area) {
                        swipe.start = p;
                        break;
                    }
                }
                // TouchArea in reverse: canvas units are pixels over the canvas scale, and its
                // vertical axis is the finger's movement up.
                const float px =
                    LookHelper::kSwipeDivisor * (area->CanvasScale() > 0.0f ? area->CanvasScale() : 1.0f);
                // If px is 100, a look of (0.5, 0.25) becomes a travel of (50, -25): right and up
                // the screen.
                swipe.by = Vec2(look_.x * px, -look_.y * px);
                f.look = swipe;
            }
        } else if (!lookSwipe_ && set == kJoystickControls) {
            if (const Joystick* j = ShownStick(set + "/LookJoystick"))
                f.lookStick = BotStickFinger{j->CentrePosition(), StickPoint(*j, look_)};
        }
    }
    // The button's centre is looked up on each call, so it follows a changed layout, and a hidden
    // button yields no finger.
    if (runHeld_)
        if (const SceneObject* o = engine_.FindPath(runPath_); o && o->ActiveInHierarchy())
            if (const Widget* w = o->GetComponent<Widget>()) f.run = w->ScreenRect().Center();
    return f;
}

}  // namespace hh
