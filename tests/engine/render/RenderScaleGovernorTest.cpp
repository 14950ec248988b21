#include "engine/render/RenderScaleGovernor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hh {
namespace {

// Feeds `seconds` of frames that each take `frame` seconds; returns the scale after them.
float Feed(RenderScaleGovernor& g, double frame, double seconds) {
    float s = g.Scale();
    for (int i = 0, n = static_cast<int>(std::lround(seconds / frame)); i < n; ++i) s = g.Frame(frame);
    return s;
}

TEST(RenderScaleGovernor, StartsAtThePixelBudgetAndNeverAboveFullResolution) {
    struct Case {
        int width, height;
        float expected;
    } cases[] = {
        {1280, 720, 1.0f},      // exactly the budget
        {844, 390, 1.0f},       // a phone at one pixel per point: below it
        {1688, 780, 0.8366f},   // the same phone at two: sqrt(921600 / 1316640)
        {2532, 1170, 0.5577f},  // at three
        {7680, 4320, 0.35f},    // far over: held at the floor
    };
    for (const Case& c : cases) {
        RenderScaleGovernor g;
        g.Reset(c.width, c.height);
        EXPECT_NEAR(g.Scale(), c.expected, 1e-3f) << c.width << "x" << c.height;
        EXPECT_EQ(g.Scale(), g.MaxScale());
    }
}

TEST(RenderScaleGovernor, SlowFramesLowerTheScaleUntilTheFloor) {
    RenderScaleGovernor g;
    g.Reset(1280, 720);
    const float afterHalfSecond = Feed(g, 1.0 / 10.0, 0.5);
    EXPECT_LT(afterHalfSecond, 1.0f);
    EXPECT_GE(afterHalfSecond, 0.7f - 1e-6f);  // one judgement moves it by 30 % at most
    EXPECT_FLOAT_EQ(Feed(g, 1.0 / 10.0, 10.0), 0.35f);
}

TEST(RenderScaleGovernor, FastFramesRaiseItBackOnlyAfterTwoSecondsAndOnlyToTheBudget) {
    RenderScaleGovernor g;
    g.Reset(1688, 780);
    const float low = Feed(g, 1.0 / 15.0, 3.0);
    ASSERT_LT(low, g.MaxScale());
    EXPECT_FLOAT_EQ(Feed(g, 1.0 / 60.0, 1.5), low);  // not yet
    EXPECT_GT(Feed(g, 1.0 / 60.0, 1.5), low);
    EXPECT_FLOAT_EQ(Feed(g, 1.0 / 60.0, 60.0), g.MaxScale());
}

TEST(RenderScaleGovernor, HoldsBetweenTheMarksAndIgnoresSingleLongFrames) {
    RenderScaleGovernor g;
    g.Reset(1280, 720);
    Feed(g, 1.0 / 20.0, 2.0);
    Feed(g, 1.0 / 33.0, 1.0);  // the half second that held frames of both speeds is judged
    const float settled = g.Scale();
    ASSERT_LT(settled, 1.0f);
    // 33 fps: neither slow (32) nor fast (45).
    EXPECT_FLOAT_EQ(Feed(g, 1.0 / 33.0, 20.0), settled);
    // A scene load's frame of 2 s among fast ones neither lowers it nor breaks the fast run.
    for (int i = 0; i < 3; ++i) {
        g.Frame(2.0);
        Feed(g, 1.0 / 33.0, 0.5);
    }
    EXPECT_FLOAT_EQ(g.Scale(), settled);
}

TEST(RenderScaleGovernor, ADeviceSlowerThanFourFramesASecondIsNoHitch) {
    RenderScaleGovernor g;
    g.Reset(2532, 1170);
    const float start = g.Scale();
    g.Frame(0.6);
    EXPECT_FLOAT_EQ(g.Scale(), start);  // one: perhaps a load
    g.Frame(0.6);
    EXPECT_LT(g.Scale(), start);  // two in a row: this slow
    EXPECT_FLOAT_EQ(Feed(g, 0.6, 10.0), 0.35f);
}

TEST(RenderScaleGovernor, TheFloorIsAShareOfTheScreensPointsNotOfItsPixels) {
    struct Case {
        float pixelsPerPoint, floor;
    } cases[] = {{1.0f, 0.35f}, {2.0f, 0.175f}, {3.0f, 0.125f}, {0.5f, 0.35f}};
    for (const Case& c : cases) {
        RenderScaleGovernor g;
        g.Reset(1688, 780, c.pixelsPerPoint);
        EXPECT_FLOAT_EQ(g.MinScale(), c.floor) << c.pixelsPerPoint;
        EXPECT_FLOAT_EQ(Feed(g, 1.0 / 5.0, 30.0), c.floor) << c.pixelsPerPoint;
    }
}

TEST(RenderScaleGovernor, ResetForgetsWhatWasMeasured) {
    RenderScaleGovernor g;
    g.Reset(1280, 720);
    Feed(g, 1.0 / 10.0, 3.0);
    g.Reset(1280, 720);
    EXPECT_FLOAT_EQ(g.Scale(), 1.0f);
    // Half a window of slow frames from before the reset must not count now.
    EXPECT_FLOAT_EQ(Feed(g, 1.0 / 60.0, 0.4), 1.0f);
}

}  // namespace
}  // namespace hh
