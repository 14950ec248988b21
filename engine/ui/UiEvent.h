#pragma once
// Widget events: the scene's bindings (UiEventBindings, set from scene data)
// plus listeners added at run time. Invoking calls the bindings first, then
// the listeners. RemoveAllListeners removes the run-time listeners only; the
// scene's bindings stay for the widget's life.
//
//   button->onClick.AddListener([this] { ControlDoor(); });
//   button->onClick.RemoveAllListeners();
//   slider->onValueChanged.AddListener([this](float v) { ... });
#include <functional>

#include "engine/ui/ListenerList.h"
#include "engine/ui/UiEventBindings.h"

namespace hh {

/// An event without a value (a button's click, pointer down, pointer up).
class UiEvent {
public:
    void AddListener(std::function<void()> fn) { listeners_.Add(std::move(fn)); }
    void RemoveAllListeners() { listeners_.RemoveAll(); }
    size_t ListenerCount() const { return listeners_.Count(); }
    void Invoke() {
        bindings.Invoke();
        listeners_.Invoke();
    }

    UiEventBindings bindings;

private:
    ListenerList<> listeners_;
};

/// An event carrying the new value (a slider's float, a toggle's bool).
template <class T>
class UiValueEvent {
public:
    void AddListener(std::function<void(T)> fn) { listeners_.Add(std::move(fn)); }
    void RemoveAllListeners() { listeners_.RemoveAll(); }
    size_t ListenerCount() const { return listeners_.Count(); }
    void Invoke(T value) {
        bindings.Invoke(value);
        listeners_.Invoke(value);
    }

    UiEventBindings bindings;

private:
    ListenerList<T> listeners_;
};

using UiFloatEvent = UiValueEvent<float>;
using UiBoolEvent = UiValueEvent<bool>;

template <>
struct FieldTraits<UiEvent> {
    static const char* Name() { return "event"; }
    static Json ToJson(const UiEvent& e) { return e.bindings.ToJson(); }
    static bool FromJson(const Json& j, UiEvent& e, FieldContext& ctx, std::string& err) {
        return e.bindings.FromJson(j, UiEventBindings::Carries::Nothing, ctx, err);
    }
    static void Copy(const UiEvent& s, UiEvent& d, const CopyMap& map) {
        d.bindings.CopyFrom(s.bindings, map);
    }
};

template <class T>
struct FieldTraits<UiValueEvent<T>> {
    static const char* Name() { return std::is_same_v<T, bool> ? "event(bool)" : "event(float)"; }
    static Json ToJson(const UiValueEvent<T>& e) { return e.bindings.ToJson(); }
    static bool FromJson(const Json& j, UiValueEvent<T>& e, FieldContext& ctx, std::string& err) {
        return e.bindings.FromJson(
            j, std::is_same_v<T, bool> ? UiEventBindings::Carries::Bool : UiEventBindings::Carries::Float,
            ctx, err);
    }
    static void Copy(const UiValueEvent<T>& s, UiValueEvent<T>& d, const CopyMap& map) {
        d.bindings.CopyFrom(s.bindings, map);
    }
};

}  // namespace hh
