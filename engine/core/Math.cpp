#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace hh {

Vec3 ToEulerDegrees(Quat q) {
    q = glm::normalize(q);
    // Rotation matrix of q = Ry * Rx * Rz; read the angles back from its entries.
    Mat4 m = glm::mat4_cast(q);
    // column-major: m[col][row]
    float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y, z;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: put all the turn into y
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return glm::degrees(Vec3(x, y, z));
}

float AngleDegrees(Vec3 a, Vec3 b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-15f || lb < 1e-15f) return 0.0f;
    float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

}  // namespace hh
