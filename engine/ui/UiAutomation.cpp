/*
 * Answers named automation requests by working widgets and the input system, with JSON in and JSON
 * out. The widget operations find their target by scene path, and those that act as a new touch
 * would first ask Unreachable whether a finger could get to it. Tap, press and release then drive
 * UiSystem with fingers made for automation, while slider and toggle set the value directly. The
 * axis, button and touch operations go to Input instead. Helpers report failure through an error
 * out-parameter and a null or empty result, which the operation turns into its reply.
 */
#include "engine/ui/UiAutomation.h"

#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/TouchButton.h"
#include "engine/platform/AutomationOps.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widget.h"

namespace hh {

namespace {

/// Runs an op; a malformed request (a wrong JSON type) becomes an error reply.
template <class Fn>
AutomationOps::Handler Guarded(Fn fn) {
    // fn is captured by value, so the handler stays usable after Guarded has returned.
    return [fn](Engine& engine, const Json& req) -> Json {
        // The operations read fields with get<>, which throws on a type mismatch they did not
        // check for; catching it here turns that into a reply instead of letting it escape to the
        // caller.
        try {
            return fn(engine, req);
        } catch (const std::exception& e) {
            return AutomationError(std::string("malformed request: ") + e.what());
        }
    };
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

/// The object named by the request's "path" and its first widget of the given kinds.
template <class... Kinds>
Widget* FindWidget(Engine& engine, const Json& req, const char* kinds, std::string& err) {
    // On every failure err is filled and null returned, so callers need only test the pointer.
    auto p = req.find("path");
    if (p == req.end() || !p->is_string()) {
        err = "give \"path\": the object's path from the scene root";
        return nullptr;
    }
    const std::string path = p->get<std::string>();
    SceneObject* obj = engine.FindPath(path);
    if (!obj) {
        err = "no object at " + Quoted(path);
        return nullptr;
    }
    // The fold below tries the kinds in the order they are listed and keeps the first hit. With
    // Button, Toggle, TouchButton, an object holding both a Toggle and a Button yields the Button,
    // whatever the order of its components.
    Widget* found = nullptr;
    ((found = found ? found : static_cast<Widget*>(obj->GetComponent<Kinds>())), ...);
    if (!found) err = Quoted(path) + " has no " + kinds;
    return found;
}

/// Why a finger could not use the widget now ("" when it can).
std::string Unreachable(UiSystem& ui, Widget& w) {
    // The checks run from plain state to geometry, so the message names the most basic obstacle: a
    // hidden object is reported as hidden, not as having no area.
    const std::string path = Quoted(w.Object().Path());
    if (!w.Object().ActiveInHierarchy()) return path + " is hidden";
    if (!w.IsEnabled()) return path + "'s " + w.TypeName() + " is disabled";
    if (!w.Interactable()) return path + " is not interactable";
    // Canvas, rectangle and hit test below all depend on layout, so it is brought up to date
    // first. Callers rely on this too when they read ScreenRect() right after a successful check.
    ui.UpdateLayout();
    if (!w.GetCanvas()) return path + " is not under a shown Canvas";
    const Rect& r = w.ScreenRect();
    if (r.Empty()) return path + " has no area on the screen";
    Vec2 c = r.Center();
    // The screen is half-open: at a width of 1280, a centre at x = 1279.5 passes and one at 1280
    // is off the screen.
    if (c.x < 0.0f || c.y < 0.0f || c.x >= static_cast<float>(ui.ScreenWidth()) ||
        c.y >= static_cast<float>(ui.ScreenHeight()))
        return path + " is off the screen (its centre is at " + std::to_string(c.x) + ", " +
               std::to_string(c.y) + ")";
    UiSystem::Hit hit = ui.HitTest(c);
    // The handler is compared, not the topmost widget, so something drawn over the centre does no
    // harm as long as the hit still resolves to w. The topmost widget only serves to name what is
    // in the way.
    if (hit.handler != &w)
        return path + " is covered by " +
               (hit.top ? Quoted(hit.top->Object().Path()) : std::string("something"));
    return "";
}

// A null result means error already holds the complete reply, which the caller returns as it is.
UiSystem* NeedUi(Engine& engine, Json& error) {
    UiSystem* ui = UiSystem::Of(engine);
    if (!ui) error = AutomationError("the interface system is not running");
    return ui;
}

Input* NeedInput(Engine& engine, Json& error) {
    Input* input = Input::Of(engine);
    if (!input) error = AutomationError("the input system is not running");
    return input;
}

// A missing or null "manager" means the virtual set. The returned pointer refers to a set owned by
// input, and err is written only when null is returned.
VirtualAxisSet* ManagerOf(Input& input, const Json& req, std::string& err) {
    auto m = req.find("manager");
    if (m == req.end() || m->is_null()) return &input.Virtual();
    if (m->is_string() && m->get<std::string>() == "virtual") return &input.Virtual();
    if (m->is_string() && m->get<std::string>() == "controls") return &input.Controls();
    err = "\"manager\" is \"virtual\" (the default) or \"controls\"";
    return nullptr;
}

// The empty string doubles as the failure signal, which is why an empty "name" is refused along
// with a missing one.
std::string NameOf(const Json& req, std::string& err) {
    auto n = req.find("name");
    if (n == req.end() || !n->is_string() || n->get<std::string>().empty()) {
        err = "give \"name\": the virtual axis or button";
        return {};
    }
    return n->get<std::string>();
}

// Uses the same order, x, y, width, height, that ScreenOp accepts for "safeArea", so a reported
// area can be sent back unchanged.
Json RectJson(const Rect& r) {
    return Json::array({r.x, r.y, r.w, r.h});
}

// Only the wording for error messages; it has to be kept in step with the kinds given to
// FindWidget in Tap, Press and Release.
constexpr const char* kPressable = "Button, Toggle or TouchButton";

Json Tap(Engine& engine, const Json& req) {
    Json error;
    UiSystem* ui = NeedUi(engine, error);
    if (!ui) return error;
    std::string err;
    Widget* w = FindWidget<Button, Toggle, TouchButton>(engine, req, kPressable, err);
    if (!w) return AutomationError(err);
    if (auto why = Unreachable(*ui, *w); !why.empty()) return AutomationError(why);
    // One position serves both events, so the finger lifts exactly where it went down. The
    // rectangle is current because Unreachable has just updated the layout.
    Vec2 c = w->ScreenRect().Center();
    int64_t finger = ui->NewAutomationFinger();
    ui->PointerDown(finger, c);
    ui->PointerUp(finger, c);
    return AutomationOk();
}

Json Press(Engine& engine, const Json& req) {
    Json error;
    UiSystem* ui = NeedUi(engine, error);
    if (!ui) return error;
    std::string err;
    Widget* w = FindWidget<Button, Toggle, TouchButton>(engine, req, kPressable, err);
    if (!w) return AutomationError(err);
    // Finger 0 means no automation finger holds the widget. Testing this before Unreachable makes
    // a second press answer "already pressed", whatever else has changed since the first.
    if (ui->AutomationFingerOn(*w) != 0)
        return AutomationError(Quoted(w->Object().Path()) + " is already pressed");
    if (auto why = Unreachable(*ui, *w); !why.empty()) return AutomationError(why);
    int64_t finger = ui->NewAutomationFinger();
    ui->PointerDown(finger, w->ScreenRect().Center());
    // Going down does not guarantee that the widget took the finger. If it did not, the finger is
    // lifted again so that no stray touch stays behind after the error reply.
    if (ui->CapturedBy(finger) != w) {
        ui->PointerUp(finger, w->ScreenRect().Center());
        return AutomationError("no finger free to press " + Quoted(w->Object().Path()));
    }
    return AutomationOk();
}

Json Release(Engine& engine, const Json& req) {
    Json error;
    UiSystem* ui = NeedUi(engine, error);
    if (!ui) return error;
    std::string err;
    Widget* w = FindWidget<Button, Toggle, TouchButton>(engine, req, kPressable, err);
    if (!w) return AutomationError(err);
    // There is no Unreachable check here, so a widget that was disabled or covered while held can
    // still be let go.
    int64_t finger = ui->AutomationFingerOn(*w);
    if (finger == 0)
        return AutomationError(Quoted(w->Object().Path()) + " is not pressed (use \"press\" first)");
    // The widget may have moved since the press; a fresh layout puts the lift at its present
    // centre.
    ui->UpdateLayout();
    ui->PointerUp(finger, w->ScreenRect().Center());
    return AutomationOk();
}

Json SliderOp(Engine& engine, const Json& req) {
    Json error;
    UiSystem* ui = NeedUi(engine, error);
    if (!ui) return error;
    std::string err;
    // The downcast holds because Slider is the only kind searched for.
    auto* s = static_cast<Slider*>(FindWidget<Slider>(engine, req, "Slider", err));
    if (!s) return AutomationError(err);
    auto v = req.find("value");
    // Infinity and NaN are refused before they can reach the slider's value.
    if (v == req.end() || !v->is_number() || !std::isfinite(v->get<double>()))
        return AutomationError("give \"value\": a number");
    if (auto why = Unreachable(*ui, *s); !why.empty()) return AutomationError(why);
    // SetValue notifies listeners when the value changes, as a drag would. The reply reads the
    // value back, so sending 5 to a slider over 0 to 1 answers 1.
    s->SetValue(v->get<float>());
    return Json{{"ok", true}, {"value", s->Value()}};
}

Json ToggleOp(Engine& engine, const Json& req) {
    Json error;
    UiSystem* ui = NeedUi(engine, error);
    if (!ui) return error;
    std::string err;
    auto* t = static_cast<Toggle*>(FindWidget<Toggle>(engine, req, "Toggle", err));
    if (!t) return AutomationError(err);
    auto on = req.find("isOn");
    if (on != req.end() && !on->is_boolean())
        return AutomationError("\"isOn\" is true or false (leave it out to flip)");
    if (auto why = Unreachable(*ui, *t); !why.empty()) return AutomationError(why);
    // Leaving "isOn" out flips the state. Giving the state it already has changes nothing and
    // fires no event, yet still answers ok.
    t->SetIsOn(on != req.end() ? on->get<bool>() : !t->IsOn());
    // Read back after the listeners have run, so a listener that sets the toggle again shows up in
    // the reply.
    return Json{{"ok", true}, {"isOn", t->IsOn()}};
}

// Only reports on an object. A hidden or covered widget is not an error here; it shows in "shown"
// and "reachable".
Json WidgetOp(Engine& engine, const Json& req) {
    Json error;
    UiSystem* ui = NeedUi(engine, error);
    if (!ui) return error;
    auto p = req.find("path");
    if (p == req.end() || !p->is_string())
        return AutomationError("give \"path\": the object's path from the scene root");
    SceneObject* obj = engine.FindPath(p->get<std::string>());
    if (!obj) return AutomationError("no object at " + Quoted(p->get<std::string>()));
    ui->UpdateLayout();
    Json widgets = Json::array();
    Widget* first = nullptr;
    Widget* handler = nullptr;  // what a finger on the object works: its button, not the image drawing it
    for (const auto& c : obj->Components())
        if (auto* w = dynamic_cast<Widget*>(c.get())) {
            // Disabled widgets are listed by name as well, but only active ones may supply the
            // rectangle and the flags below.
            widgets.push_back(w->TypeName());
            if (!w->IsActiveAndEnabled()) continue;
            if (!first) first = w;
            if (!handler && w->HandlesPointer()) handler = w;
        }
    Json reply{
        {"ok", true}, {"path", obj->Path()}, {"shown", obj->ActiveInHierarchy()}, {"widgets", widgets}};
    // For an object with an image and a button this picks the button, even if the image comes
    // first. Without a handler the first active widget is described.
    Widget* shown = handler ? handler : first;
    // With no active widget, or none under a canvas, the reply leaves out "rect", "interactable"
    // and "reachable", so clients must expect them to be absent.
    if (shown && shown->GetCanvas()) {
        reply["rect"] = RectJson(shown->ScreenRect());
        reply["interactable"] = shown->Interactable();
        reply["reachable"] = handler && Unreachable(*ui, *handler).empty();
    }
    return reply;
}

// With neither a size nor "safeArea" in the request this changes nothing and reports the current
// screen.
Json ScreenOp(Engine& engine, const Json& req) {
    Json error;
    UiSystem* ui = NeedUi(engine, error);
    if (!ui) return error;
    auto w = req.find("width"), h = req.find("height");
    // Compares presence only: width without height, or the reverse, is refused, while both or
    // neither pass.
    if ((w != req.end()) != (h != req.end())) return AutomationError("give both \"width\" and \"height\"");
    if (w != req.end()) {
        if (!w->is_number_integer() || !h->is_number_integer() || w->get<int>() < 1 || h->get<int>() < 1)
            return AutomationError("\"width\" and \"height\" are whole numbers of pixels, at least 1");
        ui->SetScreenSize(w->get<int>(), h->get<int>());
    }
    if (auto s = req.find("safeArea"); s != req.end()) {
        if (!s->is_array() || s->size() != 4)
            return AutomationError("\"safeArea\" is [x, y, width, height] in pixels");
        for (auto& e : *s)
            if (!e.is_number()) return AutomationError("\"safeArea\" is [x, y, width, height] in pixels");
        ui->SetSafeArea(
            Rect{(*s)[0].get<float>(), (*s)[1].get<float>(), (*s)[2].get<float>(), (*s)[3].get<float>()});
    }
    // Read back from the system rather than echoed from the request, so values that were not sent
    // are reported too.
    return Json{{"ok", true},
                {"width", ui->ScreenWidth()},
                {"height", ui->ScreenHeight()},
                {"safeArea", RectJson(ui->SafeArea())}};
}

Json AxisOp(Engine& engine, const Json& req) {
    Json error;
    Input* input = NeedInput(engine, error);
    if (!input) return error;
    std::string err;
    VirtualAxisSet* set = ManagerOf(*input, req, err);
    if (!set) return AutomationError(err);
    std::string name = NameOf(req, err);
    if (name.empty()) return AutomationError(err);
    // A missing "value" just reads the axis, null drops the automation value and a finite number
    // sets it. The reply gives the axis value after the change.
    if (auto v = req.find("value"); v != req.end()) {
        if (v->is_null())
            set->ClearAutomationAxis(name);
        else if (v->is_number() && std::isfinite(v->get<double>()))
            set->SetAutomationAxis(name, v->get<float>());
        else
            return AutomationError("\"value\" is a number (null lets go of the axis)");
    }
    return Json{{"ok", true}, {"name", name}, {"value", set->GetAxis(name)}};
}

Json ButtonOp(Engine& engine, const Json& req) {
    Json error;
    Input* input = NeedInput(engine, error);
    if (!input) return error;
    std::string err;
    VirtualAxisSet* set = ManagerOf(*input, req, err);
    if (!set) return AutomationError(err);
    std::string name = NameOf(req, err);
    if (name.empty()) return AutomationError(err);
    // Without "state" this is a pure query. "down" holds until a later request sends "up", as
    // nothing here releases it.
    if (auto s = req.find("state"); s != req.end()) {
        if (s->is_string() && s->get<std::string>() == "down")
            set->SetAutomationButton(name, true);
        else if (s->is_string() && s->get<std::string>() == "up")
            set->SetAutomationButton(name, false);
        else
            return AutomationError("\"state\" is \"down\" or \"up\"");
    }
    return Json{{"ok", true},
                {"name", name},
                {"held", set->GetButton(name)},
                {"down", set->GetButtonDown(name)},
                {"up", set->GetButtonUp(name)}};
}

Json TouchOp(Engine& engine, const Json& req) {
    Json error;
    Input* input = NeedInput(engine, error);
    if (!input) return error;
    auto id = req.find("id");
    if (id == req.end() || !id->is_number_integer())
        return AutomationError("give \"id\": the finger, a whole number");
    auto phase = req.find("phase");
    if (phase == req.end() || !phase->is_string())
        return AutomationError("give \"phase\": \"down\", \"move\" or \"up\"");
    auto x = req.find("x"), y = req.find("y");
    if (x == req.end() || y == req.end() || !x->is_number() || !y->is_number() ||
        !std::isfinite(x->get<double>()) || !std::isfinite(y->get<double>()))
        return AutomationError("give \"x\" and \"y\": screen pixels from the top-left corner");
    Vec2 pos(x->get<float>(), y->get<float>());
    int64_t finger = id->get<int64_t>();
    // Automation's own fingers count down from this constant, so the constant and everything below
    // it are refused: for a constant F, both F and F - 1 are rejected and F + 1 passes.
    if (finger <= UiSystem::kFirstAutomationFinger)
        return AutomationError("finger ids from " + std::to_string(UiSystem::kFirstAutomationFinger) +
                               " down are kept for presses");
    const std::string p = phase->get<std::string>();
    // Touches go through Input's queue, not straight to UiSystem as in Tap, so an ok reply means
    // the event was queued, not that a widget has reacted.
    if (p == "down")
        input->Queue(InputEvent::TouchDown(finger, pos));
    else if (p == "move")
        input->Queue(InputEvent::TouchMove(finger, pos));
    else if (p == "up")
        input->Queue(InputEvent::TouchUp(finger, pos));
    else
        return AutomationError("\"phase\" is \"down\", \"move\" or \"up\"");
    return AutomationOk();
}

}  // namespace

// Each handler is wrapped in Guarded; a new operation needs the same wrapping for its type errors
// to become replies.
void RegisterUiAutomation(AutomationOps& ops) {
    ops.Register("tap", Guarded(Tap));
    ops.Register("press", Guarded(Press));
    ops.Register("release", Guarded(Release));
    ops.Register("slider", Guarded(SliderOp));
    ops.Register("toggle", Guarded(ToggleOp));
    ops.Register("widget", Guarded(WidgetOp));
    ops.Register("screen", Guarded(ScreenOp));
    ops.Register("axis", Guarded(AxisOp));
    ops.Register("button", Guarded(ButtonOp));
    ops.Register("touch", Guarded(TouchOp));
}

}  // namespace hh
