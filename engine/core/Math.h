#pragma once
// The engine's vector types: GLM's, under short names. Metres, seconds, y up.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace hh {
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // linear RGBA, 0..1

inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};  // an object's local +z faces where it looks
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
}  // namespace hh

namespace hh {
/// Euler angles in degrees, applied as the engine's scene data writes them:
/// z first, then x, then y (roll, pitch, yaw) about the parent's axes.
inline Quat FromEulerDegrees(Vec3 deg) {
    Vec3 r = glm::radians(deg);
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

/// The inverse of FromEulerDegrees; x (pitch) in [-90, 90], y and z in (-180, 180].
Vec3 ToEulerDegrees(Quat q);

/// The angle in degrees (0 to 180) between two vectors; 0 when either is zero.
float AngleDegrees(Vec3 a, Vec3 b);
}  // namespace hh
