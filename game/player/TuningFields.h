#pragma once
// Scene data for the player's small helpers (look, field-of-view kick, head
// bob, landing bob). Each helper lists its settings once, in a static
// Tuning() returning a tuple of (name, member pointer) pairs, and then reads
// and writes as a JSON object of those names:
//   "m_HeadBob": {"verticalBobRange": 0.02}
// Settings left out keep their values; an unknown name refuses the data.
// Only the settings are copied with a template or written back: a helper's
// running state (angles, phases) stays its own.
#include <string>
#include <tuple>
#include <type_traits>

#include "engine/core/Fields.h"

namespace hh {

template <class T>
concept HasTuning = requires {
    T::Tuning();
};

template <class T>
struct FieldTraits<T, std::enable_if_t<HasTuning<T>>> {
    static const char* Name() { return "settings"; }

    static Json ToJson(const T& v) {
        Json out = Json::object();
        std::apply(
            [&](const auto&... entry) {
                ((out[entry.first] = Traits(v, entry).ToJson(v.*(entry.second))), ...);
            },
            T::Tuning());
        return out;
    }

    static bool FromJson(const Json& j, T& v, FieldContext& ctx, std::string& err) {
        if (!j.is_object()) return err = "expected an object of settings in { }", false;
        T next = v;  // all or nothing: a refused item changes none
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool found = false, ok = true;
            std::apply(
                [&](const auto&... entry) {
                    ((!found && it.key() == entry.first
                          ? (found = true,
                             ok = Traits(next, entry).FromJson(it.value(), next.*(entry.second), ctx, err))
                          : false),
                     ...);
                },
                T::Tuning());
            if (!found) return err = "no setting \"" + it.key() + "\" (settings: " + Names() + ")", false;
            if (!ok) return err = "\"" + it.key() + "\": " + err, false;
        }
        v = next;
        return true;
    }

    static void Copy(const T& s, T& d, const CopyMap& map) {
        std::apply(
            [&](const auto&... entry) {
                (Traits(s, entry).Copy(s.*(entry.second), d.*(entry.second), map), ...);
            },
            T::Tuning());
    }

private:
    template <class Entry>
    static auto Traits(const T& v, const Entry& entry) {
        return FieldTraits<std::remove_cvref_t<decltype(v.*(entry.second))>>{};
    }
    static std::string Names() {
        std::string out;
        std::apply(
            [&](const auto&... entry) {
                ((out += (out.empty() ? "" : ", ") + std::string(entry.first)), ...);
            },
            T::Tuning());
        return out;
    }
};

}  // namespace hh
