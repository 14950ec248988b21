#pragma once
// How each kind of field value is read from scene data and automation (JSON),
// written back, and copied when a template is instantiated.
// Add a FieldTraits specialisation to give a new value type to fields.
#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace hh {

using Json = nlohmann::json;

/// Resolves references while fields are set: from scene data (paths relative
/// to the owning object or from the scene root) or from automation.
struct FieldContext {
    Engine* engine = nullptr;
    SceneObject* self = nullptr;  // the object whose component is being set
    /// Optional resolver used by the scene loader (objects not yet attached).
    std::function<SceneObject*(std::string_view path, SceneObject* self)> resolve;

    SceneObject* Resolve(std::string_view path) const;
    /// Layer index by name, or -1.
    int LayerByName(std::string_view name) const;
    std::string LayerName(int layer) const;
};

/// Maps objects and components of a template to those of its copy; anything
/// outside the copied tree maps to itself.
struct CopyMap {
    virtual ~CopyMap() = default;
    virtual SceneObject* Map(SceneObject* original) const = 0;
    virtual Component* Map(Component* original) const = 0;
};

/// A set of layers (bit i = layer i). Scene data writes it as a list of layer
/// names or as an integer.
struct LayerMask {
    uint32_t bits = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
};

template <class T, class Enable = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static const char* Name() { return "bool"; }
    static Json ToJson(bool v) { return v; }
    static bool FromJson(const Json& j, bool& v, FieldContext&, std::string& err) {
        if (!j.is_boolean()) return err = "expected true or false", false;
        v = j.get<bool>();
        return true;
    }
    static void Copy(bool s, bool& d, const CopyMap&) { d = s; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static const char* Name() { return "int"; }
    static Json ToJson(T v) { return v; }
    static bool FromJson(const Json& j, T& v, FieldContext&, std::string& err) {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            v = j.get<T>();
            return true;
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (d == static_cast<double>(static_cast<long long>(d))) {
                v = static_cast<T>(d);
                return true;
            }
        }
        return err = "expected a whole number", false;
    }
    static void Copy(T s, T& d, const CopyMap&) { d = s; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static const char* Name() { return "float"; }
    static Json ToJson(T v) { return v; }
    static bool FromJson(const Json& j, T& v, FieldContext&, std::string& err) {
        if (!j.is_number()) return err = "expected a number", false;
        v = j.get<T>();
        return true;
    }
    static void Copy(T s, T& d, const CopyMap&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
    static const char* Name() { return "text"; }
    static Json ToJson(const std::string& v) { return v; }
    static bool FromJson(const Json& j, std::string& v, FieldContext&, std::string& err) {
        if (!j.is_string()) return err = "expected a text in double quotes", false;
        v = j.get<std::string>();
        return true;
    }
    static void Copy(const std::string& s, std::string& d, const CopyMap&) { d = s; }
};

bool ReadFloats(const Json& j, float* out, size_t n, std::string& err);

template <glm::length_t N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static const char* Name() { return N == 2 ? "vector2" : N == 3 ? "vector3" : "vector4"; }
    static Json ToJson(const V& v) {
        Json a = Json::array();
        for (glm::length_t i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
    static bool FromJson(const Json& j, V& v, FieldContext&, std::string& err) {
        float f[4];
        if (!ReadFloats(j, f, N, err)) return false;
        for (glm::length_t i = 0; i < N; ++i) v[i] = f[i];
        return true;
    }
    static void Copy(const V& s, V& d, const CopyMap&) { d = s; }
};

/// Rotations: Euler degrees [x, y, z] in scene data and automation; a
/// quaternion [x, y, z, w] is accepted too.
template <>
struct FieldTraits<Quat> {
    static const char* Name() { return "rotation"; }
    static Json ToJson(const Quat& q);
    static bool FromJson(const Json& j, Quat& q, FieldContext&, std::string& err);
    static void Copy(const Quat& s, Quat& d, const CopyMap&) { d = s; }
};

template <>
struct FieldTraits<LayerMask> {
    static const char* Name() { return "layer mask"; }
    static Json ToJson(const LayerMask& m) { return m.bits; }
    static bool FromJson(const Json& j, LayerMask& m, FieldContext& ctx, std::string& err);
    static void Copy(const LayerMask& s, LayerMask& d, const CopyMap&) { d = s; }
};

/// A reference to an object: its path in scene data, null for none.
template <>
struct FieldTraits<Ref<SceneObject>> {
    static const char* Name() { return "object"; }
    static Json ToJson(const Ref<SceneObject>& r);
    static bool FromJson(const Json& j, Ref<SceneObject>& r, FieldContext& ctx, std::string& err);
    static void Copy(const Ref<SceneObject>& s, Ref<SceneObject>& d, const CopyMap& map) {
        d.Reset(s ? map.Map(s.Get()) : nullptr);
    }
};

std::string ComponentTypeName(const std::type_index& t, Engine* engine);

/// A reference to a component: the path of its object in scene data (the
/// first component of the field's type on it), null for none.
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static const char* Name() { return "component"; }
    static Json ToJson(const Ref<T>& r) {
        if (!r) return nullptr;
        return r->Object().Path();
    }
    static bool FromJson(const Json& j, Ref<T>& r, FieldContext& ctx, std::string& err) {
        if (j.is_null()) {
            r.Reset();
            return true;
        }
        if (!j.is_string()) return err = "expected the path of an object, or null", false;
        SceneObject* o = ctx.Resolve(j.get<std::string>());
        if (!o) return err = "no object at \"" + j.get<std::string>() + "\"", false;
        T* c = o->GetComponent<T>();
        if (!c)
            return err = "object \"" + j.get<std::string>() + "\" has no " +
                         ComponentTypeName(std::type_index(typeid(T)), ctx.engine),
                   false;
        r.Reset(c);
        return true;
    }
    static void Copy(const Ref<T>& s, Ref<T>& d, const CopyMap& map) {
        d.Reset(s ? dynamic_cast<T*>(map.Map(static_cast<Component*>(s.Get()))) : nullptr);
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string NameStr() { return std::string("list of ") + FieldTraits<T>::Name(); }
    static const char* Name() {
        static const std::string n = NameStr();
        return n.c_str();
    }
    static Json ToJson(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldTraits<T>::ToJson(e));
        return a;
    }
    static bool FromJson(const Json& j, std::vector<T>& v, FieldContext& ctx, std::string& err) {
        if (!j.is_array()) return err = "expected a list in [ ]", false;
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldTraits<T>::FromJson(j[i], out[i], ctx, err)) {
                err = "item " + std::to_string(i) + ": " + err;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    static void Copy(const std::vector<T>& s, std::vector<T>& d, const CopyMap& map) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(s[i], d[i], map);
    }
};

}  // namespace hh
