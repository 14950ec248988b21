#pragma once
// The player's screen-centre ray and the result of its latest targeting
// cast, as fields that automation can read:
//   centreRay  {"origin": [x, y, z], "direction": [x, y, z]}
//   lastHit    null, or {"object": path, "point": [..], "normal": [..], "distance": d}
// A hit keeps a Ref to the object, so a hit on something since destroyed
// reads its object as null rather than pointing at freed memory.
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace hh {

struct LookRay {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit
};

struct LookHit {
    bool hit = false;
    Ref<SceneObject> object;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;  // metres from the ray's origin
};

template <>
struct FieldTraits<LookRay> {
    static const char* Name() { return "ray"; }
    static Json ToJson(const LookRay& r) {
        return Json{{"origin", FieldTraits<Vec3>::ToJson(r.origin)},
                    {"direction", FieldTraits<Vec3>::ToJson(r.direction)}};
    }
    static bool FromJson(const Json& j, LookRay& r, FieldContext& ctx, std::string& err) {
        if (!j.is_object() || !j.contains("origin") || !j.contains("direction"))
            return err = "expected {\"origin\": [x, y, z], \"direction\": [x, y, z]}", false;
        LookRay next;
        if (!FieldTraits<Vec3>::FromJson(j["origin"], next.origin, ctx, err)) return false;
        if (!FieldTraits<Vec3>::FromJson(j["direction"], next.direction, ctx, err)) return false;
        if (glm::length(next.direction) <= 0.0f) return err = "the direction must not be zero", false;
        next.direction = glm::normalize(next.direction);
        r = next;
        return true;
    }
    static void Copy(const LookRay& s, LookRay& d, const CopyMap&) { d = s; }
};

template <>
struct FieldTraits<LookHit> {
    static const char* Name() { return "ray hit"; }
    static Json ToJson(const LookHit& h) {
        if (!h.hit) return nullptr;
        return Json{{"object", FieldTraits<Ref<SceneObject>>::ToJson(h.object)},
                    {"point", FieldTraits<Vec3>::ToJson(h.point)},
                    {"normal", FieldTraits<Vec3>::ToJson(h.normal)},
                    {"distance", h.distance}};
    }
    /// A hit is the result of a cast: data can only clear it.
    static bool FromJson(const Json& j, LookHit& h, FieldContext&, std::string& err) {
        if (!j.is_null()) return err = "a ray hit comes from the cast; only null (none) can be set", false;
        h = LookHit{};
        return true;
    }
    static void Copy(const LookHit&, LookHit& d, const CopyMap&) { d = LookHit{}; }
};

}  // namespace hh
