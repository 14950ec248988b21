// Navigation timings on a furnished two-floor house of about 200 boxes: bake, path queries, setting
// destinations (repeated, drifting and jumping) and crowd steps. Prints one JSON line.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"

namespace {

using hh::Vec3;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}
double Us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Counts the calling thread only: time spent waiting for a processor is left out, and so would be
// any work a callee handed to other threads.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Sorts its own copy, so the caller's samples keep their order. With an even count it picks the
// upper of the two middle samples: 40 bakes give index 20 of 0 to 39. The list must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Deterministic, so every run measures the same queries.
struct Lcg {
    uint32_t state = 12345;
    float Next() {
        // Unsigned arithmetic wraps modulo 2^32, and the sequence depends on that; a signed state
        // would overflow instead.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, so the result stays in [0, 1). Converting all 32
        // bits could round up to 1.0.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// Gathers the house as boxes. Walls and furniture all go through Box, which keeps the reported
// count in step with the geometry. Each piece of furniture is placed by a corner in x and z plus
// the height of the floor it stands on.
class HouseBuilder {
public:
    int boxes = 0;
    hh::NavGeometry geometry;

    void Box(Vec3 a, Vec3 b) {
        geometry.AddBox(a, b);
        ++boxes;
    }

    // A wall along x or z from `from` to `to` on the floor at `y`, with openings [start, end] along it;
    // openings leave a lintel above 2.1 m.
    void Wall(bool alongX, float fixed, float from, float to, float y, float height,
              std::vector<std::pair<float, float>> openings) {
        // Adds one stretch of the wall from a to b, 0.2 m thick, growing from `fixed` towards
        // positive x or z.
        auto piece = [&](float a, float b, float y0, float y1) {
            // An opening at the very start of the wall, or right after another, leaves nothing to
            // build before it; this drops such empty stretches.
            if (b - a < 0.01f) return;
            if (alongX) {
                Box({a, y0, fixed}, {b, y1, fixed + 0.2f});
            } else {
                Box({fixed, y0, a}, {fixed + 0.2f, y1, b});
            }
        };
        // The cursor is where the last opening ended, so openings must be in ascending order and
        // must not overlap. A wall from 0 to 20 with openings 1 to 2.2, 10 to 11.2 and 15 to 16.2
        // becomes four full-height pieces and three lintels, seven boxes. With no openings it is a
        // single box.
        float cursor = from;
        for (auto [a, b] : openings) {
            piece(cursor, a, y, y + height);
            piece(a, b, y + 2.1f, y + height);
            cursor = b;
        }
        piece(cursor, to, y, y + height);
    }

    // A thin top with its underside at 0.72 m on four separate legs, five boxes, so the bake also
    // meets low gaps and narrow obstacles.
    void Table(float x, float z, float y) {
        Box({x, y + 0.72f, z}, {x + 1.4f, y + 0.76f, z + 0.8f});
        for (float dx : {0.05f, 1.3f}) {
            for (float dz : {0.05f, 0.7f})
                Box({x + dx, y, z + dz}, {x + dx + 0.05f, y + 0.72f, z + dz + 0.05f});
        }
    }

    void Chair(float x, float z, float y) {
        Box({x, y + 0.42f, z}, {x + 0.45f, y + 0.46f, z + 0.45f});
        Box({x, y + 0.46f, z + 0.4f}, {x + 0.45f, y + 0.95f, z + 0.45f});
        for (float dx : {0.0f, 0.4f}) {
            for (float dz : {0.0f, 0.4f})
                Box({x + dx, y, z + dz}, {x + dx + 0.05f, y + 0.42f, z + dz + 0.05f});
        }
    }

    // The headboard lies on the far side of x, so the bed reaches 0.1 m beyond the corner it is
    // given.
    void Bed(float x, float z, float y) {
        Box({x, y, z}, {x + 2.0f, y + 0.35f, z + 1.4f});
        Box({x + 0.05f, y + 0.35f, z + 0.05f}, {x + 1.95f, y + 0.55f, z + 1.35f});
        Box({x - 0.1f, y, z}, {x, y + 1.0f, z + 1.4f});
    }

    void Wardrobe(float x, float z, float y) { Box({x, y, z}, {x + 1.2f, y + 2.0f, z + 0.6f}); }
};

// The slabs, roof and steps make 22 boxes and each floor adds 91 for its walls and furniture, 204
// in all. Changing any of them changes the workload, so timings from before and after no longer
// compare.
hh::NavGeometry BuildHouse(int& boxCount) {
    HouseBuilder h;
    // Walking heights: the tops of the two floor slabs. Walls 3 m high from there end at 3.0 and
    // 6.2, the undersides of the upper slab and the roof.
    const float kFloorY[2] = {0.0f, 3.2f};
    h.Box({0.0f, -0.2f, 0.0f}, {20.0f, 0.0f, 16.0f});
    // Upper slab around the stairwell (x 3.5 .. 8.48, z 0.8 .. 2.7) and the roof.
    h.Box({0.0f, 3.0f, 0.0f}, {3.5f, 3.2f, 16.0f});
    h.Box({8.48f, 3.0f, 0.0f}, {20.0f, 3.2f, 16.0f});
    h.Box({3.5f, 3.0f, 0.0f}, {8.48f, 3.2f, 0.8f});
    h.Box({3.5f, 3.0f, 2.7f}, {8.48f, 3.2f, 16.0f});
    h.Box({0.0f, 6.2f, 0.0f}, {20.0f, 6.4f, 16.0f});
    // Sixteen solid steps, each 0.2 m higher than the last. The final one is 16 * 0.2 = 3.2 m high
    // and ends at x = 4.0 + 16 * 0.28 = 8.48, flush with the upper slab that starts there. Step
    // count, rise and stairwell edge must change together or the floors come apart.
    for (int i = 0; i < 16; ++i) {
        const float x = 4.0f + 0.28f * static_cast<float>(i);
        h.Box({x, 0.0f, 1.0f}, {x + 0.28f, 0.2f * static_cast<float>(i + 1), 2.5f});
    }
    for (int f = 0; f < 2; ++f) {
        const float y = kFloorY[f];
        const float height = f == 0 ? 3.0f : 3.0f;
        // Outer walls with window gaps (the openings keep a sill by starting the piece above it).
        h.Wall(true, -0.2f, -0.2f, 20.2f, y, height, {{3.0f, 4.0f}, {9.0f, 10.0f}, {15.0f, 16.0f}});
        h.Wall(true, 16.0f, -0.2f, 20.2f, y, height, {{3.0f, 4.0f}, {9.0f, 10.0f}, {15.0f, 16.0f}});
        h.Wall(false, -0.2f, 0.0f, 16.0f, y, height, {{5.0f, 6.0f}, {10.0f, 11.0f}});
        h.Wall(false, 20.0f, 0.0f, 16.0f, y, height, {{5.0f, 6.0f}, {10.0f, 11.0f}});
        // Interior walls: a corridor along z = 6 .. 8 with doors into four rooms a side.
        h.Wall(true, 5.8f, 0.0f, 20.0f, y, height, {{1.0f, 2.2f}, {10.0f, 11.2f}, {15.0f, 16.2f}});
        h.Wall(true, 8.0f, 0.0f, 20.0f, y, height,
               {{2.0f, 3.2f}, {8.0f, 9.2f}, {13.0f, 14.2f}, {17.0f, 18.2f}});
        h.Wall(false, 12.0f, 0.0f, 5.8f, y, height, {});
        // Starts at 8.2 because the corridor wall at z = 8.0 is 0.2 m thick; this wall meets its
        // far face.
        h.Wall(false, 12.0f, 8.2f, 16.0f, y, height, {});
        h.Wall(false, 6.0f, 8.2f, 16.0f, y, height, {});
        // Furniture.
        h.Table(14.0f, 2.0f, y);
        h.Chair(14.2f, 1.2f, y);
        h.Chair(15.0f, 1.2f, y);
        h.Chair(14.2f, 3.0f, y);
        h.Bed(1.0f, 12.0f, y);
        h.Bed(14.0f, 12.0f, y);
        h.Wardrobe(1.0f, 9.0f, y);
        h.Wardrobe(18.0f, 9.0f, y);
        h.Table(8.0f, 11.0f, y);
        h.Chair(8.2f, 10.2f, y);
        h.Chair(9.0f, 12.0f, y);
    }
    boxCount = h.boxes;
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // geometry would be copied.
    return std::move(h.geometry);
}

}  // namespace

int main() {
    int boxes = 0;
    const hh::NavGeometry house = BuildHouse(boxes);

    // Bake with the default settings (0.2 m cells, 0.1 m cell height, Monotone), then the other
    // partitions and finer cells for comparison. Thread CPU time is reported beside wall time: the
    // machine is shared, and wall time swings by half between quiet and busy moments.
    std::optional<hh::NavMesh> mesh;
    std::string error;
    struct BakeTiming {
        double wallMedian, wallMin, cpuMedian;
    };
    // Bakes the same house `runs` times and gives up at the first failure, leaving the reason in
    // error. With keep set, mesh ends up holding the last bake. Storing or freeing a result
    // happens after both clocks are read, so it is not part of the timing.
    auto timeBakes = [&](const hh::NavBakeSettings& settings, int runs,
                         bool keep) -> std::optional<BakeTiming> {
        std::vector<double> wall, cpu;
        for (int i = 0; i < runs; ++i) {
            const auto t0 = Clock::now();
            const double c0 = CpuMs();
            auto baked = hh::NavMesh::Bake(house.Vertices(), house.Indices(), settings, &error);
            cpu.push_back(CpuMs() - c0);
            wall.push_back(Ms(Clock::now() - t0));
            if (!baked) return std::nullopt;
            if (keep) mesh = std::move(baked);
        }
        return BakeTiming{Median(wall), *std::min_element(wall.begin(), wall.end()), Median(cpu)};
    };
    hh::NavBakeSettings watershed, layers, fine;
    watershed.partition = hh::NavPartition::Watershed;
    layers.partition = hh::NavPartition::Layers;
    fine.cellSize = 0.1f;
    // Only this bake is kept, so every query and crowd measurement below runs on the default mesh;
    // the other settings contribute bake times alone.
    const auto bake = timeBakes({}, 40, true);
    const auto bakeWatershed = timeBakes(watershed, 20, false);
    const auto bakeLayers = timeBakes(layers, 20, false);
    const auto bakeFine = timeBakes(fine, 10, false);
    // Past this check mesh is known to hold a value, which the dereferences below depend on.
    if (!bake || !bakeWatershed || !bakeLayers || !bakeFine) {
        std::printf("{\"bench\":\"nav\",\"error\":\"%s\"}\n", error.c_str());
        return 1;
    }

    // Random point pairs over both floors.
    Lcg rng;
    // Picks either floor with even odds and stays 0.5 m inside the outer walls. Points may land in
    // furniture or inner walls, and nothing filters them out. All callers draw from the one
    // generator, so an added or reordered draw shifts every later point.
    auto randomPoint = [&] {
        const float y = rng.Next() < 0.5f ? 0.0f : 3.2f;
        return Vec3(0.5f + 19.0f * rng.Next(), y, 0.5f + 15.0f * rng.Next());
    };
    std::vector<double> pathUs;
    int complete = 0;
    // Goes from the lower corridor to the upper one, so it shows whether the stairs connect the
    // floors in the baked mesh. The answer is reported, not enforced.
    const bool upstairsReachable = mesh->IsReachable({2.0f, 0.0f, 7.0f}, {16.0f, 3.2f, 7.0f});
    for (int i = 0; i < 2000; ++i) {
        const Vec3 a = randomPoint(), b = randomPoint();
        const auto t0 = Clock::now();
        const hh::NavPath path = mesh->FindPath(a, b);
        pathUs.push_back(Us(Clock::now() - t0));
        complete += path.complete ? 1 : 0;
    }

    // SetDestination: the same point every frame, a point drifting 5 cm a frame, a point jumping
    // across the house every frame (a full plan each time).
    hh::NavCrowd crowd(*mesh);
    const int agent = crowd.AddAgent({2.0f, 0.0f, 7.0f}, {});
    // Only SetDestination is timed. The update after it moves the agent on by a sixtieth of a
    // second, so the next call meets a crowd in motion, as it would in a game loop.
    auto timeCalls = [&](auto target) {
        std::vector<double> us;
        for (int i = 0; i < 600; ++i) {
            const Vec3 t = target(i);
            const auto t0 = Clock::now();
            crowd.SetDestination(agent, t);
            us.push_back(Us(Clock::now() - t0));
            crowd.Update(1.0f / 60.0f);
        }
        return Median(us);
    };
    const double sameUs = timeCalls([](int) { return Vec3(16.0f, 3.2f, 7.0f); });
    // Puts the agent back at its starting point so that each series begins from the same place.
    crowd.Warp(agent, {2.0f, 0.0f, 7.0f});
    const double driftUs =
        timeCalls([](int i) { return Vec3(16.0f, 3.2f, 4.0f + 0.05f * static_cast<float>(i % 160)); });
    crowd.Warp(agent, {2.0f, 0.0f, 7.0f});
    const double jumpUs =
        timeCalls([](int i) { return i % 2 ? Vec3(18.0f, 3.2f, 14.0f) : Vec3(18.0f, 0.0f, 2.0f); });

    // Crowd steps with 2 and 16 agents walking between random points.
    auto timeSteps = [&](int agents) {
        hh::NavCrowd c(*mesh, 32);
        std::vector<int> ids;
        for (int i = 0; i < agents; ++i) ids.push_back(c.AddAgent(randomPoint(), {}));
        std::vector<double> us;
        for (int step = 0; step < 600; ++step) {
            // New targets come every 120 steps, two simulated seconds, to keep agents walking.
            // Setting them stays outside the timed part.
            if (step % 120 == 0) {
                for (int id : ids) c.SetDestination(id, randomPoint());
            }
            const auto t0 = Clock::now();
            c.Update(1.0f / 60.0f);
            us.push_back(Us(Clock::now() - t0));
        }
        return Median(us);
    };
    const double step2Us = timeSteps(2);
    const double step16Us = timeSteps(16);

    std::printf(
        "{\"bench\":\"nav\",\"boxes\":%d,\"triangles\":%zu,\"polygons\":%d,"
        "\"bake_ms_median\":%.2f,\"bake_ms_min\":%.2f,\"bake_cpu_ms_median\":%.2f,"
        "\"bake_watershed_ms_median\":%.2f,\"bake_layers_ms_median\":%.2f,\"bake_cell_0.1_ms_median\":%.2f,"
        "\"upstairs_reachable\":%s,\"find_path_us_median\":%.1f,\"find_path_complete\":%d,"
        "\"set_destination_same_us\":%.2f,\"set_destination_drift_us\":%.2f,\"set_destination_jump_us\":%.2f,"
        "\"update_2_agents_us\":%.1f,\"update_16_agents_us\":%.1f}\n",
        boxes, house.TriangleCount(), mesh->PolygonCount(), bake->wallMedian, bake->wallMin, bake->cpuMedian,
        bakeWatershed->wallMedian, bakeLayers->wallMedian, bakeFine->wallMedian,
        upstairsReachable ? "true" : "false", Median(pathUs), complete, sameUs, driftUs, jumpUs, step2Us,
        step16Us);
    return 0;
}
