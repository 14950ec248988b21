/*
 * Keeps a walking route as a list of corners and answers how to follow it. Plan fills the list,
 * Next shortens it from the front as the player advances, and Remaining and LegsAhead measure what
 * is left without changing it. The static functions are plain angle and distance arithmetic that
 * needs no route.
 */
#include "game/bot/BotRoute.h"

#include <algorithm>
#include <cmath>

namespace hh {

bool BotRoute::Plan(const NavMesh& mesh, Vec3 from, Vec3 to, const std::vector<NavBlock>& avoid) {
    NavPath path = mesh.FindPath(from, to, avoid, false);
    if (!path.complete || path.corners.empty()) {
        // A failed plan also drops the route held before it.
        corners_.clear();
        return false;
    }
    corners_ = std::move(path.corners);
    return true;
}

void BotRoute::Clear() {
    corners_.clear();
}

// The goal corner is never erased, so HasRoute and Goal still answer after arrival, and a player
// who drifts off it is sent back.
std::optional<Vec3> BotRoute::Next(Vec3 feet) {
    // The first corner is where the player stood when the route was planned.
    while (!corners_.empty() && Flat(feet, corners_.front()) < kCornerReach && corners_.size() > 1)
        corners_.erase(corners_.begin());
    if (corners_.empty()) return std::nullopt;
    if (corners_.size() == 1 && Flat(feet, corners_.front()) < kCornerReach) return std::nullopt;
    return corners_.front();
}

float BotRoute::Remaining(Vec3 feet) const {
    if (corners_.empty()) return 0.0f;
    float length = Flat(feet, corners_.front());
    for (std::size_t i = 1; i < corners_.size(); ++i) length += glm::distance(corners_[i - 1], corners_[i]);
    return length;
}

std::vector<std::pair<Vec3, Vec3>> BotRoute::LegsAhead(Vec3 feet, float metres) const {
    std::vector<std::pair<Vec3, Vec3>> legs;
    Vec3 at = feet;
    float left = metres;
    for (const Vec3& c : corners_) {
        if (left <= 0.0f) break;
        const float d = glm::distance(at, c);
        Vec3 end = c;
        // With 5 metres asked and legs of 3 and 4, the second is cut at 2/4 of its length.
        if (d > left && d > 0.0f) end = at + (c - at) * (left / d);
        legs.emplace_back(at, end);
        left -= d;
        at = c;
    }
    return legs;
}

float BotRoute::YawOf(Vec3 direction) {
    return glm::degrees(std::atan2(direction.x, direction.z));
}

float BotRoute::AngleBetween(float a, float b) {
    // The remainder lies within ±360, so one correction is enough: from 170 to -170 gives -340,
    // then 20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float BotRoute::PitchTo(Vec3 eye, Vec3 target) {
    const float flat = Flat(eye, target);
    return glm::degrees(std::atan2(eye.y - target.y, std::max(flat, 1e-4f)));
}

float BotRoute::PushFor(float yawError) {
    const float e = std::abs(yawError);
    if (e <= 20.0f) return 1.0f;
    if (e >= 70.0f) return 0.0f;
    // An error of 45 degrees gives half push.
    return 1.0f - (e - 20.0f) / 50.0f;
}

float BotRoute::Flat(Vec3 a, Vec3 b) {
    return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z));
}

bool BotRoute::Crosses(Vec3 a, Vec3 b, const NavBlock& box) {
    constexpr float kFeetSlack = 0.5f;  // metres: path corners lie on the floor, at or under the box
    return box.Crosses(a, b, kFeetSlack);
}

}  // namespace hh
