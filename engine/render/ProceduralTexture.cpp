#include "engine/render/ProceduralTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hh {

namespace {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float Hash01(uint32_t x, uint32_t y, uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) & 0xffffff) / 16777215.0f;
}

// Value noise on a lattice of `px` by `py` cells that wraps around, so the
// picture it shades tiles without seams. u, v in 0..1 over the picture.
float TileNoise(float u, float v, int px, int py, uint32_t seed) {
    float x = u * static_cast<float>(px), y = v * static_cast<float>(py);
    float fx = std::floor(x), fy = std::floor(y);
    float tx = x - fx, ty = y - fy;
    auto wrap = [](int i, int n) { return static_cast<uint32_t>(((i % n) + n) % n); };
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float a = Hash01(wrap(ix, px), wrap(iy, py), seed), b = Hash01(wrap(ix + 1, px), wrap(iy, py), seed);
    float c = Hash01(wrap(ix, px), wrap(iy + 1, py), seed),
          d = Hash01(wrap(ix + 1, px), wrap(iy + 1, py), seed);
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Octaves of TileNoise, each twice as fine; 0..1.
float Fbm(float u, float v, int px, int py, int octaves, uint32_t seed) {
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * TileNoise(u, v, px << o, py << o, seed + static_cast<uint32_t>(o) * 101u);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

float Fract(float x) {
    return x - std::floor(x);
}
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Planks running along u: four rows per picture, each board one picture long
// with its end joint staggered from row to row.
Color Wood(float u, float v, float px) {
    constexpr int kRows = 4;
    float rowF = v * kRows;
    int row = std::min(kRows - 1, static_cast<int>(rowF));
    float inRow = rowF - static_cast<float>(row);
    float joint = Hash01(static_cast<uint32_t>(row), 7u, 11u);
    float along = Fract(u - joint);
    // A board runs from its row's joint round the wrap to the same joint, so one board per row.
    auto board = static_cast<uint32_t>(row);
    float tone = 0.78f + 0.22f * Hash01(board, 3u, 5u);
    // Grain: fine noise stretched along the board, bent into rings.
    float grain = Fbm(u, v, 4, 32, 4, 17u + board);
    float rings =
        0.5f + 0.5f * std::sin((inRow * 9.0f + grain * 6.0f + Hash01(board, 1u, 2u) * 6.0f) * 3.14159f);
    float streak = Fbm(u, v, 2, 64, 3, 29u);
    float shade = tone * (0.80f + 0.12f * rings + 0.10f * streak);
    // Dark gaps between rows and at the joints, a couple of pixels wide.
    float gapV = std::min(inRow, 1.0f - inRow) / kRows;  // distances in pictures
    float gapU = std::min(along, 1.0f - along);
    float seam = std::min(Smooth(0.0f, 1.5f * px, gapV), Smooth(0.0f, 1.5f * px, gapU));
    shade *= 0.35f + 0.65f * seam;
    // Slightly warmer in the dark grain, as real wood is.
    return Color(shade * 1.02f, shade, shade * 0.96f, 1.0f);
}

// Vertical stripes, a thin line at each stripe's edge and a small repeated
// motif in the broad ones, on faintly mottled paper.
Color Wallpaper(float u, float v, float px) {
    constexpr int kStripes = 6;
    float s = u * kStripes;
    int idx = static_cast<int>(s);
    float in = s - static_cast<float>(idx);
    bool broad = (idx % 2) == 0;
    float base = broad ? 1.0f : 0.84f;
    float edge = std::min(in, 1.0f - in) / kStripes;  // in pictures
    float line = Smooth(0.5f * px, 2.0f * px, edge);
    base *= 0.78f + 0.22f * line;
    if (broad) {
        // A diamond every sixth of the picture down the stripe's middle.
        float cy = Fract(v * 6.0f + (idx % 4 == 0 ? 0.0f : 0.5f)) - 0.5f;
        float cx = (in - 0.5f) * 1.0f;
        float d = std::abs(cx) * 1.4f + std::abs(cy);
        base *= 0.86f + 0.14f * Smooth(0.16f, 0.16f + 4.0f * px * kStripes, d);
    }
    float paper = 0.93f + 0.07f * Fbm(u, v, 8, 8, 4, 41u);
    float stain = 0.9f + 0.1f * Fbm(u, v, 2, 2, 2, 43u);
    float shade = base * paper * stain;
    return Color(shade, shade, shade * 0.97f, 1.0f);
}

// Square tiles, four by four, each a little different, in grey grout.
Color Tiles(float u, float v, float px) {
    constexpr int kTiles = 4;
    float x = u * kTiles, y = v * kTiles;
    auto tx = static_cast<uint32_t>(x), ty = static_cast<uint32_t>(y);
    float fx = x - std::floor(x), fy = y - std::floor(y);
    float edge = std::min(std::min(fx, 1.0f - fx), std::min(fy, 1.0f - fy)) / kTiles;  // in pictures
    float grout = Smooth(1.0f * px, 2.5f * px, edge);
    float tone = 0.86f + 0.14f * Hash01(tx, ty, 61u);
    float glaze = 0.95f + 0.05f * Fbm(u, v, 8, 8, 3, 67u);
    float bevel = 1.0f + 0.06f * (1.0f - Smooth(2.5f * px, 6.0f * px, edge));
    float tile = tone * glaze * bevel;
    float g = 0.55f + 0.05f * Fbm(u, v, 16, 16, 2, 71u);
    float shade = g + (tile - g) * grout;
    return Color(shade, shade, shade, 1.0f);
}

Color Plaster(float u, float v, float) {
    float lumps = Fbm(u, v, 4, 4, 5, 83u);
    float fine = TileNoise(u, v, 128, 128, 89u);
    float shade = 0.84f + 0.12f * lumps + 0.04f * fine;
    return Color(shade, shade, shade * 0.98f, 1.0f);
}

Color Carpet(float u, float v, float) {
    float fibres = TileNoise(u, v, 256, 256, 97u) * 0.6f + TileNoise(u, v, 128, 128, 101u) * 0.4f;
    float mottle = Fbm(u, v, 4, 4, 3, 103u);
    float shade = 0.70f + 0.18f * fibres + 0.12f * mottle;
    return Color(shade, shade, shade, 1.0f);
}

Color Metal(float u, float v, float) {
    float brush = Fbm(u, v, 2, 128, 3, 107u);
    float smudge = Fbm(u, v, 4, 4, 3, 109u);
    float scratch = TileNoise(u, v, 1, 256, 113u) > 0.97f ? 1.1f : 1.0f;
    float shade = (0.80f + 0.12f * brush + 0.08f * smudge) * scratch;
    return Color(shade, shade, shade * 1.02f, 1.0f);
}

}  // namespace

PixelImage GenerateTexture(TextureKind kind, int size) {
    int n = 8;
    while (n < size && n < 1024) n <<= 1;
    if (kind == TextureKind::None) {
        PixelImage white(1, 1);
        white.Set(0, 0, Color(1.0f));
        return white;
    }
    PixelImage img(n, n);
    float px = 1.0f / static_cast<float>(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (static_cast<float>(x) + 0.5f) * px, v = (static_cast<float>(y) + 0.5f) * px;
            Color c{1.0f};
            switch (kind) {
                case TextureKind::Wood:
                    c = Wood(u, v, px);
                    break;
                case TextureKind::Wallpaper:
                    c = Wallpaper(u, v, px);
                    break;
                case TextureKind::Tiles:
                    c = Tiles(u, v, px);
                    break;
                case TextureKind::Plaster:
                    c = Plaster(u, v, px);
                    break;
                case TextureKind::Carpet:
                    c = Carpet(u, v, px);
                    break;
                case TextureKind::Metal:
                    c = Metal(u, v, px);
                    break;
                case TextureKind::None:
                    break;
            }
            img.Set(x, y, c);
        }
    return img;
}

}  // namespace hh
