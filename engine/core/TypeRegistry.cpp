/*
 * Lookups walk from a type along its base pointers, so a derived type's entry hides a base entry
 * of the same name. The registry keeps two indexes over the same TypeInfo objects: the name map
 * owns them and the type map points at them.
 */
#include "engine/core/TypeRegistry.h"

namespace hh {

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == method) return &m;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    // The recursion puts the root type's fields first. The pointers refer to the registered
    // vectors and hold until fields are added there.
    if (base) out = base->AllFields();
    for (auto& f : fields) out.push_back(&f);
    return out;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Comparing addresses is enough because a type is identified by its TypeInfo object, not by
    // its name. A type counts as being itself.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

TypeInfo& TypeRegistry::Insert(std::string name, std::type_index id) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    // Taken before the pointer moves into the map; the heap object keeps this address as the map
    // grows.
    TypeInfo* raw = info.get();
    byName_[std::move(name)] = std::move(info);
    byType_[id] = raw;
    return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::FindFor(const Component& c) const {
    // Matches the exact class, so an unregistered subclass gives null even when its base is
    // registered.
    auto it = byType_.find(std::type_index(typeid(c)));
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindFor(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : byName_) out.push_back(info.get());
    return out;
}

std::unique_ptr<Component> TypeRegistry::Create(const TypeInfo& type) const {
    if (!type.create) return nullptr;
    return type.create();
}

}  // namespace hh
