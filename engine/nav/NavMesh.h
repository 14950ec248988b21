#pragma once
// A navigation mesh baked from a level's static geometry (Recast) and the path queries on it
// (Detour). One tile covers the whole level: sized for a house, not an open world.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

class dtNavMesh;  // kept opaque: only engine/nav's sources see Detour

namespace hh {

/// How walkable voxels are cut into regions before polygons are made from them. On a furnished
/// two-floor house the three give paths of the same length on average (within 0.1 % over 4000 random
/// pairs; Detour's polygon search is a few percent off the shortest path either way), so the default
/// is the fastest.
enum class NavPartition {
    Monotone,   // fastest: 15-20 % less bake time than Watershed on a 200-box house; long thin polygons
    Watershed,  // the most even polygons; builds a distance field first
    Layers,     // slowest on our houses, about twice Monotone
};

/// Bake parameters. Lengths in metres, angles in degrees, areas in square metres.
struct NavBakeSettings {
    float agentRadius = 0.4f;  // walkable ground keeps this far from walls and drops [Limit: >= 0]
    float agentHeight = 1.8f;  // least headroom over walkable ground [Limit: > 0]
    float agentClimb = 0.3f;  // highest step walked up or down; a stair's rise must be below it [Limit: >= 0]
    float agentMaxSlope = 45.0f;        // steepest walkable ground, from horizontal [Limit: 0 .. < 90]
    float cellSize = 0.2f;              // horizontal voxel size: smaller is more exact; bake time grows
                                        // about as 1 / cellSize² [Limit: > 0; at most 2048 × 2048 cells]
    float cellHeight = 0.1f;            // vertical voxel size; keep it at most agentClimb / 2 [Limit: > 0]
    float minRegionArea = 2.0f;         // walkable islands smaller than this (table and bed tops) are dropped
    float mergeRegionArea = 16.0f;      // regions smaller than this merge into a neighbour where they can
    float maxEdgeLength = 12.0f;        // longer outline edges are split; 0 = no limit
    float maxEdgeError = 0.26f;         // how far a simplified outline may stray from the voxels (~1.3 cells)
    float detailSampleDistance = 1.2f;  // spacing of the height samples on sloped or stepped polygons;
                                        // 0 = heights from polygon corners only
    float detailSampleMaxError = 0.1f;  // the height detail stays within this of the voxel surface
    NavPartition partition = NavPartition::Monotone;
    // Also drop voxels whose neighbours differ in height by more than agentClimb. Off by default: it
    // cuts stairs whose run is under two cells (0.28 m treads at 0.2 m cells), and the radius erosion
    // already keeps agents off drops; steep ground is refused by agentMaxSlope.
    bool filterLedges = false;
};

/// A path's corners, from the start snapped onto the mesh to the goal snapped onto it.
struct NavPath {
    std::vector<Vec3> corners;  // empty when there is no path
    bool complete = false;      // false: the goal is unreachable and the corners end at the reachable
                                // point nearest to it (only returned when asked for)
};

/// An axis-aligned box of world space (metres) that a path query must not cross: a locked door's
/// doorway, say. The baked mesh runs through doorways whatever their doors, so a walker that cannot
/// open a door asks for paths around it.
struct NavBlock {
    Vec3 min{0.0f};
    Vec3 max{0.0f};  // each component >= min's; an inverted or empty box blocks nothing

    static NavBlock Around(Vec3 center, Vec3 halfExtents) {
        return NavBlock{center - halfExtents, center + halfExtents};
    }
    /// Whether the segment a..b passes through the box's inside seen from above (x and z), at a
    /// height within the box or up to `slackBelow` metres under it (path corners lie on the
    /// floor, which may be just under a box standing on it). Enough for the gently sloped legs
    /// of a path; a segment only touching a face does not cross.
    bool Crosses(Vec3 a, Vec3 b, float slackBelow = 0.0f) const;
};

/// Move-only. Queries are not thread-safe (Detour's query keeps a node pool) but cheap: a path
/// across a house takes about 10 microseconds.
class NavMesh {
public:
    /// How far from the mesh a query point may be and still be snapped onto it: 2 m sideways and 4 m
    /// up or down, enough for an object's origin standing on furniture or held in the air.
    static constexpr Vec3 kSearchExtents{2.0f, 4.0f, 2.0f};

    /// Bakes triangles (world space, counter-clockwise seen from the front, so a floor's upward side
    /// is walkable). Returns nullopt, with the reason in `error` if given, when the input or settings
    /// are invalid or nothing is walkable for the agent.
    static std::optional<NavMesh> Bake(const std::vector<Vec3>& vertices,
                                       const std::vector<uint32_t>& indices, const NavBakeSettings& settings,
                                       std::string* error);

    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;
    ~NavMesh();

    /// The point on the mesh nearest to `p` within the box `p ± searchExtents` (half sizes, metres);
    /// nullopt if no polygon is inside the box.
    std::optional<Vec3> NearestPoint(Vec3 p, Vec3 searchExtents = kSearchExtents) const;

    /// Straight-line corners from `from` to `to`, both snapped within kSearchExtents. An unreachable
    /// goal gives an empty path unless `allowPartial`, which ends it at the nearest reachable point.
    NavPath FindPath(Vec3 from, Vec3 to, bool allowPartial = false) const;

    /// The same, never entering a polygon that overlaps one of the `avoid` boxes (its outline seen
    /// from above and its height range both overlap the box; touching is not overlapping), and no
    /// leg of the path crossing a box. Where the start's or goal's own polygon overlaps a box (a
    /// strip from one room through the doorway into the next), the path leaves or enters it by a
    /// neighbour that does not. A walker standing inside a box may always walk out of it; a goal
    /// inside a box is unreachable. The mesh is left as it was (the blocks live only for this
    /// query). Costs one search per pair of such neighbours: a few times the plain query at most.
    NavPath FindPath(Vec3 from, Vec3 to, const std::vector<NavBlock>& avoid, bool allowPartial) const;

    /// The polygons (counted) that `FindPath` with these boxes would keep out of; for tools that
    /// check a block really closes its doorway.
    int BlockedPolygonCount(const std::vector<NavBlock>& avoid) const;

    /// True if a complete path joins the two points.
    bool IsReachable(Vec3 from, Vec3 to) const;

    /// Length in metres of the complete path between the points; +infinity when there is none, so
    /// the nearest of several goals is a plain minimum.
    float PathLength(Vec3 from, Vec3 to) const;
    float PathLength(Vec3 from, Vec3 to, const std::vector<NavBlock>& avoid) const;

    /// Sum of the distances between successive corners, metres.
    static float Length(const NavPath& path);

    /// Replaces `out` with the mesh surface as a triangle list (three points per triangle), following
    /// the height detail, for a debug drawer.
    void DebugTriangles(std::vector<Vec3>& out) const;

    int PolygonCount() const;
    Vec3 BoundsMin() const;  // of the baked polygons, metres
    Vec3 BoundsMax() const;
    const NavBakeSettings& Settings() const;

private:
    friend class NavCrowd;
    struct Impl;

    explicit NavMesh(std::unique_ptr<Impl> impl);
    dtNavMesh* DetourMesh();

    std::unique_ptr<Impl> impl;
};

}  // namespace hh
