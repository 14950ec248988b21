#pragma once
// The engine's vector types: GLM's, under short names. Metres, seconds, y up.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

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
