/*
 * Bakes triangle soup into a single-tile Detour navigation mesh and answers path queries on it,
 * optionally routing around axis-aligned boxes. The bake checks its input, voxelises the triangles
 * with Recast, turns the walkable cells into convex polygons and hands the packed tile to an Impl
 * that owns the Detour mesh and query object. A path query snaps both ends to polygons, searches
 * for a corridor of polygons between them and pulls that corridor straight into corners. Boxes are
 * applied by flagging the polygons they overlap for one search and restoring the flags afterwards.
 * That flagging and the shared scratch buffers change state behind const methods, so path queries
 * on one mesh must not run at the same time.
 */
#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <glm/gtc/type_ptr.hpp>

namespace hh {

namespace {

// Detour's default filter lets through polygons with any of these flags; a polygon without flags
// would be invisible to every query.
constexpr unsigned short kWalkableFlag = 0x01;
// Set on blocked polygons for the length of one avoiding query, and cleared again after it.
constexpr unsigned short kBlockedFlag = 0x02;
constexpr int kMaxBlockedPolys = 256;          // per box; a doorway overlaps a handful
constexpr int kMaxVertsPerPoly = 6;            // Detour's own maximum
// When the pool runs out, Detour stops at the polygon nearest the goal found so far, which
// FindPath then treats as an incomplete path.
constexpr int kQueryNodes = 2048;              // A* node pool: several times a house's polygon count
constexpr int kMaxPathPolys = 1024;            // polygons per path; a longer path comes back incomplete
// 2048 x 2048 is about 4.2 million cells: with 0.1 m cells, a level of roughly 205 m by 205 m.
constexpr long kMaxGridCells = 2048L * 2048L;  // the heightfield keeps a pointer per cell
constexpr float kNoDetailSpacing = 1.0e5f;     // metres: no height samples inside any polygon

// Recast reports failures through its context's log; keep the errors for our own message.
class BakeContext : public rcContext {
public:
    // The base constructor's true switches on both logging and timers; only the log is wanted
    // here.
    BakeContext() : rcContext(true) { enableTimer(false); }
    std::string errors;

protected:
    // Recast also logs warnings and progress, which are dropped. Several errors in one bake are
    // joined with "; " so the first cause is still in the message.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR || msg == nullptr || len <= 0) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<std::size_t>(len));
    }
};

// Recast objects come from Recast's own allocator and must go back through the matching free
// function. These deleters let unique_ptr do that on each early return of the bake.
struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Returns false so that a bool function can report and leave in one statement; Bake ignores the
// result and returns nullopt itself. A null `error` just drops the message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = "navmesh bake: " + std::move(message);
    return false;
}

// %g keeps messages short: 0.3 prints as 0.3, where std::to_string would give 0.300000.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Stops at the first bad setting and names it. The cell sizes must be above zero because the bake
// divides by them.
bool CheckSettings(const NavBakeSettings& s, std::string* error) {
    struct Field {
        const char* name;
        float value;
        bool positive;  // else >= 0
    };
    const Field fields[] = {
        {"agentRadius", s.agentRadius, false},
        {"agentHeight", s.agentHeight, true},
        {"agentClimb", s.agentClimb, false},
        {"agentMaxSlope", s.agentMaxSlope, false},
        {"cellSize", s.cellSize, true},
        {"cellHeight", s.cellHeight, true},
        {"minRegionArea", s.minRegionArea, false},
        {"mergeRegionArea", s.mergeRegionArea, false},
        {"maxEdgeLength", s.maxEdgeLength, false},
        {"maxEdgeError", s.maxEdgeError, false},
        {"detailSampleDistance", s.detailSampleDistance, false},
        {"detailSampleMaxError", s.detailSampleMaxError, false},
    };
    for (const Field& f : fields) {
        // NaN compares false with everything, so the range tests alone would let it through;
        // isfinite catches it and infinity.
        if (!std::isfinite(f.value) || f.value < 0.0f || (f.positive && f.value == 0.0f)) {
            return Fail(error, std::string("setting ") + f.name + " = " + Num(f.value) + " must be " +
                                   (f.positive ? "> 0" : ">= 0"));
        }
    }
    // Recast compares the upward part of a triangle's normal with the cosine of this angle. At 90
    // degrees the cosine reaches zero and walls would border on counting as floor.
    if (s.agentMaxSlope >= 90.0f) return Fail(error, "setting agentMaxSlope must be below 90 degrees");
    return true;
}

// Converts metres to whole cells. The small bias keeps 0.3 / 0.1 from landing just under 3.
int CellsDown(float metres, float cell) {
    // Rounds down, for a limit the agent must not exceed: a climb of 0.5 m with 0.2 m cells is
    // 2.5, so 2 cells.
    return static_cast<int>(std::floor(metres / cell + 1e-3f));
}
// Rounds up, for room the agent must have: a radius of 0.4 m with 0.15 m cells is 2.67, so 3
// cells. Here the bias stops a quotient just over 3 from becoming 4.
int CellsUp(float metres, float cell) {
    return static_cast<int>(std::ceil(metres / cell - 1e-3f));
}

Vec3 ToVec3(const float* p) {
    return Vec3(p[0], p[1], p[2]);
}

// Separating-axis test of a convex polygon (x/z outline, metres) against a box's x/z rectangle:
// the box's two axes and each polygon edge's normal. Strict, so sharing an edge is no overlap.
bool OutlineOverlapsRect(const std::vector<Vec2>& outline, Vec2 lo, Vec2 hi) {
    // The Vec2s hold world x in x and world z in y.
    Vec2 pmin(std::numeric_limits<float>::max()), pmax(std::numeric_limits<float>::lowest());
    for (const Vec2& v : outline) {
        pmin = glm::min(pmin, v);
        pmax = glm::max(pmax, v);
    }
    constexpr float kTouch = 1e-3f;  // metres: shared edges differ by rounding only
    if (pmax.x <= lo.x + kTouch || pmin.x >= hi.x - kTouch) return false;
    if (pmax.y <= lo.y + kTouch || pmin.y >= hi.y - kTouch) return false;
    // The bounding boxes overlap, but a slanted edge may still separate the shapes. Take the
    // rectangle 0..1 by 0..1 and the triangle (0.8, 1.9), (1.9, 0.8), (1.9, 1.9): both ranges
    // overlap from 0.8 to 1, yet along the diagonal the rectangle ends at 2/√2 = 1.41 and the
    // triangle starts at 2.7/√2 = 1.91.
    const Vec2 rect[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vec2 a = outline[i];
        const Vec2 b = outline[(i + 1) % outline.size()];
        const Vec2 n(b.y - a.y, a.x - b.x);
        const float len = glm::length(n);
        // An edge of almost no length has no usable normal, and dividing by its length would give
        // a wild axis. Normalising the others keeps kTouch in metres.
        if (len < 1e-6f) continue;
        const Vec2 axis = n / len;
        float polyMin = std::numeric_limits<float>::max(), polyMax = std::numeric_limits<float>::lowest();
        for (const Vec2& v : outline) {
            polyMin = std::min(polyMin, glm::dot(v, axis));
            polyMax = std::max(polyMax, glm::dot(v, axis));
        }
        float rectMin = std::numeric_limits<float>::max(), rectMax = std::numeric_limits<float>::lowest();
        for (const Vec2& v : rect) {
            rectMin = std::min(rectMin, glm::dot(v, axis));
            rectMax = std::max(rectMax, glm::dot(v, axis));
        }
        // One axis with a gap is proof that the shapes are apart; only when all axes show an
        // overlap does the function return true.
        if (polyMax <= rectMin + kTouch || rectMax <= polyMin + kTouch) return false;
    }
    return true;
}

// Strict on the sides but inclusive in height: a point on a side face is outside, while one
// standing exactly on the box's bottom or top level is inside.
bool Inside(Vec3 p, const NavBlock& b) {
    return p.x > b.min.x && p.x < b.max.x && p.z > b.min.z && p.z < b.max.z && p.y >= b.min.y &&
           p.y <= b.max.y;
}


// A box needs a real footprint but may be flat. Swapped corners or NaN in any coordinate fail the
// comparisons, so such a box is ignored.
bool IsBlock(const NavBlock& b) {
    return b.max.x > b.min.x && b.max.y >= b.min.y && b.max.z > b.min.z;
}

}  // namespace

// Everything a baked mesh holds, kept on the heap so that moving a NavMesh leaves the Detour
// objects at the same address. It owns both raw pointers, and either may still be null when a bake
// gives up halfway.
struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    NavBakeSettings settings;
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};
    int polygonCount = 0;
    // Scratch space for the polygon corridor and the straightened corners, allocated once and
    // overwritten by each path search; copy results out before the next one.
    std::vector<dtPolyRef> pathPolys = std::vector<dtPolyRef>(kMaxPathPolys);
    // Three floats per corner. A corridor of n polygons has n - 1 shared edges plus the two end
    // points, so at most n + 1 corners.
    std::vector<float> straight = std::vector<float>((kMaxPathPolys + 1) * 3);

    Impl() {
        filter.setIncludeFlags(kWalkableFlag);
        filter.setExcludeFlags(0);
    }
    // The query refers to the mesh, so it goes first.
    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The polygons whose own outline and height range overlap one of the boxes.
    std::vector<dtPolyRef> Blocked(const std::vector<NavBlock>& avoid) const {
        std::vector<dtPolyRef> out;
        std::vector<dtPolyRef> candidates(kMaxBlockedPolys);
        std::vector<Vec2> outline;
        for (const NavBlock& block : avoid) {
            // FindPath has already dropped such boxes, but BlockedPolygonCount passes the caller's
            // list as it is.
            if (!IsBlock(block)) continue;
            const Vec3 center = 0.5f * (block.min + block.max);
            const Vec3 half = 0.5f * (block.max - block.min);
            int count = 0;
            // Detour's own search compares bounding boxes on its quantised grid: a first cut only.
            query->queryPolygons(glm::value_ptr(center), glm::value_ptr(half), &filter, candidates.data(),
                                 &count, kMaxBlockedPolys);
            for (int i = 0; i < count; ++i) {
                const dtMeshTile* tile = nullptr;
                const dtPoly* poly = nullptr;
                if (dtStatusFailed(mesh->getTileAndPolyByRef(candidates[i], &tile, &poly))) continue;
                // An off-mesh connection is a link between two points and has no outline to
                // overlap.
                if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
                outline.clear();
                float ylo = std::numeric_limits<float>::max(), yhi = std::numeric_limits<float>::lowest();
                for (int k = 0; k < poly->vertCount; ++k) {
                    const float* v = &tile->verts[poly->verts[k] * 3];
                    outline.emplace_back(v[0], v[2]);
                    ylo = std::min(ylo, v[1]);
                    yhi = std::max(yhi, v[1]);
                }
                // Inclusive, so a flat floor polygon at y = 0 is blocked by a box whose bottom is
                // at y = 0.
                if (yhi < block.min.y || ylo > block.max.y) continue;
                if (!OutlineOverlapsRect(outline, {block.min.x, block.min.z}, {block.max.x, block.max.z}))
                    continue;
                // Two boxes may cover the same polygon, and it must be listed once. Listed twice,
                // FindPath would save its flags a second time with the blocked flag already set,
                // and restoring in order would leave the polygon blocked for good.
                if (std::find(out.begin(), out.end(), candidates[i]) == out.end())
                    out.push_back(candidates[i]);
            }
        }
        return out;
    }

    // The polygons joined to `ref` by an edge, less the blocked ones.
    std::vector<dtPolyRef> UnblockedNeighbours(dtPolyRef ref, const std::vector<dtPolyRef>& blocked) const {
        std::vector<dtPolyRef> out;
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly))) return out;
        // A polygon's links form a chain of indices into the tile's link array, ended by
        // DT_NULL_LINK. The tests below also skip a neighbour already found through another edge,
        // which would only repeat a search.
        for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
            const dtPolyRef n = tile->links[i].ref;
            if (n != 0 && std::find(blocked.begin(), blocked.end(), n) == blocked.end() &&
                std::find(out.begin(), out.end(), n) == out.end())
                out.push_back(n);
        }
        return out;
    }

    // The straight-line corners along a corridor of polygons; empty if Detour refuses it.
    std::vector<Vec3> Straight(Vec3 start, Vec3 goal, const std::vector<dtPolyRef>& corridor) {
        std::vector<Vec3> out;
        // FindPath may add the start's and the goal's own polygon around a full corridor, giving
        // up to 1026 polygons, more than the corner buffer is sized for.
        if (corridor.empty() || corridor.size() > static_cast<std::size_t>(kMaxPathPolys)) return out;
        int corners = 0;
        if (dtStatusFailed(query->findStraightPath(glm::value_ptr(start), glm::value_ptr(goal),
                                                   corridor.data(), static_cast<int>(corridor.size()),
                                                   straight.data(), nullptr, nullptr, &corners,
                                                   kMaxPathPolys + 1)))
            return out;
        out.reserve(static_cast<std::size_t>(corners));
        for (int i = 0; i < corners; ++i) out.push_back(ToVec3(&straight[i * 3]));
        return out;
    }

    // Returns the nearest polygon the default filter accepts within `extents` of `p`, or 0;
    // `snapped` is written only on success.
    dtPolyRef Snap(Vec3 p, Vec3 extents, Vec3& snapped) const {
        dtPolyRef ref = 0;
        float nearest[3];
        const dtStatus status =
            query->findNearestPoly(glm::value_ptr(p), glm::value_ptr(extents), &filter, &ref, nearest);
        // Detour reports success even when the search box holds no polygon, and leaves the
        // reference at 0.
        if (dtStatusFailed(status) || ref == 0) return 0;
        snapped = ToVec3(nearest);
        return ref;
    }
};

// Each Recast stage consumes the one before: heightfield, compact heightfield, regions, contours,
// polygons, height detail, then the packed Detour tile. Intermediate results sit in unique_ptrs,
// so a failing stage can return at once. On failure `error`, if given, says which step or input
// was at fault.
std::optional<NavMesh> NavMesh::Bake(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices,
                                     const NavBakeSettings& settings, std::string* error) {
    if (!CheckSettings(settings, error)) return std::nullopt;
    if (vertices.empty() || indices.empty()) {
        Fail(error, "no walkable surface: the geometry is empty");
        return std::nullopt;
    }
    if (indices.size() % 3 != 0) {
        Fail(error, "index count " + std::to_string(indices.size()) + " is not a multiple of 3");
        return std::nullopt;
    }
    // Recast takes int counts and addresses vertex v at float 3 * v, so that product must fit an
    // int as well.
    if (vertices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 3) ||
        indices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        Fail(error, "too much geometry for one tile");
        return std::nullopt;
    }

    std::vector<float> verts;
    verts.reserve(vertices.size() * 3);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vec3& v = vertices[i];
        // A single NaN or infinity would spoil the bounds and with them the whole grid.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            Fail(error, "vertex " + std::to_string(i) + " is not a finite number");
            return std::nullopt;
        }
        verts.insert(verts.end(), {v.x, v.y, v.z});
    }
    std::vector<int> tris(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // Unlike NavGeometry::AddMesh, which skips a triangle with a bad index, the bake refuses
        // the whole input, because Recast would read past the vertex array.
        if (indices[i] >= vertices.size()) {
            Fail(error, "triangle " + std::to_string(i / 3) + " uses vertex " + std::to_string(indices[i]) +
                            " of " + std::to_string(vertices.size()));
            return std::nullopt;
        }
        tris[i] = static_cast<int>(indices[i]);
    }
    const int nv = static_cast<int>(vertices.size());
    const int nt = static_cast<int>(indices.size() / 3);

    rcConfig cfg;
    // Fields not set below stay 0, among them the tile and border sizes, as the level is baked as
    // one tile.
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.agentMaxSlope;
    // Recast needs at least 3 cells of headroom. With 0.2 m cells a height of 1.8 m gives 9, while
    // 0.4 m would give 2 and is raised to 3.
    cfg.walkableHeight = std::max(3, CellsUp(settings.agentHeight, cfg.ch));
    cfg.walkableClimb = CellsDown(settings.agentClimb, cfg.ch);
    cfg.walkableRadius = CellsUp(settings.agentRadius, cfg.cs);
    // In whole cells, cut down; 0 tells Recast not to split long edges.
    cfg.maxEdgeLen = static_cast<int>(settings.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = settings.maxEdgeError / cfg.cs;
    // An area in square metres divided by one cell's area gives a cell count: 0.5 m² with 0.1 m
    // cells is 0.5 / 0.01 = 50.
    cfg.minRegionArea = static_cast<int>(std::lround(settings.minRegionArea / (cfg.cs * cfg.cs)));
    cfg.mergeRegionArea = static_cast<int>(std::lround(settings.mergeRegionArea / (cfg.cs * cfg.cs)));
    cfg.maxVertsPerPoly = kMaxVertsPerPoly;
    // Recast's own "no detail" value, 0, crashes this version (its hull triangulation is handed no
    // points); a spacing far wider than any polygon gives the same corner-only heights safely.
    cfg.detailSampleDist =
        settings.detailSampleDistance < 0.9f * cfg.cs ? kNoDetailSpacing : settings.detailSampleDistance;
    cfg.detailSampleMaxError = settings.detailSampleMaxError;

    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    // Room above the highest floor, so its headroom is measured inside the heightfield.
    cfg.bmax[1] += settings.agentHeight;
    // Counted in floating point before rcCalcGridSize makes ints of it and before anything is
    // allocated, so an oversized level ends in a message. Height has a limit of its own because
    // Recast packs span heights into a few bits.
    const double gridX = std::ceil((cfg.bmax[0] - cfg.bmin[0]) / cfg.cs);
    const double gridZ = std::ceil((cfg.bmax[2] - cfg.bmin[2]) / cfg.cs);
    const double gridY = std::ceil((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch);
    if (gridX * gridZ > static_cast<double>(kMaxGridCells) || gridY > RC_SPAN_MAX_HEIGHT) {
        Fail(error, "the level (" + Num(cfg.bmax[0] - cfg.bmin[0]) + " x " + Num(cfg.bmax[1] - cfg.bmin[1]) +
                        " x " + Num(cfg.bmax[2] - cfg.bmin[2]) + " m) is too large for cells of " +
                        Num(cfg.cs) + " x " + Num(cfg.ch) + " m");
        return std::nullopt;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // rcCalcGridSize rounds to the nearest cell, so geometry thinner than half a cell would get a
    // grid of zero width.
    cfg.width = std::max(cfg.width, 1);
    cfg.height = std::max(cfg.height, 1);

    BakeContext ctx;
    // Captures the context by reference, so the message includes whatever Recast has logged by the
    // time of the call.
    auto recastFailed = [&](const char* step) {
        Fail(error, std::string(step) + " failed" + (ctx.errors.empty() ? "" : ": " + ctx.errors));
        return std::nullopt;
    };

    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        return recastFailed("creating the heightfield");
    }
    // Marking changes only the triangles that face up within the slope limit; the others keep
    // RC_NULL_AREA and are rasterised as solid obstacles.
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
    bool anyWalkable = false;
    for (unsigned char a : areas) anyWalkable = anyWalkable || a != RC_NULL_AREA;
    // Caught here because floors wound the wrong way are an easy mistake, and later stages would
    // only report an empty result.
    if (!anyWalkable) {
        Fail(error, "no walkable surface: no triangle faces up within " + Num(settings.agentMaxSlope) +
                        " degrees (floors must be counter-clockwise seen from above)");
        return std::nullopt;
    }
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid,
                              cfg.walkableClimb)) {
        return recastFailed("rasterising the triangles");
    }
    // The order matters. This filter makes low steps above walkable ground walkable, while the
    // next two only take walkability away; run later, it would undo part of their work.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    if (settings.filterLedges) rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return recastFailed("compacting the heightfield");
    }
    // The compact heightfield has its own copy of the data, so the large solid one is released
    // before the next stages allocate.
    solid.reset();
    // Pulls the walkable area back from walls and edges by the radius, so that paths can treat the
    // agent as a point. With radius 0 there is nothing to pull back.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        return recastFailed("eroding by the agent radius");
    }

    bool regionsBuilt = false;
    // Watershed needs the distance field first; the other two work without it. Layers takes no
    // merge area, so mergeRegionArea has no effect there. A value outside the enum leaves
    // regionsBuilt false and fails the bake.
    switch (settings.partition) {
        case NavPartition::Watershed:
            regionsBuilt = rcBuildDistanceField(&ctx, *chf) &&
                           rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavPartition::Monotone:
            regionsBuilt = rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavPartition::Layers:
            regionsBuilt = rcBuildLayerRegions(&ctx, *chf, 0, cfg.minRegionArea);
            break;
    }
    if (!regionsBuilt) return recastFailed("building regions");

    std::unique_ptr<rcContourSet, ContoursFree> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return recastFailed("tracing contours");
    }
    std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) {
        return recastFailed("building polygons");
    }
    // Floors can exist and still vanish: a strip 0.6 m wide loses 0.4 m from each side to an agent
    // of that radius.
    if (pmesh->npolys == 0) {
        Fail(error, "no walkable surface large enough for an agent " + Num(settings.agentRadius) +
                        " m in radius and " + Num(settings.agentHeight) + " m tall");
        return std::nullopt;
    }
    // Polygons store their vertices as 16-bit indices and 0xffff means "none". Detour would refuse
    // the tile too, but without saying why.
    if (pmesh->nverts >= 0xffff) {
        Fail(error, "too many polygon vertices for one tile; use a larger cell size");
        return std::nullopt;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        return recastFailed("building the height detail");
    }
    // The height detail was the last stage to read the compact heightfield.
    chf.reset();
    contours.reset();

    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = kWalkableFlag;

    // `params` only points into pmesh and dmesh, so both must stay alive until dtCreateNavMeshData
    // has copied them into its own block. The polygon flags have to be set before that too.
    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof params);
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // The agent's sizes go in as metres here, not in the cells that the Recast stages used.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    // The packed tile belongs to this function until the mesh's init succeeds with
    // DT_TILE_FREE_DATA; from then on the mesh frees it. The failure branches in between must
    // therefore call dtFree themselves, and later ones must not.
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Fail(error, "packing the Detour tile failed");
        return std::nullopt;
    }

    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    impl->mesh = dtAllocNavMesh();
    if (!impl->mesh) {
        dtFree(data);
        Fail(error, "out of memory");
        return std::nullopt;
    }
    if (dtStatusFailed(impl->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        Fail(error, "Detour refused the tile");
        return std::nullopt;
    }
    impl->query = dtAllocNavMeshQuery();
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh, kQueryNodes))) {
        Fail(error, "creating the path query failed");
        return std::nullopt;
    }

    // The const pointer is needed: Detour's getTile is public only in its const form.
    const dtNavMesh* nav = impl->mesh;
    const dtMeshTile* tile = nav->getTile(0);
    impl->polygonCount = tile->header->polyCount;
    // Measured from the polygon corners, because the tile header's box also contains the headroom
    // added above the highest floor. Starting from an inverted box lets the first vertex set both
    // ends.
    impl->boundsMin = Vec3(std::numeric_limits<float>::max());
    impl->boundsMax = Vec3(std::numeric_limits<float>::lowest());
    for (int i = 0; i < tile->header->vertCount; ++i) {
        impl->boundsMin = glm::min(impl->boundsMin, ToVec3(&tile->verts[i * 3]));
        impl->boundsMax = glm::max(impl->boundsMax, ToVec3(&tile->verts[i * 3]));
    }
    return NavMesh(std::move(impl));
}

// True if the segment passes through the box's footprint at a fitting height. Height is judged by
// the segment's ends alone, not by its height where it crosses. `slackBelow` also counts segments
// a little under the box: with the bottom at 0.2 and a slack of 0.5, a segment at y = 0 still
// qualifies, since 0 is not below -0.3.
bool NavBlock::Crosses(Vec3 a, Vec3 b, float slackBelow) const {
    if (std::max(a.y, b.y) < min.y - slackBelow || std::min(a.y, b.y) > max.y) return false;
    // t0..t1 is the part of the segment inside the slabs tested so far. For a box with x 2..3 and
    // z -1..1, the segment from (0, 0) to (4, 0) is inside x for t 0.5..0.75 and inside z
    // throughout, so it crosses.
    float t0 = 0.0f, t1 = 1.0f;  // slab test on x and z
    const float from[2] = {a.x, a.z}, delta[2] = {b.x - a.x, b.z - a.z};
    const float lo[2] = {min.x, min.z}, hi[2] = {max.x, max.z};
    for (int i = 0; i < 2; ++i) {
        // The segment runs along this slab and cannot enter it later: it is inside for its whole
        // length or not at all. Running along a face counts as outside.
        if (std::abs(delta[i]) < 1e-7f) {
            if (from[i] <= lo[i] || from[i] >= hi[i]) return false;
            continue;
        }
        float e0 = (lo[i] - from[i]) / delta[i], e1 = (hi[i] - from[i]) / delta[i];
        // Travelling in the negative direction meets the far side first.
        if (e0 > e1) std::swap(e0, e1);
        t0 = std::max(t0, e0);
        t1 = std::min(t1, e1);
        // A segment that only touches a corner or edge has an overlap of no length and does not
        // cross.
        if (t1 - t0 <= 1e-5f) return false;
    }
    return true;
}

NavMesh::NavMesh(std::unique_ptr<Impl> implIn) : impl(std::move(implIn)) {}
// Defaulted here, where Impl is a complete type, as unique_ptr needs to destroy it. A moved-from
// mesh has a null impl, which is why the methods below test for it.
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;
NavMesh::~NavMesh() = default;

// The mesh stays owned by this object; the pointer remains valid when the NavMesh is moved, but
// not after the object holding it is destroyed.
dtNavMesh* NavMesh::DetourMesh() {
    return impl ? impl->mesh : nullptr;
}

std::optional<Vec3> NavMesh::NearestPoint(Vec3 p, Vec3 searchExtents) const {
    if (!impl) return std::nullopt;
    Vec3 snapped;
    if (impl->Snap(p, glm::abs(searchExtents), snapped) == 0) return std::nullopt;
    return snapped;
}

NavPath NavMesh::FindPath(Vec3 from, Vec3 to, bool allowPartial) const {
    return FindPath(from, to, {}, allowPartial);
}

// Tries for a complete path first, and only then for a partial one if allowed. If either end has
// no mesh nearby, the result has no corners and is not complete.
NavPath NavMesh::FindPath(Vec3 from, Vec3 to, const std::vector<NavBlock>& avoid, bool allowPartial) const {
    NavPath result;
    if (!impl) return result;
    Vec3 start, goal;
    const dtPolyRef startRef = impl->Snap(from, kSearchExtents, start);
    const dtPolyRef goalRef = impl->Snap(to, kSearchExtents, goal);
    if (startRef == 0 || goalRef == 0) return result;

    std::vector<NavBlock> boxes;
    for (const NavBlock& b : avoid)
        if (IsBlock(b)) boxes.push_back(b);
    const std::vector<dtPolyRef> blocked = boxes.empty() ? std::vector<dtPolyRef>{} : impl->Blocked(boxes);
    auto isBlocked = [&](dtPolyRef ref) {
        return std::find(blocked.begin(), blocked.end(), ref) != blocked.end();
    };
    auto insideAny = [&](Vec3 p) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const NavBlock& b) { return Inside(p, b); });
    };
    // Avoiding blocked polygons is not enough, since a corridor may begin or end in one, so the
    // corners themselves are tested. `firstCrossing` receives the index of the corner where the
    // first crossing leg ends; the corners before it are clear.
    auto legsClear = [&](const std::vector<Vec3>& corners, std::size_t* firstCrossing) {
        // A leg that begins inside a box is the walker leaving it.
        for (std::size_t i = 1; i < corners.size(); ++i)
            for (const NavBlock& b : boxes)
                if (!Inside(corners[i - 1], b) && b.Crosses(corners[i - 1], corners[i])) {
                    if (firstCrossing) *firstCrossing = i;
                    return false;
                }
        return true;
    };

    // A blocked polygon under the start or goal may be a strip running from a room through the
    // blocked doorway into the next. Such an end is left through (or entered from) one of its
    // unblocked neighbours, each tried, and the corners must then keep out of the boxes too.
    // A walker standing inside a box keeps his own polygon: he may always walk out.
    const bool startExempt = isBlocked(startRef) && insideAny(start);
    std::vector<dtPolyRef> starts, goals;
    const bool startVia = isBlocked(startRef) && !startExempt;
    const bool goalVia = isBlocked(goalRef);
    if (startVia)
        starts = impl->UnblockedNeighbours(startRef, blocked);
    else
        starts.push_back(startRef);
    // A goal inside a box leaves `goals` empty, so no complete path can be found and only the
    // partial search below can give corners.
    if (!goalVia)
        goals.push_back(goalRef);
    else if (!insideAny(goal))
        goals = impl->UnblockedNeighbours(goalRef, blocked);

    // The blocks are flags on the shared mesh for the length of this query only; the crowd reads
    // the same mesh but never during a query of ours (one thread).
    std::vector<std::pair<dtPolyRef, unsigned short>> restore;
    // Saves each polygon's flags before adding the blocked one. Do not add a return between here
    // and the restoring loop near the end: the polygons would stay marked for later queries and
    // for the crowd.
    for (dtPolyRef ref : blocked) {
        if (startExempt && ref == startRef) continue;
        unsigned short flags = 0;
        if (dtStatusFailed(impl->mesh->getPolyFlags(ref, &flags))) continue;
        restore.emplace_back(ref, flags);
        impl->mesh->setPolyFlags(ref, static_cast<unsigned short>(flags | kBlockedFlag));
    }
    // A copy, so the shared filter used for snapping and for finding overlapped polygons goes on
    // accepting flagged polygons.
    dtQueryFilter filter = impl->filter;
    filter.setExcludeFlags(kBlockedFlag);

    float bestLength = std::numeric_limits<float>::infinity();
    std::vector<dtPolyRef> corridor;
    for (dtPolyRef s : starts) {
        for (dtPolyRef g : goals) {
            int count = 0;
            const dtStatus status =
                impl->query->findPath(s, g, glm::value_ptr(start), glm::value_ptr(goal), &filter,
                                      impl->pathPolys.data(), &count, kMaxPathPolys);
            // For an unreachable goal Detour still succeeds, with a corridor to the polygon
            // nearest to it, so the last polygon shows whether `g` was reached. A corridor cut off
            // by the full buffer is rejected the same way.
            if (dtStatusFailed(status) || count == 0 || impl->pathPolys[count - 1] != g) continue;
            corridor.clear();
            // The search ran between neighbours, but the walker stands on the start's own polygon
            // and wants the goal's; the corridor must include them for the corners to run from
            // `start` to `goal`.
            if (startVia) corridor.push_back(startRef);
            corridor.insert(corridor.end(), impl->pathPolys.begin(), impl->pathPolys.begin() + count);
            if (goalVia) corridor.push_back(goalRef);
            std::vector<Vec3> corners = impl->Straight(start, goal, corridor);
            if (corners.empty() || !legsClear(corners, nullptr)) continue;
            float length = 0.0f;
            for (std::size_t i = 1; i < corners.size(); ++i)
                length += glm::distance(corners[i - 1], corners[i]);
            // Pairs compete on the length of the straightened path, since the corridor's search
            // cost is only an estimate of it. On a tie the earlier pair stays.
            if (length < bestLength) {
                bestLength = length;
                result.corners = std::move(corners);
                result.complete = true;
            }
        }
    }
    if (!result.complete && allowPartial) {
        // As near the goal as the blocks let the walker come.
        int count = 0;
        // Searches from the start's own polygon, even a blocked one, because Detour applies the
        // filter to the polygons it enters and not to the one it starts on. The goal is then
        // replaced by the point of the last polygon closest to it.
        const dtStatus status =
            impl->query->findPath(startRef, goalRef, glm::value_ptr(start), glm::value_ptr(goal), &filter,
                                  impl->pathPolys.data(), &count, kMaxPathPolys);
        float nearest[3];
        if (dtStatusSucceed(status) && count > 0 &&
            dtStatusSucceed(impl->query->closestPointOnPoly(impl->pathPolys[count - 1], glm::value_ptr(goal),
                                                            nearest, nullptr))) {
            corridor.assign(impl->pathPolys.begin(), impl->pathPolys.begin() + count);
            result.corners = impl->Straight(start, ToVec3(nearest), corridor);
            // Cuts the path before the first leg that enters a box: if the leg from corner 2 to
            // corner 3 crosses, `crossing` is 3 and corners 0 to 2 remain. The path stays marked
            // incomplete.
            std::size_t crossing = 0;
            if (!legsClear(result.corners, &crossing)) result.corners.resize(crossing);
        }
    }
    // Puts back the saved values instead of clearing the bit, so the flags end exactly as they
    // were.
    for (const auto& [ref, flags] : restore) impl->mesh->setPolyFlags(ref, flags);
    return result;
}

// Only the complete search sets `complete`, so a partial path does not count as reaching the
// target.
bool NavMesh::IsReachable(Vec3 from, Vec3 to) const {
    return FindPath(from, to).complete;
}

float NavMesh::PathLength(Vec3 from, Vec3 to) const {
    return PathLength(from, to, {});
}

// Infinity for an unreachable target makes it lose any comparison for the shortest way. Partial
// paths are turned off because their corners would be thrown away.
float NavMesh::PathLength(Vec3 from, Vec3 to, const std::vector<NavBlock>& avoid) const {
    const NavPath path = FindPath(from, to, avoid, false);
    if (!path.complete) return std::numeric_limits<float>::infinity();
    return Length(path);
}

// Legs are measured in 3D, so climbing counts: (0, 0, 0), (3, 0, 4), (3, 2, 4) gives 5 + 2 = 7. A
// path with no corner or a single one has length 0.
float NavMesh::Length(const NavPath& path) {
    float length = 0.0f;
    for (std::size_t i = 1; i < path.corners.size(); ++i)
        length += glm::distance(path.corners[i - 1], path.corners[i]);
    return length;
}

// Counts without flagging anything. FindPath may block one polygon fewer, as it spares the one
// under a walker standing inside a box.
int NavMesh::BlockedPolygonCount(const std::vector<NavBlock>& avoid) const {
    return impl ? static_cast<int>(impl->Blocked(avoid).size()) : 0;
}

// Writes three points in a row per triangle, with no sharing. `out` is emptied first, even when
// there is no mesh to draw.
void NavMesh::DebugTriangles(std::vector<Vec3>& out) const {
    out.clear();
    if (!impl) return;
    const dtNavMesh* nav = impl->mesh;
    for (int t = 0; t < nav->getMaxTiles(); ++t) {
        const dtMeshTile* tile = nav->getTile(t);
        // A slot in Detour's tile array may be unused, which shows as a missing header.
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& detail = tile->detailMeshes[i];
            for (int j = 0; j < detail.triCount; ++j) {
                // Each detail triangle takes four bytes: three corner indices and one byte of edge
                // flags, which is not needed here.
                const unsigned char* tri = &tile->detailTris[(detail.triBase + j) * 4];
                // In a polygon with 5 corners, index 3 is its own fourth corner and index 6 is the
                // second extra sample, at vertBase + 1.
                for (int k = 0; k < 3; ++k) {
                    // Indices below the polygon's corner count name its corners; the rest name
                    // the extra height samples.
                    const float* v =
                        tri[k] < poly.vertCount
                            ? &tile->verts[poly.verts[tri[k]] * 3]
                            : &tile->detailVerts[(detail.vertBase + tri[k] - poly.vertCount) * 3];
                    out.push_back(ToVec3(v));
                }
            }
        }
    }
}

int NavMesh::PolygonCount() const {
    return impl ? impl->polygonCount : 0;
}
Vec3 NavMesh::BoundsMin() const {
    return impl ? impl->boundsMin : Vec3(0.0f);
}
Vec3 NavMesh::BoundsMax() const {
    return impl ? impl->boundsMax : Vec3(0.0f);
}

const NavBakeSettings& NavMesh::Settings() const {
    // The method returns a reference, so a moved-from mesh needs default settings that outlive the
    // call.
    static const NavBakeSettings kDefaults;
    return impl ? impl->settings : kDefaults;
}

}  // namespace hh
