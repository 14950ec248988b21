#pragma once
// Enumerations as fields: scene data and automation write one of the names
// listed in an EnumNames<E> specialisation, e.g.
//   template <> struct EnumNames<ImageShape> {
//       static constexpr const char* kTypeName = "image shape";
//       static constexpr std::pair<ImageShape, const char*> kNames[] = {{ImageShape::Rect, "rect"}, ...};
//   };
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Fields.h"

namespace hh {

template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::kNames;
    EnumNames<E>::kTypeName;
};

template <NamedEnum E>
const char* EnumName(E value) {
    for (const auto& [v, n] : EnumNames<E>::kNames)
        if (v == value) return n;
    return "?";
}

template <NamedEnum E>
bool EnumFromName(std::string_view name, E& out) {
    for (const auto& [v, n] : EnumNames<E>::kNames)
        if (name == n) {
            out = v;
            return true;
        }
    return false;
}

/// "one of \"a\", \"b\", \"c\"" for error messages.
template <NamedEnum E>
std::string EnumChoices() {
    std::string s = "one of ";
    bool first = true;
    for (const auto& entry : EnumNames<E>::kNames) {
        if (!first) s += ", ";
        first = false;
        s += '"';
        s += entry.second;
        s += '"';
    }
    return s;
}

template <class E>
struct FieldTraits<E, std::enable_if_t<NamedEnum<E>>> {
    static const char* Name() { return EnumNames<E>::kTypeName; }
    static Json ToJson(E v) { return EnumName(v); }
    static bool FromJson(const Json& j, E& v, FieldContext&, std::string& err) {
        if (j.is_string() && EnumFromName(j.get<std::string>(), v)) return true;
        err = "expected " + EnumChoices<E>();
        return false;
    }
    static void Copy(E s, E& d, const CopyMap&) { d = s; }
};

}  // namespace hh
