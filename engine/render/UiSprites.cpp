/*
 * Rasterises eight simple marks into 64×64 coverage images and hands them to a glyph atlas under
 * their names. Draw samples an inside test over the unit square, DrawAll runs it with one test per
 * mark, and AddBuiltinSprites pairs the results with kNames by index. The order of kNames and the
 * order of the pushes in DrawAll must therefore stay the same.
 */
#include "engine/render/UiSprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GlyphAtlas.h"

namespace hh {

namespace {

constexpr int kSize = 64;
constexpr int kSamples = 4;  // per axis, for smooth edges

// Projects p onto the line through a and b and clamps t to the segment. Past an end the distance
// is to the end point, which gives strokes round ends. a and b must differ, or the division is 0 /
// 0.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// Each cross product's sign tells which side of an edge p lies on. Mixed signs mean outside, so
// either winding works, and a point exactly on an edge counts as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    auto side = [](Vec2 p, Vec2 u, Vec2 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
    const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

/// Coverage of a shape given by `inside` over the unit square (y down).
template <class Inside>
std::vector<uint8_t> Draw(Inside inside) {
    std::vector<uint8_t> out(static_cast<size_t>(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of a 4×4 grid in the texel: the first one in a
                    // row is at 0.125 of a texel.
                    const Vec2 p{(x + (sx + 0.5f) / kSamples) / kSize, (y + (sy + 0.5f) / kSamples) / kSize};
                    hits += inside(p) ? 1 : 0;
                }
            // 8 hits of 16 give 8 * 255 / 16 = 127, and 16 give 255, so the result fits a byte.
            out[static_cast<size_t>(y) * kSize + x] =
                static_cast<uint8_t>(hits * 255 / (kSamples * kSamples));
        }
    return out;
}

constexpr std::array<std::string_view, 8> kNames = {"circle",    "ring",       "check",   "cross",
                                                    "arrowLeft", "arrowRight", "arrowUp", "arrowDown"};

// A mark added here needs its name at the same index in kNames, whose fixed size must grow too.
std::vector<std::vector<uint8_t>> DrawAll() {
    const Vec2 c{0.5f, 0.5f};
    std::vector<std::vector<uint8_t>> images;
    images.push_back(Draw([c](Vec2 p) { return glm::length(p - c) <= 0.5f; }));
    images.push_back(Draw([c](Vec2 p) {
        const float d = glm::length(p - c);
        return d <= 0.5f && d >= 0.38f;
    }));
    images.push_back(Draw([](Vec2 p) {
        // The distance limit is half the stroke's width: 0.15 of the square, or 9.6 texels.
        return SegmentDistance(p, {0.16f, 0.52f}, {0.40f, 0.76f}) <= 0.075f ||
               SegmentDistance(p, {0.40f, 0.76f}, {0.86f, 0.26f}) <= 0.075f;
    }));
    images.push_back(Draw([](Vec2 p) {
        return SegmentDistance(p, {0.2f, 0.2f}, {0.8f, 0.8f}) <= 0.075f ||
               SegmentDistance(p, {0.8f, 0.2f}, {0.2f, 0.8f}) <= 0.075f;
    }));
    images.push_back(Draw([](Vec2 p) { return InTriangle(p, {0.8f, 0.12f}, {0.8f, 0.88f}, {0.16f, 0.5f}); }));
    images.push_back(Draw([](Vec2 p) { return InTriangle(p, {0.2f, 0.12f}, {0.2f, 0.88f}, {0.84f, 0.5f}); }));
    images.push_back(Draw([](Vec2 p) { return InTriangle(p, {0.12f, 0.8f}, {0.88f, 0.8f}, {0.5f, 0.16f}); }));
    images.push_back(Draw([](Vec2 p) { return InTriangle(p, {0.12f, 0.2f}, {0.88f, 0.2f}, {0.5f, 0.84f}); }));
    return images;
}

}  // namespace

std::span<const std::string_view> BuiltinSpriteNames() {
    return kNames;
}

void AddBuiltinSprites(GlyphAtlas& atlas) {
    // Drawn once per program: every renderer (and test) gets the same images.
    static const std::vector<std::vector<uint8_t>> images = DrawAll();
    for (size_t i = 0; i < kNames.size(); ++i)
        atlas.AddSprite(std::string(kNames[i]), kSize, kSize, images[i]);
}

}  // namespace hh
