/*
 * Reads rotations, layer masks and object references from JSON and writes rotations and references
 * back. A FieldContext supplies what the JSON alone lacks: the layer behind a name and the object
 * behind a path. Each FromJson returns false with a message in err on bad input, and writes its
 * target only once the whole value has been accepted.
 */
#include "engine/core/Fields.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

SceneObject* FieldContext::Resolve(std::string_view path) const {
    // A custom resolver decides alone: its null is final and the engine is not asked. Without one,
    // relative paths start at self and the rest go to the engine.
    if (resolve) return resolve(path, self);
    if (!engine) return nullptr;
    if (self && (path.starts_with("./") || path.starts_with("../") || path == "." || path == ".."))
        return self->FindChild(path);
    return engine->FindPath(path);
}

int FieldContext::LayerByName(std::string_view name) const { return engine ? engine->LayerByName(name) : -1; }

std::string FieldContext::LayerName(int layer) const {
    return engine ? engine->LayerName(layer) : std::to_string(layer);
}

// Fills out in order, so a failure at item i leaves the items before it overwritten. The callers
// here pass a scratch array and copy it on success.
bool ReadFloats(const Json& j, float* out, size_t n, std::string& err) {
    if (!j.is_array() || j.size() != n) {
        err = "expected a list of " + std::to_string(n) + " numbers";
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            err = "expected a list of " + std::to_string(n) + " numbers";
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

Json FieldTraits<Quat>::ToJson(const Quat& q) {
    Vec3 e = ToEulerDegrees(q);
    return Json::array({e.x, e.y, e.z});
}

bool FieldTraits<Quat>::FromJson(const Json& j, Quat& q, FieldContext&, std::string& err) {
    float f[4];
    if (j.is_array() && j.size() == 4) {
        if (!ReadFloats(j, f, 4, err)) return false;
        // The list holds w last, but the constructor takes it first. Normalizing below turns [0,
        // 0, 0, 2] into the identity.
        Quat r(f[3], f[0], f[1], f[2]);
        if (glm::length(r) < 1e-6f) return err = "a rotation quaternion cannot be zero", false;
        q = glm::normalize(r);
        return true;
    }
    if (!ReadFloats(j, f, 3, err)) {
        err = "expected Euler angles in degrees [x, y, z] (or a quaternion [x, y, z, w])";
        return false;
    }
    q = FromEulerDegrees(Vec3(f[0], f[1], f[2]));
    return true;
}

bool FieldTraits<LayerMask>::FromJson(const Json& j, LayerMask& m, FieldContext& ctx, std::string& err) {
    if (j.is_number_unsigned() || j.is_number_integer()) {
        m.bits = static_cast<uint32_t>(j.get<long long>());
        return true;
    }
    if (!j.is_array()) return err = "expected a list of layer names or a number", false;
    // Collected apart from m, so an unknown name leaves the old mask in place. Layers 1 and 3 give
    // 2 | 8 = 10; an empty list gives 0.
    uint32_t bits = 0;
    for (auto& e : j) {
        if (!e.is_string()) return err = "expected a list of layer names", false;
        int layer = ctx.LayerByName(e.get<std::string>());
        if (layer < 0) return err = "unknown layer \"" + e.get<std::string>() + "\"", false;
        bits |= 1u << layer;
    }
    m.bits = bits;
    return true;
}

Json FieldTraits<Ref<SceneObject>>::ToJson(const Ref<SceneObject>& r) {
    if (!r) return nullptr;
    return r->Path();
}

bool FieldTraits<Ref<SceneObject>>::FromJson(const Json& j, Ref<SceneObject>& r, FieldContext& ctx,
                                             std::string& err) {
    if (j.is_null()) {
        r.Reset();
        return true;
    }
    if (!j.is_string()) return err = "expected the path of an object, or null", false;
    SceneObject* o = ctx.Resolve(j.get<std::string>());
    if (!o) return err = "no object at \"" + j.get<std::string>() + "\"", false;
    r.Reset(o);
    return true;
}

std::string ComponentTypeName(const std::type_index& t, Engine* engine) {
    if (engine)
        if (const TypeInfo* info = engine->Types().FindFor(t)) return info->name;
    return "component of the expected type";
}

}  // namespace hh
