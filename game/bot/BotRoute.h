#pragma once
// A walk along a navigation mesh path: the corners from where the player
// stands to a goal, the point to head for now, and the turn and push that
// take him there. Planned around boxes the player cannot pass (doorways
// with locked doors), since the mesh itself runs through every doorway.
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"

namespace hh {

class BotRoute {
public:
    /// Within this of a corner, horizontally, the walk heads for the next one, metres.
    static constexpr float kCornerReach = 0.35f;

    /// Plans from `from` to `to`; false (and no route) when no complete path avoids the boxes.
    bool Plan(const NavMesh& mesh, Vec3 from, Vec3 to, const std::vector<NavBlock>& avoid);
    void Clear();
    /// Moves every corner but the last (the goal) through `move`.
    template <class Fn>
    void MoveCorners(Fn move) {
        for (std::size_t i = 0; i + 1 < corners_.size(); ++i) corners_[i] = move(corners_[i]);
    }

    bool HasRoute() const { return !corners_.empty(); }
    const std::vector<Vec3>& Corners() const { return corners_; }
    /// The planned goal, snapped onto the mesh.
    Vec3 Goal() const { return corners_.empty() ? Vec3(0.0f) : corners_.back(); }

    /// Drops the corners already reached and returns the one to head for; none when the route is
    /// walked to its end (or there is none).
    std::optional<Vec3> Next(Vec3 feet);
    /// Metres of route left from `feet` (along the remaining corners).
    float Remaining(Vec3 feet) const;
    /// The route's legs from `feet` onward, cut off after `metres` of them: where the player will
    /// walk next.
    std::vector<std::pair<Vec3, Vec3>> LegsAhead(Vec3 feet, float metres) const;

    // ---- steering arithmetic (degrees; yaw 0 faces +z, positive turns towards +x) ----

    /// The yaw of a direction, ignoring its height.
    static float YawOf(Vec3 direction);
    /// b − a wrapped into −180..180.
    static float AngleBetween(float a, float b);
    /// The pitch (down positive) that looks from `eye` at `target`.
    static float PitchTo(Vec3 eye, Vec3 target);
    /// How hard to push forward for a heading error: full ahead within 20 degrees, nothing past 70.
    static float PushFor(float yawError);
    /// Horizontal distance, metres.
    static float Flat(Vec3 a, Vec3 b);
    /// Whether the segment a..b passes through the box's inside seen from above, with the
    /// segment's height range meeting the box's (feet on a floor under a doorway's box count).
    static bool Crosses(Vec3 a, Vec3 b, const NavBlock& box);

private:
    std::vector<Vec3> corners_;
};

}  // namespace hh
