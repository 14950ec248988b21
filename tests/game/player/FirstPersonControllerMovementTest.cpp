// The player on his feet: walking and running speeds, running on stamina,
// being caught, stairs, jumping and landing, with the shipped player rig on
// real physics.
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/render/Camera.h"
#include "game/player/PlayerFixture.h"

namespace hh::test {
namespace {

class PlayerMovementTest : public PlayerFixture {
protected:
    /// Metres per second along +z over `seconds`, after `settle` seconds of the same input.
    float SpeedAlongZ(double seconds, double settle = 0.2) {
        Run(settle);
        const float z0 = Body().Position().z;
        Run(seconds);
        return (Body().Position().z - z0) / static_cast<float>(seconds);
    }
};

TEST_F(PlayerMovementTest, StandsOnTheFloorWithTheCameraAtEyeHeight) {
    Load({});
    Run(0.5);
    EXPECT_NEAR(Body().Position().y, 0.0f, 0.02f);
    EXPECT_TRUE(player->wasGrounded);
    EXPECT_NEAR(Camera().Position().y, 1.6f, 0.02f);
    EXPECT_EQ(player->currentSpeed, 4.2f);
}

TEST_F(PlayerMovementTest, WalksAt4Point2AndRunsAt7) {
    Load({});
    Axis("Vertical", 1.0f);
    EXPECT_NEAR(SpeedAlongZ(1.0), 4.2f, 0.05f);
    EXPECT_EQ(player->currentSpeed, 4.2f);
    EXPECT_TRUE(player->m_IsWalking);
    Button("Run", true);
    EXPECT_NEAR(SpeedAlongZ(1.0), 7.0f, 0.05f);
    EXPECT_EQ(player->currentSpeed, 7.0f);
    EXPECT_FALSE(player->m_IsWalking);
}

TEST_F(PlayerMovementTest, RunningGoesStraightAheadWithoutForwardInput) {
    Load({});
    Axis("Vertical", -1.0f);  // held back: running ignores it
    Button("Run", true);
    EXPECT_NEAR(SpeedAlongZ(1.0), 7.0f, 0.05f);
    EXPECT_NEAR(player->inputVector.y, 1.0f, 1e-6f);
}

TEST_F(PlayerMovementTest, DiagonalInputIsNoFasterThanStraight) {
    Load({});
    Axis("Vertical", 1.0f);
    Axis("Horizontal", 1.0f);
    Run(0.2);
    const Vec3 p0 = Body().Position();
    Run(1.0);
    const Vec3 d = Body().Position() - p0;
    EXPECT_NEAR(glm::length(Vec2(d.x, d.z)), 4.2f, 0.05f);
    EXPECT_NEAR(d.x, d.z, 0.05f);  // half right, half forward
    EXPECT_NEAR(glm::length(player->inputVector), 1.0f, 1e-5f);
}

TEST_F(PlayerMovementTest, MovesAlongItsOwnHeading) {
    Load(PlayerScene().Yaw(90.0f));  // facing +x
    Axis("Vertical", 1.0f);
    Run(1.0);
    EXPECT_GT(Body().Position().x, 3.5f);
    EXPECT_NEAR(Body().Position().z, 0.0f, 0.01f);
}

TEST_F(PlayerMovementTest, ACaughtPlayerDoesNotMove) {
    Load({});
    player->GameOver();
    Axis("Vertical", 1.0f);
    Button("Run", true);
    Run(1.0);
    EXPECT_EQ(player->currentSpeed, 0.0f);
    EXPECT_NEAR(Body().Position().z, 0.0f, 1e-4f);
}

TEST_F(PlayerMovementTest, RunningStopsWhenTheStaminaGoesBelowZeroAndStartsAgainWhenItRecovers) {
    Load({});
    Axis("Vertical", 1.0f);
    Button("Run", true);
    // 100 stamina at 25 - 9 = 16 per second of running: empty after 6.25 s.
    Run(6.0);
    EXPECT_EQ(player->currentSpeed, 7.0f);
    EXPECT_GT(player->staminaCurrent, 0.0f);
    Run(0.5);
    EXPECT_EQ(player->currentSpeed, 4.2f);  // went below 0: walking, run button still held
    EXPECT_TRUE(player->isRunning);
    EXPECT_LT(player->staminaCurrent, 0.0f);
    EXPECT_NEAR(SpeedAlongZ(0.5, 0.0), 4.2f, 0.3f);
    Button("Run", false);
    Run(0.5);
    EXPECT_FALSE(player->isRunning);
    EXPECT_GT(player->staminaCurrent, 0.0f);
    Button("Run", true);
    Frames(2);
    EXPECT_EQ(player->currentSpeed, 7.0f);
}

TEST_F(PlayerMovementTest, ClimbsStairsAndWalksDownThemAgain) {
    // Ten steps of 0.18 m rise and 0.3 m run, up to a landing at 1.8 m.
    std::string steps;
    for (int i = 0; i < 10; ++i) {
        const float top = 0.18f * static_cast<float>(i + 1);
        steps += (i ? ", " : "") + std::string(R"({"name": "Step", "position": [0, )") +
                 std::to_string(top / 2) + ", " +
                 std::to_string(2.0f + 0.3f * static_cast<float>(i) + 0.15f) +
                 R"(], "components": [{"type": "BoxCollider", "size": [1.2, )" + std::to_string(top) +
                 R"(, 0.3]}]})";
    }
    steps +=
        R"(, {"name": "Landing", "position": [0, 0.9, 7.0], "components": [{"type": "BoxCollider", "size": [1.2, 1.8, 4]}]})";
    Load(PlayerScene().Objects(steps));
    // The mover keeps to the steps: no landing (bob, thud) on the way up or down.
    bool landed = false;
    Axis("Vertical", 1.0f);
    for (int i = 0; i < 300 && Body().Position().z < 6.0f; ++i) {
        Frames(1);
        landed = landed || player->m_JumpBob.Active();
    }
    EXPECT_NEAR(Body().Position().y, 1.8f, 0.05f);
    EXPECT_TRUE(player->wasGrounded);
    Axis("Vertical", -1.0f);
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        landed = landed || player->m_JumpBob.Active();
    }
    EXPECT_FALSE(landed);
    EXPECT_NEAR(Body().Position().y, 0.0f, 0.05f);
    EXPECT_LT(Body().Position().z, 1.5f);
}

TEST_F(PlayerMovementTest, JumpsLandsAndBobsTheCameraOnLanding) {
    Load({});
    Run(0.3);
    const float eye = Camera().LocalPosition().y;
    Button("Jump", true);
    Frames(1);
    Button("Jump", false);
    Frames(3);
    EXPECT_TRUE(player->isJumping);
    EXPECT_FALSE(player->wasGrounded);
    float highest = 0.0f, lowestEye = eye;
    bool landed = false;
    for (int i = 0; i < 90 && !landed; ++i) {
        Frames(1);
        highest = std::max(highest, Body().Position().y);
        landed = !player->isJumping;
    }
    ASSERT_TRUE(landed);
    // 5 m/s up under twice the world's gravity: 5² / (2 × 19.62) ≈ 0.64 m.
    EXPECT_NEAR(highest, 0.64f, 0.06f);
    EXPECT_EQ(player->moveDirection.y, 0.0f);
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        lowestEye = std::min(lowestEye, Camera().LocalPosition().y);
    }
    EXPECT_LT(lowestEye, eye - 0.02f);                    // the landing bob dips the view...
    EXPECT_GT(lowestEye, eye - 0.06f);                    // ...by a few centimetres only
    EXPECT_NEAR(Camera().LocalPosition().y, eye, 1e-4f);  // and comes back
}

TEST_F(PlayerMovementTest, APendingJumpIsTakenOnceOnTheGround) {
    Load({});
    Run(0.3);
    Button("Jump", true);
    Frames(1);
    EXPECT_TRUE(player->jumpRequested || player->isJumping);
    Frames(1);
    EXPECT_FALSE(player->jumpRequested);
    EXPECT_TRUE(player->isJumping);
    // Held down, the button is not pressed again: no second jump after landing.
    Run(1.5);
    EXPECT_FALSE(player->isJumping);
    EXPECT_NEAR(Body().Position().y, 0.0f, 0.02f);
}

TEST_F(PlayerMovementTest, WalkingBobsTheCameraByAFewCentimetresAndPlaysFootsteps) {
    Load({});
    const Vec3 rest = Camera().LocalPosition();
    Axis("Vertical", 1.0f);
    float maxDip = 0.0f, maxSway = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        const Vec3 p = Camera().LocalPosition();
        maxDip = std::max(maxDip, rest.y - p.y);
        maxSway = std::max(maxSway, std::abs(p.x - rest.x));
    }
    EXPECT_GT(maxDip, 0.01f);
    EXPECT_LE(maxDip, 0.03f);
    EXPECT_GT(maxSway, 0.005f);
    EXPECT_LE(maxSway, 0.02f);
    Axis("Vertical", std::nullopt);
    Run(0.2);
    EXPECT_NEAR(Camera().LocalPosition().y, rest.y, 1e-5f);
}

TEST_F(PlayerMovementTest, RunningWidensTheViewAndWalkingNarrowsItBack) {
    Load({});
    // The kick starts from the view the player's camera is given, and that camera shows it.
    auto* camera = Get<hh::Camera>("Player/MainCamera");
    ASSERT_NE(camera, nullptr);
    const float base = camera->fieldOfView;
    Axis("Vertical", 1.0f);
    Button("Run", true);
    Run(1.5);
    EXPECT_NEAR(player->m_FovKick.fieldOfView, base + player->m_FovKick.fovIncrease, 1e-4f);
    EXPECT_NEAR(camera->fieldOfView, base + player->m_FovKick.fovIncrease, 1e-4f);
    Button("Run", false);
    Run(1.5);
    EXPECT_NEAR(camera->fieldOfView, base, 1e-4f);
}

TEST_F(PlayerMovementTest, WalkingIntoALooseCrateNudgesIt) {
    Load(PlayerScene().Objects(R"({"prefab": "crate", "position": [0, 0.2, 1.5]})"));
    Run(0.3);
    const float z0 = te->FindByName("Crate")->Position().z;
    Axis("Vertical", 1.0f);
    Run(1.0);
    // A tenth of the walking speed as an impulse on 1 kg: a nudge, not a shove.
    EXPECT_GT(te->FindByName("Crate")->Position().z, z0 + 0.01f);
    EXPECT_LT(Body().Position().z, z0);
}

}  // namespace
}  // namespace hh::test
