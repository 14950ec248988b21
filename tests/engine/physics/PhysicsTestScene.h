#pragma once
// Small builders for physics test scenes: a floor, boxes, ramps and stairs in a real PhysicsWorld.
#include <cmath>

#include "engine/physics/PhysicsWorld.h"

namespace hh::test {

inline BodyId AddBox(PhysicsWorld& world, Vec3 centre, Vec3 halfExtents, BodyKind kind = BodyKind::Static,
                     int layer = 0, Quat rotation = Quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    BodyDesc d;
    d.shape = ShapeDesc::Box(halfExtents);
    d.kind = kind;
    d.position = centre;
    d.rotation = rotation;
    d.layer = layer;
    return world.Add(d);
}

inline BodyId AddTriggerBox(PhysicsWorld& world, Vec3 centre, Vec3 halfExtents,
                            BodyKind kind = BodyKind::Static) {
    BodyDesc d;
    d.shape = ShapeDesc::Box(halfExtents);
    d.kind = kind;
    d.isTrigger = true;
    d.position = centre;
    return world.Add(d);
}

inline BodyId AddSphere(PhysicsWorld& world, Vec3 centre, float radius, BodyKind kind, bool trigger = false) {
    BodyDesc d;
    d.shape = ShapeDesc::Sphere(radius);
    d.kind = kind;
    d.isTrigger = trigger;
    d.position = centre;
    return world.Add(d);
}

// A 40 x 40 m floor whose top is at y = 0.
inline BodyId AddFloor(PhysicsWorld& world, int layer = 0) {
    return AddBox(world, {0.0f, -0.5f, 0.0f}, {20.0f, 0.5f, 20.0f}, BodyKind::Static, layer);
}

// A ramp rising towards +x at `degrees`, its top surface leaving the floor at x = startX.
inline BodyId AddRamp(PhysicsWorld& world, float startX, float degrees, float length = 8.0f) {
    const float a = glm::radians(degrees);
    const Quat q = glm::angleAxis(a, Vec3{0.0f, 0.0f, 1.0f});
    const Vec3 half{0.5f * length, 0.5f, 3.0f};
    const Vec3 corner{-half.x, half.y, 0.0f};  // top edge at the low end, local
    const Vec3 centre = Vec3{startX, 0.0f, 0.0f} - q * corner;
    return AddBox(world, centre, half, BodyKind::Static, 0, q);
}

// Solid steps rising towards +x from x = startX, then a 3 m landing at the top.
inline void AddStairs(PhysicsWorld& world, float startX, int count, float rise, float run) {
    for (int i = 0; i < count; ++i) {
        const float h = rise * static_cast<float>(i + 1);
        const float x0 = startX + run * static_cast<float>(i);
        AddBox(world, {x0 + 0.5f * run, 0.5f * h, 0.0f}, {0.5f * run, 0.5f * h, 2.0f});
    }
    const float top = rise * static_cast<float>(count);
    const float x0 = startX + run * static_cast<float>(count);
    AddBox(world, {x0 + 1.5f, 0.5f * top, 0.0f}, {1.5f, 0.5f * top, 2.0f});
}

}  // namespace hh::test
