// The enemy figure's controller of the game's content (animations/enemy.json):
// idle, the walk/run blend by "WalkSpeed" and the stunned sway by "Dizzy".
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr float kLegLength = 0.9f;  // metres from the hip joint to the sole, as the controller assumes

// The size in degrees of the turn that leads from a to b, whatever its axis. Normalising first
// keeps rounding from distorting the angle taken from the quaternion.
float AngleBetween(const Quat& a, const Quat& b) {
    return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

class EnemyControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As the scene text names an Animator, its type has to be known before LoadText.
        RegisterAnimTypes(te->Types());
        te->AddSystem(std::make_unique<AnimationSystem>());
        te.LoadText("enemy", R"({"objects": [{"name": "Enemy",
            "components": [{"type": "Animator", "controller": "enemy"}],
            "children": [
              {"name": "Body", "position": [0, 0.9, 0], "children": [
                 {"name": "Head", "position": [0, 0.7, 0]},
                 {"name": "ArmL", "position": [-0.25, 0.55, 0]},
                 {"name": "ArmR", "position": [0.25, 0.55, 0]}]},
              {"name": "LegL", "position": [-0.12, 0.9, 0]},
              {"name": "LegR", "position": [0.12, 0.9, 0]}]}]})");
        enemy = te->FindPath("Enemy")->GetComponent<Animator>();
        ASSERT_TRUE(enemy);
        // Run() dereferences each entry of parts, so a missing one ends the set-up here with its
        // path in the message.
        for (const char* p : {"Enemy/Body", "Enemy/Body/Head", "Enemy/Body/ArmL", "Enemy/Body/ArmR",
                              "Enemy/LegL", "Enemy/LegR"}) {
            parts.push_back(te->FindPath(p));
            ASSERT_TRUE(parts.back()) << p;
        }
    }

    SceneObject* Part(const char* path) { return te->FindPath(std::string("Enemy/") + path); }
    // Where the left sole is, forward of the hip (metres along +z).
    float FootZ() { return (Part("LegL")->LocalRotation() * Vec3(0, -kLegLength, 0)).z; }

    // Runs `seconds`; the largest turn of any part in one frame, in degrees.
    float Run(double seconds) {
        // Seeded with the pose before the first frame, so a snap on that very frame is measured
        // too.
        std::vector<Quat> last;
        for (SceneObject* p : parts) last.push_back(p->LocalRotation());
        float biggest = 0.0f;
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5); i < n; ++i) {
            te.Frames(1, kDt);
            for (size_t k = 0; k < parts.size(); ++k) {
                biggest = std::max(biggest, AngleBetween(last[k], parts[k]->LocalRotation()));
                // Moves the reference on each frame; otherwise the result would be the distance
                // from the starting pose, not the largest single step.
                last[k] = parts[k]->LocalRotation();
            }
        }
        return biggest;
    }

    test::TestEngine te{{.contentDir = test::ContentDir()}};
    Animator* enemy = nullptr;
    std::vector<SceneObject*> parts;
};

TEST_F(EnemyControllerTest, IdleBreathesWithoutMovingTheLegs) {
    // SetUp runs no frame, so the controller is in this state before its first update.
    EXPECT_EQ(enemy->CurrentStateName(), "Idle");
    // Start values beyond any height the body can have here, so the first sample replaces both.
    float bodyLow = 10, bodyHigh = -10;
    for (int i = 0; i < 200; ++i) {
        te.Frames(1, kDt);
        float y = Part("Body")->LocalPosition().y;
        bodyLow = std::min(bodyLow, y);
        bodyHigh = std::max(bodyHigh, y);
    }
    EXPECT_GT(bodyHigh - bodyLow, 0.005f);  // it breathes ...
    EXPECT_LT(bodyHigh - bodyLow, 0.05f);   // ... about the pose the prefab gave it
    // The middle of the movement is the 0.9 m from the scene text, so breathing sways about the
    // placed height and does not replace it.
    EXPECT_NEAR((bodyHigh + bodyLow) / 2, 0.9f, 0.01f);
    EXPECT_EQ(Part("LegL")->LocalRotation(), Quat(1, 0, 0, 0));
    EXPECT_EQ(Part("Body/Head")->LocalPosition(), Vec3(0, 0.7f, 0));
}

TEST_F(EnemyControllerTest, WalkSpeedStartsAndStopsLocomotionWithoutSnapping) {
    enemy->SetFloat("WalkSpeed", 2.0f);
    te.Frames(1, kDt);
    // During the fade the state's name is already that of the target, while IsInTransition() tells
    // that the blend is still running.
    EXPECT_EQ(enemy->CurrentStateName(), "Locomotion");
    EXPECT_TRUE(enemy->IsInTransition());
    float biggest = Run(2.0);
    EXPECT_FALSE(enemy->IsInTransition());
    float legLow = 180, legHigh = -180;
    // One second of frames, in which the leg has to reach both ends of its 25 degree swing.
    for (int i = 0; i < 60; ++i) {
        te.Frames(1, kDt);
        float x = ToEulerDegrees(Part("LegL")->LocalRotation()).x;
        legLow = std::min(legLow, x);
        legHigh = std::max(legHigh, x);
    }
    EXPECT_NEAR(legLow, -25.0f, 1.5f);
    EXPECT_NEAR(legHigh, 25.0f, 1.5f);
    // Above zero yet slow enough to count as standing: the figure goes back to Idle.
    enemy->SetFloat("WalkSpeed", 0.05f);
    te.Frames(1, kDt);
    EXPECT_EQ(enemy->CurrentStateName(), "Idle");
    biggest = std::max(biggest, Run(1.0));
    // A leg dropped from 25 degrees to its rest in one frame would break this limit, while a
    // crossfade spreads the turn over many frames.
    EXPECT_LT(biggest, 8.0f);
    EXPECT_NEAR(AngleBetween(Part("LegL")->LocalRotation(), Quat(1, 0, 0, 0)), 0.0f, 0.01f);
}

TEST_F(EnemyControllerTest, FeetKeepPaceWithTheFloorAcrossSpeeds) {
    // While the left foot is planted it moves back relative to the hip; its
    // mean speed then is how fast the body passes over it.
    for (float speed : {1.0f, 2.0f, 3.5f, 5.0f, 6.0f}) {
        enemy->SetFloat("WalkSpeed", speed);
        // Lets the blend settle at the new speed before anything is measured.
        Run(1.0);
        double planted = 0.0, travel = 0.0;
        float last = FootZ();
        for (int i = 0; i < 240; ++i) {
            te.Frames(1, kDt);
            float z = FootZ();
            // A falling z means the sole is moving backwards, which counts as planted; the forward
            // swing is left out of both sums.
            if (z < last) {
                planted += kDt;
                travel += last - z;
            }
            last = z;
        }
        // Asks for more than about 30 planted frames out of 240, which also keeps the division
        // below meaningful.
        ASSERT_GT(planted, 0.5) << speed;
        // Mean backward speed over the asked speed: at WalkSpeed 2 the foot has to pass at between
        // 1.8 and 2.2 m/s.
        EXPECT_NEAR(travel / planted / speed, 1.0, 0.1) << "WalkSpeed " << speed;
    }
}

TEST_F(EnemyControllerTest, DizzyTakesOverFromAnyStateAndHandsBackToIdle) {
    // The first pass enters Dizzy from Idle, the second from Locomotion.
    for (float walk : {0.0f, 3.0f}) {
        enemy->SetFloat("WalkSpeed", walk);
        Run(1.0);
        ASSERT_EQ(enemy->CurrentStateName(), walk > 0 ? "Locomotion" : "Idle");
        enemy->SetBool("Dizzy", true);
        float biggest = Run(0.1);
        EXPECT_EQ(enemy->CurrentStateName(), "Dizzy");
        float rollLow = 180, rollHigh = -180;
        for (int i = 0; i < 120; ++i) {
            te.Frames(1, kDt);
            float z = ToEulerDegrees(Part("Body/Head")->LocalRotation()).z;
            rollLow = std::min(rollLow, z);
            rollHigh = std::max(rollHigh, z);
        }
        EXPECT_GT(rollHigh - rollLow, 25.0f) << "the head lolls";
        EXPECT_GT(enemy->NormalizedTime(), 1.0f);  // one sway, never restarted while Dizzy stays true
        // Cleared before Dizzy is, so no walking speed is left to draw the figure into Locomotion
        // and it settles in Idle.
        enemy->SetFloat("WalkSpeed", 0.0f);
        enemy->SetBool("Dizzy", false);
        biggest = std::max(biggest, Run(1.0));
        EXPECT_EQ(enemy->CurrentStateName(), "Idle");
        EXPECT_LT(biggest, 8.0f);
    }
}

TEST_F(EnemyControllerTest, AStunDuringACrossfadeStartsFromThePoseShown) {
    enemy->SetFloat("WalkSpeed", 5.0f);
    te.Frames(1, kDt);
    float biggest = Run(0.1);  // half-way into the fade to a run
    ASSERT_TRUE(enemy->IsInTransition());
    // The pose shown now is a mixture belonging to neither state. A fade starting from either
    // state's own pose would appear as a large turn in one frame.
    enemy->SetBool("Dizzy", true);
    biggest = std::max(biggest, Run(1.0));
    EXPECT_EQ(enemy->CurrentStateName(), "Dizzy");
    EXPECT_LT(biggest, 8.0f);
}

}  // namespace
}  // namespace hh
