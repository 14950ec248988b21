/*
 * Lets an outside driver inspect and steer a running engine through one-line JSON requests. A line
 * is parsed, its "op" picks a registered handler, and the handler's JSON result is written back as
 * one line. Operations on objects and components share one addressing step, then go through the
 * type registry to read, write or invoke by name. Failures travel as error replies, and exceptions
 * thrown inside a handler are turned into the same form. The core operations must be registered
 * before requests can find them.
 */
#include <cmath>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "engine/platform/AutomationOps.h"
#include "engine/prefs/PreferenceStore.h"

namespace hh {

// Only parse errors are caught here, since Handle deals with whatever a handler throws. The indent
// of -1 gives compact output, and line breaks inside strings are escaped, so the reply cannot
// spill onto a second line.
std::string AutomationOps::HandleLine(Engine& engine, std::string_view line) const {
    Json reply;
    try {
        reply = Handle(engine, Json::parse(line));
    } catch (const Json::parse_error& e) {
        // The parser's message quotes the bytes it stopped at, which need not be UTF-8.
        reply = AutomationError(std::string("the request is not JSON: ") + e.what());
    }
    // Replies must stay one line of valid JSON even when a value holds odd bytes.
    return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json AutomationOps::Handle(Engine& engine, const Json& request) const {
    if (!request.is_object()) return AutomationError("a request is a JSON object with an \"op\"");
    auto op = request.find("op");
    if (op == request.end() || !op->is_string()) return AutomationError("a request needs \"op\"");
    const Handler* h = Find(op->get<std::string>());
    if (!h) return AutomationError("unknown op \"" + op->get<std::string>() + "\"");
    try {
        // Handlers lean on this try: reading "frames" when it holds a string throws a JSON type
        // error, which ends up as a "bad request" reply. Changes a handler made before throwing
        // are not undone.
        return (*h)(engine, request);
    } catch (const std::exception& e) {
        // A malformed request never ends the game: report and go on.
        return AutomationError(std::string("bad request: ") + e.what());
    }
}

namespace {

// A missing key and a value of another type both give an empty string, so a request with "path": 5
// is answered as if it had no path.
std::string Str(const Json& req, const char* key) {
    auto it = req.find(key);
    return it != req.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Recurses through the children, so one call returns the whole subtree nested under "children".
Json ObjectTree(const SceneObject& o) {
    Json comps = Json::array();
    for (auto& c : o.Components()) comps.push_back(c->TypeName());
    Json children = Json::array();
    for (size_t i = 0; i < o.ChildCount(); ++i) children.push_back(ObjectTree(*o.Child(i)));
    return Json{{"name", o.Name()},     {"path", o.Path()},           {"tag", o.Tag()},
                {"layer", o.Layer()},   {"active", o.ActiveSelf()},   {"activeInHierarchy", o.ActiveInHierarchy()},
                {"components", comps}, {"children", children}};
}

Json Vec(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// Addressing shared by get, set and call: the object at "path", and the
// component named by "component" (the index-th of that type, default 0).
struct Target {
    // Set whenever error is empty.
    SceneObject* object = nullptr;
    // Null with an empty error means the request addresses the object itself, which get and set
    // treat as a separate case.
    Component* component = nullptr;
    // The type named in the request, which can be a base of the component's actual type; fields
    // and methods are looked up on this one.
    const TypeInfo* type = nullptr;
    std::string error;
};

// Callers must check error before using the pointers, because a failed lookup can leave some of
// them set. The early returns use the comma operator: they assign the message and then return t.
// With needComponent true, an empty error guarantees that both component and type are set.
Target Locate(Engine& engine, const Json& req, bool needComponent) {
    Target t;
    std::string path = Str(req, "path");
    if (path.empty()) return t.error = "the request needs \"path\" (object names from the root joined by /)", t;
    t.object = engine.FindPath(path);
    if (!t.object) return t.error = "no object at \"" + path + "\"", t;
    std::string comp = Str(req, "component");
    if (comp.empty()) {
        if (needComponent) t.error = "the request needs \"component\"";
        return t;
    }
    t.type = engine.Types().Find(comp);
    if (!t.type) return t.error = "unknown component type \"" + comp + "\"", t;
    int index = req.value("index", 0);
    for (auto& c : t.object->Components()) {
        // Dead components and those without type information are passed over before counting, so
        // they do not use up an index.
        if (!c->Type() || !c->Type()->IsA(*t.type) || c->IsDead()) continue;
        // Counts down over the matches: with index 1 the first match compares 1 and leaves 0, and
        // the second compares 0 and is taken. An index past the last match, or a negative one,
        // ends in the "has no" error.
        if (index-- == 0) {
            t.component = c.get();
            break;
        }
    }
    if (!t.component) t.error = "object \"" + path + "\" has no " + comp;
    return t;
}

// A null result means the property is unknown, and OpGet relies on that; a property added here
// must therefore not use null as a real value.
Json GetObjectProperty(Engine& engine, SceneObject& o, const std::string& field) {
    if (field == "name") return o.Name();
    if (field == "tag") return o.Tag();
    // Gives the layer's name when it has one and its number otherwise, so a client must accept
    // both a string and an integer.
    if (field == "layer") return engine.LayerName(o.Layer()).empty() ? Json(o.Layer()) : Json(engine.LayerName(o.Layer()));
    if (field == "active") return o.ActiveSelf();
    if (field == "activeInHierarchy") return o.ActiveInHierarchy();
    if (field == "position") return Vec(o.Position());
    if (field == "localPosition") return Vec(o.LocalPosition());
    // Rotations are read out as three Euler angles in degrees, not as a quaternion.
    if (field == "rotation") return Vec(ToEulerDegrees(o.Rotation()));
    if (field == "localRotation") return Vec(ToEulerDegrees(o.LocalRotation()));
    if (field == "scale") return Vec(o.LocalScale());
    if (field == "path") return o.Path();
    if (field == "childCount") return o.ChildCount();
    return nullptr;
}

// Without a component it reads the object, otherwise the component; in both cases an empty "field"
// returns a set of values instead of a single one.
Json OpGet(Engine& engine, const Json& req) {
    Target t = Locate(engine, req, false);
    if (!t.error.empty()) return AutomationError(t.error);
    std::string field = Str(req, "field");
    if (!t.component) {
        if (field.empty()) {
            Json all = Json::object();
            for (const char* f : {"name", "tag", "layer", "active", "activeInHierarchy", "position", "rotation"})
                all[f] = GetObjectProperty(engine, *t.object, f);
            return Json{{"ok", true}, {"value", all}};
        }
        Json v = GetObjectProperty(engine, *t.object, field);
        if (v.is_null()) return AutomationError("objects have no property \"" + field + "\"");
        return Json{{"ok", true}, {"value", v}};
    }
    if (field.empty()) {
        Json all = Json::object();
        for (const FieldInfo* f : t.type->AllFields()) all[f->name] = f->get(*t.component);
        // Added after the registered fields, so it would replace one named "enabled". The
        // single-field path below tests that name first as well, and both agree.
        all["enabled"] = t.component->IsEnabled();
        return Json{{"ok", true}, {"value", all}};
    }
    if (field == "enabled") return Json{{"ok", true}, {"value", t.component->IsEnabled()}};
    const FieldInfo* f = t.type->FindField(field);
    if (!f) return AutomationError(t.type->name + " has no field \"" + field + "\"");
    return Json{{"ok", true}, {"value", f->get(*t.component)}};
}

// Either the object or one of its components is written, one field per request. Values are checked
// or converted before the object's setters run, so a rejected value leaves the object as it was.
Json OpSet(Engine& engine, const Json& req) {
    Target t = Locate(engine, req, false);
    if (!t.error.empty()) return AutomationError(t.error);
    std::string field = Str(req, "field");
    auto value = req.find("value");
    if (field.empty() || value == req.end()) return AutomationError("set needs \"field\" and \"value\"");
    FieldContext ctx{&engine, t.object, {}};
    std::string err;
    if (!t.component) {
        SceneObject& o = *t.object;
        // The type test is part of the condition, so "active": 1 falls through to the last branch
        // and is reported as a value that cannot be set.
        if (field == "active" && value->is_boolean()) {
            o.SetActive(value->get<bool>());
        } else if (field == "name" && value->is_string()) {
            o.SetName(value->get<std::string>());
        } else if (field == "tag" && value->is_string()) {
            o.SetTag(value->get<std::string>());
        } else if (field == "layer") {
            // Accepts a layer name or a whole number. Anything else, such as 2.0 or true, becomes
            // -1 and fails the range check below, which keeps layers within the 32 that the
            // physics world has.
            int l = value->is_string() ? engine.LayerByName(value->get<std::string>())
                                       : (value->is_number_integer() ? value->get<int>() : -1);
            if (l < 0 || l > 31) return AutomationError("unknown layer " + value->dump());
            o.SetLayer(l);
        } else if (field == "position" || field == "localPosition" || field == "scale") {
            Vec3 v;
            if (!FieldTraits<Vec3>::FromJson(*value, v, ctx, err)) return AutomationError(field + ": " + err);
            if (field == "position") o.SetPosition(v);
            else if (field == "localPosition") o.SetLocalPosition(v);
            else o.SetLocalScale(v);
        } else if (field == "rotation" || field == "localRotation") {
            Quat q;
            if (!FieldTraits<Quat>::FromJson(*value, q, ctx, err)) return AutomationError(field + ": " + err);
            if (field == "rotation") o.SetRotation(q);
            else o.SetLocalRotation(q);
        } else {
            return AutomationError("cannot set object property \"" + field + "\" to " + value->dump());
        }
        return AutomationOk();
    }
    if (field == "enabled") {
        if (!value->is_boolean()) return AutomationError("enabled: expected true or false");
        t.component->SetEnabled(value->get<bool>());
        return AutomationOk();
    }
    const FieldInfo* f = t.type->FindField(field);
    if (!f) return AutomationError(t.type->name + " has no field \"" + field + "\"");
    // The field's own setter converts the JSON and explains a refusal in err, so this code needs
    // no knowledge of the field's type.
    if (!f->set(*t.component, *value, ctx, err)) return AutomationError(t.type->name + "." + field + ": " + err);
    return AutomationOk();
}

Json OpCall(Engine& engine, const Json& req) {
    Target t = Locate(engine, req, true);
    if (!t.error.empty()) return AutomationError(t.error);
    std::string method = Str(req, "method");
    const MethodInfo* m = t.type->FindMethod(method);
    if (!m) return AutomationError(t.type->name + " has no operation \"" + method + "\"");
    // Leaving out "args" means a call with no arguments.
    Json args = req.value("args", Json::array());
    FieldContext ctx{&engine, t.object, {}};
    Json result;
    std::string err;
    if (!m->invoke(*t.component, args, ctx, result, err)) return AutomationError(t.type->name + "." + method + ": " + err);
    Json reply = AutomationOk();
    // A method without a result replies with no "value" key at all, rather than a null one.
    if (!result.is_null()) reply["value"] = result;
    return reply;
}

// The criteria given must all hold, and those left out do not restrict the search. Asking for a
// tag and a component lists only objects that have both; no match is a success with an empty list.
Json OpFind(Engine& engine, const Json& req) {
    Json paths = Json::array();
    std::string name = Str(req, "name"), tag = Str(req, "tag"), comp = Str(req, "component");
    if (name.empty() && tag.empty() && comp.empty()) return AutomationError("find needs \"name\", \"tag\" or \"component\"");
    // Resolved once before the walk, so a misspelt type is an error instead of an empty result.
    const TypeInfo* type = comp.empty() ? nullptr : engine.Types().Find(comp);
    if (!comp.empty() && !type) return AutomationError("unknown component type \"" + comp + "\"");
    engine.ForEachObject([&](SceneObject& o) {
        if (o.IsDestroying()) return;
        if (!name.empty() && o.Name() != name) return;
        if (!tag.empty() && o.Tag() != tag) return;
        if (type) {
            bool has = false;
            // IsA also accepts derived types, so searching for a base type finds objects carrying
            // any of its subclasses.
            for (auto& c : o.Components()) has = has || (c->Type() && c->Type()->IsA(*type));
            if (!has) return;
        }
        paths.push_back(o.Path());
    });
    return Json{{"ok", true}, {"paths", paths}};
}

// Reports the value read both as int and as float along with the stored type; a null "type" is how
// a client tells an absent key from a stored zero.
Json OpPrefGet(Engine& engine, const Json& req) {
    std::string key = Str(req, "key");
    if (key.empty()) return AutomationError("pref_get needs \"key\"");
    PreferenceStore& p = engine.Prefs();
    Json reply{{"ok", true}, {"int", p.GetInt(key)}, {"float", p.GetFloat(key)}};
    if (auto type = p.TypeOf(key)) {
        reply["type"] = *type == PreferenceStore::Type::Int ? "int" : *type == PreferenceStore::Type::Float ? "float" : "string";
    } else {
        reply["type"] = nullptr;
    }
    return reply;
}

Json OpPrefSet(Engine& engine, const Json& req) {
    std::string key = Str(req, "key");
    if (key.empty()) return AutomationError("pref_set needs \"key\"");
    PreferenceStore& p = engine.Prefs();
    // "int" is looked at first, so a request carrying both stores the int and ignores "float".
    if (auto i = req.find("int"); i != req.end()) {
        if (!i->is_number_integer()) return AutomationError("\"int\" must be a whole number");
        p.SetInt(key, i->get<int>());
    } else if (auto f = req.find("float"); f != req.end()) {
        // Whole numbers pass too: "float": 3 is stored as a float preference.
        if (!f->is_number()) return AutomationError("\"float\" must be a number");
        p.SetFloat(key, f->get<float>());
    } else {
        return AutomationError("pref_set needs \"int\" or \"float\"");
    }
    return AutomationOk();
}

}  // namespace

// The frameTime is copied into the step handler and serves as the frame length when a request
// gives no "dt".
void RegisterCoreAutomation(AutomationOps& ops, double frameTime) {
    ops.Register("step", [frameTime](Engine& engine, const Json& req) {
        long long n = req.value("frames", 1LL);
        // Zero frames is allowed and just reports the current frame, scene and time.
        if (n < 0 || n > 10'000'000) return AutomationError("frames must be 0 to 10000000");
        double dt = req.value("dt", frameTime);
        // Written as a negated range so that a NaN, which fails both comparisons, is rejected as
        // well.
        if (!(dt >= 0.0 && dt <= 1.0)) return AutomationError("dt must be 0 to 1 seconds");
        // The frames run before the reply is made, so the caller sees the state after them. A quit
        // request ends the loop early, and "frame" in the reply then shows how far it got.
        for (long long i = 0; i < n && !engine.QuitRequested(); ++i) engine.Frame(dt);
        return Json{{"ok", true},
                    {"frame", engine.GetTime().frameCount},
                    {"scene", engine.ActiveSceneName()},
                    {"time", engine.GetTime().time}};
    });
    ops.Register("load", [](Engine& engine, const Json& req) {
        std::string scene = Str(req, "scene");
        std::string err;
        if (scene.empty()) return AutomationError("load needs \"scene\"");
        // Checked ahead of loading, so a wrong name gets a clear message without a load being
        // tried.
        if (!engine.Scenes().Exists(scene)) return AutomationError("there is no scene named \"" + scene + "\"");
        if (!engine.LoadSceneNow(scene, &err)) return AutomationError(err);
        return Json{{"ok", true}, {"scene", engine.ActiveSceneName()}};
    });
    ops.Register("get", OpGet);
    ops.Register("set", OpSet);
    ops.Register("call", OpCall);
    ops.Register("find", OpFind);
    ops.Register("objects", [](Engine& engine, const Json&) {
        Json roots = Json::array();
        // Roots already being destroyed are left out of the listing.
        for (auto& r : engine.Roots())
            if (!r->IsDestroying()) roots.push_back(ObjectTree(*r));
        return Json{{"ok", true}, {"scene", engine.ActiveSceneName()}, {"objects", roots}};
    });
    ops.Register("pref_get", OpPrefGet);
    ops.Register("pref_set", OpPrefSet);
    ops.Register("log", [](Engine&, const Json&) { return Json{{"ok", true}, {"lines", Log::TakeLines()}}; });
    ops.Register("quit", [](Engine& engine, const Json&) {
        // Only raises the request, so this handler still returns its reply; a later step then runs
        // no frames while the request stands.
        engine.RequestQuit();
        return AutomationOk();
    });
    ops.Register("time_scale", [](Engine& engine, const Json& req) {
        // Leaving out "value" makes this a plain read. The reply takes the scale from the engine,
        // not from the request, and so shows what is in force.
        if (auto v = req.find("value"); v != req.end()) {
            if (!v->is_number()) return AutomationError("value must be a number");
            engine.SetTimeScale(v->get<double>());
        }
        return Json{{"ok", true}, {"value", engine.GetTime().timeScale}};
    });
}

}  // namespace hh
