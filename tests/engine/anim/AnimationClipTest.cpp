// Sampling keyframed clips: interpolation, easing, looping, clamping and
// additive keys, read through controllers parsed from their JSON form.
#include <gtest/gtest.h>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ControllerLibrary.h"

namespace hh {
namespace {

// A controller whose only state plays `clip` (JSON of one clip named "C").
std::shared_ptr<const AnimatorController> WithClip(const std::string& clip) {
    // The clip's JSON is pasted in as it stands, so it has to be a complete object with its own
    // braces.
    std::string text =
        R"({"clips": {"C": )" + clip + R"(}, "states": {"S": {"clip": "C"}}, "defaultState": "S"})";
    std::string err;
    auto c = ControllerLibrary::ParseText(text, "t", "test", &err);
    // A refusal is recorded together with the parser's message, and the caller then receives null.
    EXPECT_TRUE(c) << err;
    return c;
}

std::vector<LocalPose> Sample(const AnimatorController& c, double t, bool loop,
                              std::vector<LocalPose> rest = {}) {
    // Sampling works on one pose per target path, so a missing or short rest list is filled up
    // with default poses.
    rest.resize(c.TargetPaths().size());
    std::vector<LocalPose> out(rest.size());
    c.Clips().front().Sample(t, loop, rest, out);
    return out;
}

// Reads the turn about y in degrees, which is enough because the clips tested with it turn about
// that axis alone.
float Yaw(const Quat& q) {
    return ToEulerDegrees(q).y;
}

TEST(AnimationClipTest, PositionsInterpolateLinearlyAndClampOutsideTheKeys) {
    auto c = WithClip(R"({"tracks": {"P": {"position": [[0.5, [0, 0, 0]], [1.5, [10, -4, 2]]]}}})");
    ASSERT_TRUE(c);
    // No length is given, so the clip ends at its last key.
    EXPECT_FLOAT_EQ(c->Clips().front().length, 1.5f);
    struct Row {
        double t;
        Vec3 want;
    };
    // At t = 0.75 the fraction is (0.75 - 0.5) / (1.5 - 0.5) = 0.25, which gives (2.5, -1, 0.5).
    // Times before 0.5 hold the first key and times after 1.5 the last.
    for (Row r : {Row{0.0, {0, 0, 0}}, Row{0.5, {0, 0, 0}}, Row{0.75, {2.5f, -1, 0.5f}}, Row{1.0, {5, -2, 1}},
                  Row{1.5, {10, -4, 2}}, Row{9.0, {10, -4, 2}}}) {
        Vec3 p = Sample(*c, r.t, false)[0].position;
        EXPECT_NEAR(p.x, r.want.x, 1e-4) << "t=" << r.t;
        EXPECT_NEAR(p.y, r.want.y, 1e-4) << "t=" << r.t;
        EXPECT_NEAR(p.z, r.want.z, 1e-4) << "t=" << r.t;
    }
}

TEST(AnimationClipTest, RotationsSlerpTheShortWay) {
    auto c = WithClip(R"({"tracks": {"P": {"rotation": [[0, [0, 170, 0]], [1, [0, -170, 0]]]}}})");
    ASSERT_TRUE(c);
    // Halfway between 170 and -170 the short way is 180, not 0.
    Quat mid = Sample(*c, 0.5, false)[0].rotation;
    // The absolute value is taken because 180 and -180 are the same heading and either may come
    // back.
    EXPECT_NEAR(std::abs(Yaw(mid)), 180.0f, 0.01f);
    EXPECT_NEAR(glm::length(mid), 1.0f, 1e-5f);
    auto d = WithClip(R"({"tracks": {"P": {"rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}}})");
    // A quarter of the time gives a quarter of the angle. Blending the quaternions linearly and
    // normalising would give about 21.6 instead.
    EXPECT_NEAR(Yaw(Sample(*d, 0.25, false)[0].rotation), 22.5f, 0.01f);
}

TEST(AnimationClipTest, SmoothEaseStartsAndEndsAtRest) {
    auto c =
        WithClip(R"({"ease": "smooth", "tracks": {"P": {"position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}}})");
    ASSERT_TRUE(c);
    // The values follow 3u^2 - 2u^3: u = 0.25 gives 0.1875 - 0.03125 = 0.15625, and u = 0.75 gives
    // 1.6875 - 0.84375 = 0.84375.
    EXPECT_NEAR(Sample(*c, 0.25, false)[0].position.x, 0.15625f, 1e-5f);
    EXPECT_NEAR(Sample(*c, 0.5, false)[0].position.x, 0.5f, 1e-5f);
    EXPECT_NEAR(Sample(*c, 0.75, false)[0].position.x, 0.84375f, 1e-5f);
    // A track may override the clip's easing.
    auto d = WithClip(
        R"({"ease": "smooth", "tracks": {"P": {"ease": "linear", "position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}}})");
    EXPECT_NEAR(Sample(*d, 0.25, false)[0].position.x, 0.25f, 1e-5f);
}

TEST(AnimationClipTest, LoopingWrapsTimeAndClosesTheCycleToTheFirstKey) {
    // Length 2 with the last key at 1: from 1 to 2 the value returns to the first key.
    auto c = WithClip(
        R"({"length": 2, "loop": true, "tracks": {"P": {"position": [[0, [0, 0, 0]], [1, [4, 0, 0]]]}}})");
    ASSERT_TRUE(c);
    struct Row {
        double t;
        bool loop;
        float want;
    };
    // 7.25 wraps to 1.25, a quarter of the way back from 4 to 0, which gives 3; -0.5 wraps to 1.5,
    // halfway back, which gives 2. The argument decides rather than the clip's own flag: with
    // false, 1.5 holds the last key's 4.
    for (Row r : {Row{0.5, true, 2}, Row{1.5, true, 2}, Row{2.5, true, 2}, Row{7.25, true, 3},
                  Row{1.5, false, 4}, Row{-0.5, true, 2}}) {
        EXPECT_NEAR(Sample(*c, r.t, r.loop)[0].position.x, r.want, 1e-4) << "t=" << r.t << " loop=" << r.loop;
    }
}

TEST(AnimationClipTest, AdditiveKeysOffsetTheRestPoseAndUnkeyedChannelsKeepIt) {
    auto c = WithClip(R"({"additive": true, "tracks": {
        "P": {"position": [[0, [0, 1, 0]]], "rotation": [[0, [0, 90, 0]]], "scale": [[0, [2, 2, 2]]]},
        "Q": {"rotation": [[0, [0, 10, 0]]]}}})");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->TargetPaths(), (std::vector<std::string>{"P", "Q"}));
    std::vector<LocalPose> rest(2);
    rest[0] = LocalPose{{1, 2, 3}, FromEulerDegrees({0, 30, 0}), {1, 0.5f, 1}};
    rest[1] = LocalPose{{7, 7, 7}, FromEulerDegrees({0, -20, 0}), {3, 3, 3}};
    auto out = Sample(*c, 0, false, rest);
    // Positions add, (1, 2, 3) + (0, 1, 0); turns combine, 30 + 90 = 120; scales multiply per
    // axis, so 0.5 x 2 = 1.
    EXPECT_EQ(out[0].position, Vec3(1, 3, 3));
    EXPECT_NEAR(Yaw(out[0].rotation), 120.0f, 1e-3f);
    EXPECT_EQ(out[0].scale, Vec3(2, 1, 2));
    // Q has only a rotation key, so its position and scale stay at rest and its yaw becomes -20 +
    // 10 = -10.
    EXPECT_EQ(out[1].position, Vec3(7, 7, 7));
    EXPECT_EQ(out[1].scale, Vec3(3, 3, 3));
    EXPECT_NEAR(Yaw(out[1].rotation), -10.0f, 1e-3f);
}

TEST(AnimationClipTest, AbsoluteClipsReplaceOnlyTheChannelsTheyKey) {
    auto c = WithClip(R"({"tracks": {"P": {"rotation": [[0, [0, 45, 0]]]}}})");
    ASSERT_TRUE(c);
    std::vector<LocalPose> rest(1);
    rest[0] = LocalPose{{1, 2, 3}, FromEulerDegrees({0, 0, 0}), {2, 2, 2}};
    auto out = Sample(*c, 0, false, rest);
    EXPECT_EQ(out[0].position, Vec3(1, 2, 3));
    EXPECT_EQ(out[0].scale, Vec3(2, 2, 2));
    EXPECT_NEAR(Yaw(out[0].rotation), 45.0f, 1e-3f);
    // The mask lists rotation alone, in agreement with the position and scale that kept their rest
    // values above.
    EXPECT_EQ(c->TargetChannels()[0], kChannelRotation);
}

}  // namespace
}  // namespace hh
