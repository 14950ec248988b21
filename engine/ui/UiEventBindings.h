#pragma once
// The bindings a scene file gives a widget event: calls of behaviours' public
// operations by name (like an editor's event fields), e.g.
//   "onClick": [{"object": "Canvas", "component": "UIController", "method": "LoadLevel", "args": [3]}]
// "object" is a path from the scene root or relative to the widget's own
// object ("./Sign", "../Panel"); left out, it is the widget's own object.
// "args" are constant arguments. Without "args", an event that carries a value
// (a slider's float, a toggle's bool) passes it to a one-argument method; a
// method of no arguments is called without it.
//
// Every binding is checked when the scene loads: the object, a component of
// that type on it, the method, and that the argument count fits.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace hh {

struct MethodInfo;

class UiEventBindings {
public:
    enum class Carries { Nothing, Float, Bool };

    /// Reads a list of bindings; false with a message naming the item and what is wrong.
    bool FromJson(const Json& j, Carries carries, FieldContext& ctx, std::string& err);
    Json ToJson() const;
    /// For copies of a template: targets inside the copied tree point into the copy.
    void CopyFrom(const UiEventBindings& src, const CopyMap& map);

    size_t Count() const { return bindings_.size(); }
    bool Empty() const { return bindings_.empty(); }

    /// Calls every binding whose target still exists, in order. A failing call
    /// is logged; the others still run.
    void Invoke() const;
    void Invoke(float value) const;
    void Invoke(bool value) const;

private:
    struct Binding {
        std::string objectPath;  // as written, for messages and ToJson when the target is gone
        std::string component;
        std::string method;
        Json args;               // the constant arguments (an array)
        bool hasArgs = false;    // "args" was given
        bool passValue = false;  // the event's value is the one argument
        Ref<Component> target;
        const MethodInfo* info = nullptr;
        mutable Json scratch;  // [value], reused so a call allocates nothing
    };
    void Call(const Binding& b, const Json& args) const;
    template <class V>
    void InvokeWith(V value) const;

    std::vector<Binding> bindings_;
};

}  // namespace hh
