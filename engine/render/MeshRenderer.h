#pragma once
// Draws a primitive shape on its object in a named material. Static renderers
// (walls, floors, stairs, furniture) are merged with the others of their
// material when the scene loads, so the whole house costs a few dozen draw
// calls; they must not move afterwards (a moved static renderer is still drawn
// where it was merged; one hidden or destroyed leaves its merged group at the
// next frame). Renderers that move (doors, items, the enemy's limbs) leave
// isStatic off and are drawn on their own with the object's world pose, so
// animating a child object's local transform moves its renderer.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/PrimitiveMesh.h"

namespace hh {

class RenderSystem;

class MeshRenderer : public Component {
public:
    Primitive primitive = Primitive::Box;  // box | cylinder | sphere | capsule | plane | cone
    Vec3 size{1.0f};                       // metres: box extents; plane x by z
    float radius = 0.5f;                   // metres: cylinder, sphere, capsule, cone
    float height = 1.0f;                   // metres: cylinder, cone; capsule total (caps included)
    int segments = 16;                     // around the y axis, 3..64
    Vec3 center{0.0f};                     // local offset of the shape from the object's origin, metres
    std::string material;                  // a name from materials.json; "" or unknown: the default grey
    Color color{1.0f};                     // tint multiplying the material's colour
    bool isStatic = false;                 // merged at scene load; must then stay where it is

    PrimitiveShape Shape() const;
    /// The shape's transform in the world: the object's world matrix with `center` applied.
    Mat4 ShapeMatrix() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Register(TypeBuilder<MeshRenderer>& t);

private:
    friend class RenderSystem;
    int slot_ = -1;            // index in the system's renderer list
    std::vector<int> chunks_;  // merged groups holding its pieces in merge `generation_`
    uint64_t generation_ = 0;
    int materialIndex_ = 0;  // `material` looked up in library version `materialVersion_`
    std::string materialKey_;
    uint64_t materialVersion_ = 0;
};

}  // namespace hh
