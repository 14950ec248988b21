#pragma once
// The shapes a MeshRenderer draws, built as triangle meshes centred on the
// origin: box, cylinder, sphere and capsule (upright along y), plane (facing
// +y) and cone (apex up). Texture coordinates run in metres along each
// surface, so a material tiles the same on a short shelf and a long wall.
#include <utility>

#include "engine/render/MeshData.h"
#include "engine/ui/EnumField.h"

namespace hh {

enum class Primitive { Box, Cylinder, Sphere, Capsule, Plane, Cone };

template <>
struct EnumNames<Primitive> {
    static constexpr const char* kTypeName = "primitive";
    static constexpr std::pair<Primitive, const char*> kNames[] = {
        {Primitive::Box, "box"},         {Primitive::Cylinder, "cylinder"}, {Primitive::Sphere, "sphere"},
        {Primitive::Capsule, "capsule"}, {Primitive::Plane, "plane"},       {Primitive::Cone, "cone"}};
};

struct PrimitiveShape {
    static constexpr int kMinSegments = 3;
    static constexpr int kMaxSegments = 64;

    Primitive kind = Primitive::Box;
    Vec3 size{1.0f};      // box: full extents; plane: x by z; metres
    float radius = 0.5f;  // cylinder, sphere, capsule, cone; metres
    float height = 1.0f;  // cylinder, cone, capsule (total, caps included; at least 2 radius); metres
    int segments = 16;    // around the y axis, clamped to kMinSegments..kMaxSegments

    bool operator==(const PrimitiveShape&) const = default;
};

/// The mesh of a shape. Negative sizes count as their magnitude; a zero size
/// gives flat (but valid) geometry.
MeshData BuildPrimitiveMesh(const PrimitiveShape& shape);

}  // namespace hh
