#pragma once
// Small levels made of boxes for the navigation tests. Metres, y up.
#include "engine/nav/NavGeometry.h"

namespace hh::navtest {

// A 20 × 16 m floor slab, top at y = 0.
inline NavGeometry Floor() {
    NavGeometry g;
    g.AddBox({0.0f, -0.2f, 0.0f}, {20.0f, 0.0f, 16.0f});
    return g;
}

// Outer walls, 0.2 m thick, around the 20 × 16 m footprint.
inline void AddOuterWalls(NavGeometry& g, float top) {
    g.AddBox({-0.2f, 0.0f, -0.2f}, {0.0f, top, 16.2f});
    g.AddBox({20.0f, 0.0f, -0.2f}, {20.2f, top, 16.2f});
    g.AddBox({0.0f, 0.0f, -0.2f}, {20.0f, top, 0.0f});
    g.AddBox({0.0f, 0.0f, 16.0f}, {20.0f, top, 16.2f});
}

// The staircase: 16 solid steps along +x, 0.2 m rise, 0.28 m run, 1.5 m wide, from x = 4 to 8.48
// at z 1.0 .. 2.5; the top step is flush with the upper floor (3.2).
constexpr float kStairX0 = 4.0f;
constexpr float kStairRun = 0.28f;
constexpr float kStairRise = 0.2f;
constexpr int kStairSteps = 16;
constexpr float kStairZ0 = 1.0f;
constexpr float kStairZ1 = 2.5f;
constexpr float kStairX1 = kStairX0 + kStairRun * kStairSteps;

// Two floors joined by the staircase. Ground floor top at 0, upper slab 3.0 .. 3.2 with a stairwell
// hole over the stairs, outer walls to 6.2, and a ground-floor wall at x = 12 with a door at
// z 7 .. 8.2 splitting it into two rooms.
inline NavGeometry TwoFloorHouse() {
    NavGeometry g = Floor();
    AddOuterWalls(g, 6.2f);
    for (int i = 0; i < kStairSteps; ++i) {
        const float x = kStairX0 + kStairRun * static_cast<float>(i);
        g.AddBox({x, 0.0f, kStairZ0}, {x + kStairRun, kStairRise * static_cast<float>(i + 1), kStairZ1});
    }
    // Upper slab in four pieces around the hole x 3.5 .. 8.48, z 0.8 .. 2.7.
    g.AddBox({0.0f, 3.0f, 0.0f}, {3.5f, 3.2f, 16.0f});
    g.AddBox({kStairX1, 3.0f, 0.0f}, {20.0f, 3.2f, 16.0f});
    g.AddBox({3.5f, 3.0f, 0.0f}, {kStairX1, 3.2f, 0.8f});
    g.AddBox({3.5f, 3.0f, 2.7f}, {kStairX1, 3.2f, 16.0f});
    // Ground-floor partition with a door.
    g.AddBox({12.0f, 0.0f, 0.0f}, {12.2f, 3.0f, 7.0f});
    g.AddBox({12.0f, 0.0f, 8.2f}, {12.2f, 3.0f, 16.0f});
    return g;
}

// A straight corridor 2 m wide and 18 m long along +x (x 1 .. 19, z 7 .. 9), walled in.
inline NavGeometry Corridor() {
    NavGeometry g = Floor();
    g.AddBox({0.0f, 0.0f, 6.8f}, {20.0f, 2.5f, 7.0f});
    g.AddBox({0.0f, 0.0f, 9.0f}, {20.0f, 2.5f, 9.2f});
    g.AddBox({0.8f, 0.0f, 7.0f}, {1.0f, 2.5f, 9.0f});
    g.AddBox({19.0f, 0.0f, 7.0f}, {19.2f, 2.5f, 9.0f});
    return g;
}

}  // namespace hh::navtest
