/*
 * Add and AddDerived create a TypeInfo and pass it through a TypeBuilder to T::Register, which
 * fills in fields and methods. The builder turns typed member pointers into functions that take a
 * plain Component and Json, so readers need no knowledge of T. Those functions cast back to T
 * without a check, so a caller must pair an info entry with a component of that type or one
 * derived from it. FieldTraits does the conversion for field values, arguments and results alike.
 */
#pragma once
// The one registry of component types: each type registers its fields (name,
// type, get, set, copy) and public operations once; the scene loader, the
// automation protocol, template copies and error messages all read it.
//
//   void DoorContrScript::Register(TypeBuilder<DoorContrScript>& t) {
//       t.Field("isOpen", &DoorContrScript::isOpen)
//        .Method("OpenDoor", &DoorContrScript::OpenDoor);
//   }
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace hh {

// Type-erased access to one field. The functions hold no component; the caller passes one each
// time.
struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<Json(const Component&)> get;
    // Returns false when the value cannot be converted, with error handed to the conversion to
    // fill.
    std::function<bool(Component&, const Json&, FieldContext&, std::string& error)> set;
    std::function<void(const Component& src, Component& dst, const CopyMap&)> copy;
};

struct MethodInfo {
    std::string name;
    size_t arity = 0;
    // args must be a JSON array of exactly arity values. On false, result is left as it was.
    std::function<bool(Component&, const Json& args, FieldContext&, Json& result, std::string& error)> invoke;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;  // null for abstract types
    // Null for a type added without a base; this is the link that lookups and IsA follow.
    const TypeInfo* base = nullptr;
    // Holds this type's own fields; inherited ones are reached through base.
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    /// Looks in this type, then its bases.
    const FieldInfo* FindField(std::string_view field) const;
    const MethodInfo* FindMethod(std::string_view method) const;
    /// Every field of the type and its bases, bases first.
    std::vector<const FieldInfo*> AllFields() const;
    bool IsA(const TypeInfo& other) const;
};

class TypeRegistry {
public:
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* FindFor(const Component& c) const;
    const TypeInfo* FindFor(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;

    /// Registers T under `name`; T::Register(TypeBuilder<T>&) adds its fields.
    template <class T>
    void Add(std::string name);
    /// The same for a type whose fields extend a registered base type's.
    template <class T, class Base>
    void AddDerived(std::string name, std::string baseName);

    /// Creates a component of the named type, stamped with its type info.
    std::unique_ptr<Component> Create(const TypeInfo& type) const;

private:
    TypeInfo& Insert(std::string name, std::type_index id);
    // The transparent comparator lets Find search with a string_view without building a string.
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
};

// Lives just for the duration of registration and writes straight into the TypeInfo it was given.
// Its methods return the builder so calls can be chained, and entries keep the order of those
// calls.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // The member pointer is captured by value, so the stored functions outlive the builder.
    // Reading, setting and copying act on the member itself, with no setter in between; use
    // Property where a change must trigger work.
    template <class V>
    TypeBuilder& Field(std::string name, V T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<V>::Name();
        f.get = [member](const Component& c) { return FieldTraits<V>::ToJson(static_cast<const T&>(c).*member); };
        f.set = [member](Component& c, const Json& j, FieldContext& ctx, std::string& err) {
            return FieldTraits<V>::FromJson(j, static_cast<T&>(c).*member, ctx, err);
        };
        f.copy = [member](const Component& src, Component& dst, const CopyMap& map) {
            FieldTraits<V>::Copy(static_cast<const T&>(src).*member, static_cast<T&>(dst).*member, map);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// A field reached through accessors (engine parts whose setters do work).
    template <class V, class Getter, class Setter>
    TypeBuilder& Property(std::string name, Getter getter, Setter setter) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<V>::Name();
        f.get = [getter](const Component& c) { return FieldTraits<V>::ToJson(getter(static_cast<const T&>(c))); };
        f.set = [getter, setter](Component& c, const Json& j, FieldContext& ctx, std::string& err) {
            // Starts from the current value, so whatever the conversion leaves untouched keeps its
            // present setting.
            V v = getter(static_cast<const T&>(c));
            // A failed conversion returns before the setter, so the component does not change.
            if (!FieldTraits<V>::FromJson(j, v, ctx, err)) return false;
            setter(static_cast<T&>(c), v);
            return true;
        };
        f.copy = [getter, setter](const Component& src, Component& dst, const CopyMap& map) {
            // Starts from the destination's value, which lets the copy see what is there before
            // the setter stores the outcome.
            V v = getter(static_cast<const T&>(dst));
            FieldTraits<V>::Copy(getter(static_cast<const T&>(src)), v, map);
            setter(static_cast<T&>(dst), v);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class R, class... Args>
    TypeBuilder& Method(std::string name, R (T::*fn)(Args...)) {
        // The arguments arrive as named variables and are passed on as lvalues, so a parameter
        // taken by non-const reference can bind to them.
        return AddMethod<R, Args...>(std::move(name), [fn](T& self, auto&&... a) { return (self.*fn)(a...); });
    }
    /// A const operation (a getter) is reachable too.
    template <class R, class... Args>
    TypeBuilder& Method(std::string name, R (T::*fn)(Args...) const) {
        return AddMethod<R, Args...>(std::move(name), [fn](T& self, auto&&... a) { return (self.*fn)(a...); });
    }

    /// A class-wide (static) operation, reached through any instance.
    template <class R, class... Args>
    TypeBuilder& Method(std::string name, R (*fn)(Args...)) {
        return AddMethod<R, Args...>(std::move(name), [fn](T&, auto&&... a) { return fn(a...); });
    }

private:
    // The Method overloads meet here, differing just in how their lambda uses self. R and Args are
    // given explicitly because they cannot be deduced from that lambda.
    template <class R, class... Args, class Call>
    TypeBuilder& AddMethod(std::string name, Call call) {
        MethodInfo m;
        m.name = std::move(name);
        m.arity = sizeof...(Args);
        m.invoke = [call](Component& c, const Json& args, FieldContext& ctx, Json& result, std::string& err) {
            return Invoke<R, Args...>(static_cast<T&>(c), call, args, ctx, result, err,
                                      std::index_sequence_for<Args...>{});
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    // Checks the argument count, converts the arguments into a tuple, then makes the call. The
    // index sequence pairs args[I] with tuple slot I.
    template <class R, class... Args, class Call, size_t... I>
    static bool Invoke(T& self, const Call& call, const Json& args, FieldContext& ctx, Json& result,
                       std::string& err, std::index_sequence<I...>) {
        if (!args.is_array() || args.size() != sizeof...(Args)) {
            err = "expects " + std::to_string(sizeof...(Args)) + " argument(s)";
            return false;
        }
        // References and const are stripped so the tuple owns its values: a const std::string&
        // parameter is stored as a std::string that lives until the call returns.
        std::tuple<std::remove_cvref_t<Args>...> values{};
        // The fold below runs left to right and stops converting at the first failure, so err
        // describes that argument and the method is not called.
        bool ok = true;
        ((ok = ok && FieldTraits<std::remove_cvref_t<Args>>::FromJson(args[I], std::get<I>(values), ctx, err)), ...);
        if (!ok) return false;
        if constexpr (std::is_void_v<R>) {
            call(self, std::get<I>(values)...);
            // A void method still succeeds with a value, JSON null.
            result = nullptr;
        } else {
            result = FieldTraits<std::remove_cvref_t<R>>::ToJson(call(self, std::get<I>(values)...));
        }
        return true;
    }
    TypeInfo& info_;
};

template <class T>
void TypeRegistry::Add(std::string name) {
    TypeInfo& info = Insert(std::move(name), std::type_index(typeid(T)));
    // An abstract T cannot be built, so create stays empty and TypeRegistry::Create returns null
    // for it.
    if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> b(info);
    T::Register(b);
}

template <class T, class Base>
void TypeRegistry::AddDerived(std::string name, std::string baseName) {
    static_assert(std::is_base_of_v<Base, T>);
    TypeInfo& info = Insert(std::move(name), std::type_index(typeid(T)));
    // The base must be registered first. Find gives null for an unknown name, and the type would
    // then stand alone without its inherited fields.
    info.base = Find(baseName);
    if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> b(info);
    T::Register(b);
}

}  // namespace hh
