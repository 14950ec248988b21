#include "engine/render/ProceduralTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace hh {
namespace {

float Luma(Color c) {
    return (c.r + c.g + c.b) / 3.0f;
}

TEST(ProceduralTextureTest, EveryPatternIsDeterministicNearWhiteAndNotFlat) {
    for (TextureKind k : {TextureKind::Wood, TextureKind::Wallpaper, TextureKind::Tiles, TextureKind::Plaster,
                          TextureKind::Carpet, TextureKind::Metal}) {
        SCOPED_TRACE(EnumName(k));
        PixelImage a = GenerateTexture(k, 64), b = GenerateTexture(k, 64);
        ASSERT_EQ(a.width, 64);
        ASSERT_EQ(a.height, 64);
        EXPECT_EQ(a.rgba, b.rgba);
        double sum = 0, sq = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                float l = Luma(a.At(x, y));
                sum += l;
                sq += l * l;
            }
        double n = a.width * a.height, mean = sum / n, sd = std::sqrt(sq / n - mean * mean);
        // A multiplier for the material's colour: mostly bright, with visible pattern.
        EXPECT_GT(mean, 0.6);
        EXPECT_LT(mean, 1.0);
        EXPECT_GT(sd, 0.01);
    }
}

TEST(ProceduralTextureTest, PatternsTileWithoutAVisibleSeam) {
    for (TextureKind k : {TextureKind::Wood, TextureKind::Wallpaper, TextureKind::Tiles, TextureKind::Plaster,
                          TextureKind::Carpet, TextureKind::Metal}) {
        SCOPED_TRACE(EnumName(k));
        PixelImage t = GenerateTexture(k, 128);
        // The step across each wrap is no bigger than the biggest step between neighbouring
        // columns (or rows) inside: a pattern's own edges (joints, stripes) are allowed there,
        // a break in the pattern is not.
        const int n = t.width;
        for (int axis = 0; axis < 2; ++axis) {
            auto at = [&](int along, int across) {
                return Luma(axis == 0 ? t.At(along, across) : t.At(across, along));
            };
            auto step = [&](int a, int b) {
                double sum = 0;
                for (int i = 0; i < n; ++i) sum += std::abs(at(a, i) - at(b, i));
                return sum / n;
            };
            double biggest = 0;
            for (int j = 0; j + 1 < n; ++j) biggest = std::max(biggest, step(j, j + 1));
            EXPECT_LE(step(n - 1, 0), biggest * 1.1 + 0.002)
                << (axis == 0 ? "left and right edges" : "top and bottom edges");
        }
    }
}

TEST(ProceduralTextureTest, SizesRoundUpToAPowerOfTwoAndNoneIsOneWhitePixel) {
    EXPECT_EQ(GenerateTexture(TextureKind::Tiles, 100).width, 128);
    EXPECT_EQ(GenerateTexture(TextureKind::Tiles, 1).width, 8);
    EXPECT_EQ(GenerateTexture(TextureKind::Tiles, 5000).width, 1024);
    PixelImage none = GenerateTexture(TextureKind::None, 256);
    ASSERT_EQ(none.width, 1);
    EXPECT_EQ(none.At(0, 0), Color(1.0f));
}

TEST(ProceduralTextureTest, TilesHaveDarkGroutOnTheirGrid) {
    PixelImage t = GenerateTexture(TextureKind::Tiles, 256);
    // Four tiles across: grout at 0, 64, 128, 192; tile faces in between.
    for (int g : {0, 64, 128, 192}) EXPECT_LT(Luma(t.At(g, 32)), Luma(t.At(g + 32, 32)) - 0.2f) << g;
}

}  // namespace
}  // namespace hh
