/*
 * Connects widget events to component methods named in scene data. FromJson resolves each call
 * once, to a target component and its method info, and checks the argument count, so that Invoke
 * needs no lookup by name. Invoke runs the calls in list order through Call, passing either the
 * constant arguments or the event's value. ToJson and CopyFrom carry the list back to scene data
 * and over to copied widgets.
 */
#include "engine/ui/UiEventBindings.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

namespace {
// Worded to complete the sentence "this event passes ..." in FromJson's error.
const char* CarriesName(UiEventBindings::Carries c) {
    switch (c) {
        case UiEventBindings::Carries::Float:
            return "a number";
        case UiEventBindings::Carries::Bool:
            return "true or false";
        default:
            return "nothing";
    }
}

std::string MethodList(const TypeInfo& type) {
    std::string s;
    // Walks from the type itself up through its bases, so inherited methods are listed after its
    // own.
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const MethodInfo& m : t->methods) {
            if (!s.empty()) s += ", ";
            s += m.name;
        }
    return s.empty() ? "none" : s;
}
}  // namespace

bool UiEventBindings::FromJson(const Json& j, Carries carries, FieldContext& ctx, std::string& err) {
    if (j.is_null()) {
        bindings_.clear();
        return true;
    }
    if (!j.is_array()) {
        err = "expected a list of calls [{\"object\": ..., \"component\": ..., \"method\": ...}]";
        return false;
    }
    // Calls are collected here and moved into bindings_ only once all of them have passed, so a
    // bad entry leaves the earlier bindings untouched.
    std::vector<Binding> out;
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& item = j[i];
        // Returns false so that a check can fail in one statement. Calls are counted from 0: an
        // error in the second one starts with "call 1: ".
        auto fail = [&](const std::string& what) {
            err = "call " + std::to_string(i) + ": " + what;
            return false;
        };
        if (!item.is_object())
            return fail("a call is written {\"object\": ..., \"component\": ..., \"method\": ...}");
        // Unknown keys are errors, so a misspelt "arg" is reported instead of leaving the call
        // without its arguments.
        for (auto& [key, value] : item.items()) {
            (void)value;
            if (key != "object" && key != "component" && key != "method" && key != "args")
                return fail("unknown key \"" + key + "\" (a call has object, component, method, args)");
        }
        Binding b;
        SceneObject* obj = ctx.self;
        if (auto o = item.find("object"); o != item.end()) {
            if (!o->is_string()) return fail("\"object\" must be the path of an object");
            b.objectPath = o->get<std::string>();
            obj = ctx.Resolve(b.objectPath);
            if (!obj) return fail("no object at \"" + b.objectPath + "\"");
        } else {
            // Without "object" the call goes to the object that owns the event, and "." is kept as
            // its path for ToJson.
            b.objectPath = ".";
            if (!obj) return fail("\"object\" is needed here");
        }
        auto c = item.find("component");
        if (c == item.end() || !c->is_string()) return fail("\"component\" must name the component type");
        b.component = c->get<std::string>();
        auto m = item.find("method");
        if (m == item.end() || !m->is_string()) return fail("\"method\" must name the operation to call");
        b.method = m->get<std::string>();

        const TypeInfo* wanted = ctx.engine ? ctx.engine->Types().Find(b.component) : nullptr;
        if (!wanted) return fail("unknown component type \"" + b.component + "\"");
        Component* target = nullptr;
        const TypeInfo* actual = nullptr;
        for (auto& comp : obj->Components()) {
            // Falls back to a registry lookup for components that do not report a type of their
            // own.
            const TypeInfo* t = comp->Type() ? comp->Type() : ctx.engine->Types().FindFor(*comp);
            // A derived component also matches, and the first match in component order wins. The
            // method is then looked up on the actual type, so a call naming the base can use a
            // method that only the derived type has.
            if (t && t->IsA(*wanted)) {
                target = comp.get();
                actual = t;
                break;
            }
        }
        if (!target) return fail("object \"" + obj->Path() + "\" has no " + b.component);
        b.info = actual->FindMethod(b.method);
        if (!b.info)
            return fail(b.component + " has no method \"" + b.method +
                        "\" (its methods: " + MethodList(*actual) + ")");
        if (auto a = item.find("args"); a != item.end()) {
            if (!a->is_array()) return fail("\"args\" must be a list of constant arguments");
            b.args = *a;
            b.hasArgs = true;
            // Constant arguments replace the event's value, so their count must match the method
            // exactly.
            if (b.info->arity != b.args.size())
                return fail(b.component + "." + b.method + " takes " + std::to_string(b.info->arity) +
                            " argument(s) but \"args\" gives " + std::to_string(b.args.size()));
        } else {
            b.args = Json::array();
            // On a slider's event without "args", a method taking one argument gets the value, one
            // taking none is called bare, and one taking two is refused. An event that carries
            // nothing accepts only methods without arguments.
            if (carries != Carries::Nothing && b.info->arity == 1) {
                b.passValue = true;
                // One slot that InvokeWith refills, so the argument array is not rebuilt on each
                // event.
                b.scratch = Json::array({Json()});
            } else if (b.info->arity != 0) {
                return fail(b.component + "." + b.method + " takes " + std::to_string(b.info->arity) +
                            " argument(s); this event passes " + CarriesName(carries) +
                            (carries == Carries::Nothing ? "" : " as its one argument") +
                            ", so give \"args\"");
            }
        }
        b.target.Reset(target);
        out.push_back(std::move(b));
    }
    bindings_ = std::move(out);
    return true;
}

Json UiEventBindings::ToJson() const {
    Json a = Json::array();
    for (const Binding& b : bindings_) {
        Json o = Json::object();
        // While the target lives its present path is written; the path from the scene data is only
        // the fallback.
        o["object"] = b.target ? b.target->Object().Path() : b.objectPath;
        o["component"] = b.component;
        o["method"] = b.method;
        if (b.hasArgs) o["args"] = b.args;
        a.push_back(std::move(o));
    }
    return a;
}

void UiEventBindings::CopyFrom(const UiEventBindings& src, const CopyMap& map) {
    bindings_.clear();
    for (const Binding& s : src.bindings_) {
        Binding b = s;
        // The target goes through the map, so the copy can point at the copied counterpart instead
        // of the source's component.
        b.target.Reset(s.target ? map.Map(s.target.Get()) : nullptr);
        bindings_.push_back(std::move(b));
    }
}

void UiEventBindings::Call(const Binding& b, const Json& args) const {
    Component* c = b.target.Get();
    // A call whose target is gone is skipped without a log entry.
    if (!c || !b.info) return;
    FieldContext ctx{&c->GetEngine(), &c->Object(), {}};
    Json result;
    std::string err;
    bool ok = false;
    // A failing or throwing call is logged and goes no further, so the remaining calls still run.
    // ok stays false when invoke throws, which leads to the log below.
    try {
        ok = b.info->invoke(*c, args, ctx, result, err);
    } catch (const std::exception& e) {
        err = e.what();
    } catch (...) {
        err = "unknown failure";
    }
    if (!ok)
        Log::Error("widget call " + b.component + "." + b.method + " on \"" + c->Object().Path() +
                   "\" failed: " + err);
}

void UiEventBindings::Invoke() const {
    for (size_t i = 0; i < bindings_.size(); ++i) Call(bindings_[i], bindings_[i].args);
}

template <class V>
void UiEventBindings::InvokeWith(V value) const {
    // Index loop over a copy of the size: a call may replace the bindings.
    const size_t n = bindings_.size();
    // Two bounds are needed: n keeps calls added meanwhile out of this round, and the live size
    // stops the loop if the list shrinks. With three bindings replaced by one during the first
    // call, it ends at i = 1.
    for (size_t i = 0; i < n && i < bindings_.size(); ++i) {
        const Binding& b = bindings_[i];
        if (b.passValue) {
            b.scratch[0] = value;
            Call(b, b.scratch);
        } else {
            Call(b, b.args);
        }
    }
}

void UiEventBindings::Invoke(float value) const {
    InvokeWith(value);
}
void UiEventBindings::Invoke(bool value) const {
    InvokeWith(value);
}

}  // namespace hh
