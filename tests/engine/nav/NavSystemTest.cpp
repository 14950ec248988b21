// Agents on the navigation mesh baked from a scene's own colliders.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSystem.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

// A ground floor and an upper floor joined by a staircase of 16 steps
// (0.2 m rise, 0.28 m run) along +x, with a door leaf on an excluded layer
// standing in a doorway of a wall across the ground floor.
std::string House(bool withDoorLeafOnExcludedLayer = true) {
    // Objects come as a comma-separated list without enclosing brackets, so a caller can append
    // more after a comma. Positions are box centres: the walls at x = 5 cover z 0 .. 7 and 9 ..
    // 16, and the 2 m leaf fills the gap between them.
    std::string objects = R"(
      {"name": "Ground", "position": [10, -0.1, 8], "components": [{"type": "BoxCollider", "size": [20, 0.2, 16]}]},
      {"name": "Upper", "position": [16, 3.1, 8], "components": [{"type": "BoxCollider", "size": [8, 0.2, 16]}]},
      {"name": "WallA", "position": [5, 1.5, 3.5], "components": [{"type": "BoxCollider", "size": [0.2, 3, 7]}]},
      {"name": "WallB", "position": [5, 1.5, 12.5], "components": [{"type": "BoxCollider", "size": [0.2, 3, 7]}]},
      {"name": "Leaf", "layer": ")" + std::string(withDoorLeafOnExcludedLayer ? "DoorMainLayer" : "Default") +
                          R"(", "position": [5, 1.1, 8], "components": [{"type": "BoxCollider", "size": [0.1, 2.2, 2]}]})";
    for (int i = 0; i < 16; ++i) {
        // x and h / 2 are centres, so a step stands on the ground. The last one (i = 15) spans x
        // 11.74 .. 12.02 with h = 3.2, flush with the upper floor and overlapping its edge at x =
        // 12 by 2 cm.
        float x = 7.54f + 0.28f * i + 0.14f, h = 0.2f * (i + 1);
        objects += R"(, {"name": "Step", "position": [)" + std::to_string(x) + ", " + std::to_string(h / 2) +
                   R"(, 1], "components": [{"type": "BoxCollider", "size": [0.28, )" + std::to_string(h) +
                   R"(, 1.4]}]})";
    }
    return objects;
}

class NavSystemTest : public ::testing::Test {
protected:
    NavSystemTest() : te(Options()) {}
    static test::TestEngineOptions Options() {
        test::TestEngineOptions o;
        o.installSystems = true;
        return o;
    }
    void Load(const std::string& objects, const std::string& nav = R"({"excludeLayers": ["DoorMainLayer"]})") {
        // The layer gets its name before the scene text is loaded, because that text refers to the
        // layer by name.
        te->SetLayerName(10, "DoorMainLayer");
        te.LoadText("t", R"({"settings": {"navigation": )" + nav + R"(}, "objects": [)" + objects + "]}");
    }
    test::TestEngine te;
};

TEST_F(NavSystemTest, AnAgentWalksToATargetOnTheOtherFloorByTheStairs) {
    Load(House() + R"(, {"name": "Walker", "position": [2, 0, 2], "components": [
        {"type": "NavAgent", "speed": 3.0, "acceleration": 20}]})");
    ASSERT_NE(NavSystem::Of(*te)->Mesh(), nullptr);
    auto* walker = te->FindByName("Walker");
    auto* agent = walker->GetComponent<NavAgent>();
    ASSERT_TRUE(agent->SetDestination(Vec3(17, 3.2, 12)));
    std::vector<Vec3> path;
    NavSystem::Of(*te)->DebugPaths(path);
    ASSERT_GE(path.size(), 4u);  // round the wall and up the stairs: more than one leg
    EXPECT_LT(glm::distance(path.back(), Vec3(17, 3.2, 12)), 0.3f);
    float maxSpeed = 0.0f;
    // Single frames let the peak speed be sampled after each one. The loop gives up after 1800
    // frames, so the distance is checked again below to tell arrival from running out.
    for (int i = 0; i < 60 * 30 && glm::distance(walker->Position(), Vec3(17, 3.2, 12)) > 0.3f; ++i) {
        te.Frames(1);
        maxSpeed = std::max(maxSpeed, agent->CurrentSpeed());
    }
    EXPECT_LT(glm::distance(walker->Position(), Vec3(17, 3.2, 12)), 0.3f);
    std::vector<Vec3> debugMesh;
    NavSystem::Of(*te)->Mesh()->DebugTriangles(debugMesh);
    EXPECT_GT(debugMesh.size(), 9u);
    EXPECT_LE(maxSpeed, 3.0f * 1.02f);
    EXPECT_GT(maxSpeed, 2.5f);
    // It faces where it walked last: up the stairs and across the upper floor.
    EXPECT_GT(glm::dot(walker->Forward(), Vec3(0, 0, 1)), 0.0f);
}

TEST_F(NavSystemTest, DoorLeavesOnAnExcludedLayerLeaveTheDoorwayOpen) {
    Load(House());
    EXPECT_TRUE(NavSystem::Of(*te)->Mesh()->IsReachable(Vec3(2, 0, 8), Vec3(8, 0, 8)));
    // Here the leaf is on the Default layer and nothing is excluded, so it is baked in and blocks
    // the doorway. The mesh pointer is fetched again after this load rather than kept from the
    // first.
    Load(House(false), "{}");
    const NavMesh* closed = NavSystem::Of(*te)->Mesh();
    ASSERT_NE(closed, nullptr);
    // The walls reach the house's edges: only the doorway joins the two halves.
    EXPECT_FALSE(closed->IsReachable(Vec3(2, 0, 8), Vec3(8, 0, 8)));
}

TEST_F(NavSystemTest, ADestinationOffTheMeshGoesToTheNearestPointAndStoppingDistanceHolds) {
    Load(House() + R"(, {"name": "Walker", "position": [12, 0, 10], "components": [
        {"type": "NavAgent", "speed": 4.0, "stoppingDistance": 1.5}]})");
    auto* agent = te->FindByName("Walker")->GetComponent<NavAgent>();
    ASSERT_TRUE(agent->SetDestination(Vec3(12, 1.0, 15.9)));  // in the air by the outer edge
    te.Run(6.0);
    Vec3 at = te->FindByName("Walker")->Position();
    EXPECT_NEAR(at.y, 0.0f, 0.15f);
    // Distance counts from the snapped point at z = 15.6, not the requested 15.9. Coming from z =
    // 10 the walker rests near 14.1; stopping 1.5 m short of 15.9 would leave it 1.2 m away and
    // fail.
    EXPECT_NEAR(glm::distance(Vec2(at.x, at.z), Vec2(12, 15.6f)), 1.5f, 0.25f);
    EXPECT_LT(agent->CurrentSpeed(), 0.05f);
}

TEST_F(NavSystemTest, MovingTheObjectWarpsTheAgentAndHidingItStopsIt) {
    Load(House() + R"(, {"name": "Walker", "position": [2, 0, 2], "components": [{"type": "NavAgent"}]})");
    auto* walker = te->FindByName("Walker");
    walker->SetPosition(Vec3(3, 0, 13));
    // Two frames give the agent the chance to act: if it kept its old position, it would pull the
    // object back towards (2, 2).
    te.Frames(2);
    auto flat = [](Vec3 v) { return Vec2(v.x, v.z); };
    EXPECT_LT(glm::distance(flat(walker->Position()), Vec2(3, 13)), 0.05f);
    EXPECT_NEAR(walker->Position().y, 0.0f, 0.15f);  // on the mesh surface
    walker->GetComponent<NavAgent>()->SetDestination(Vec3(3, 0, 3));
    walker->SetActive(false);
    te.Run(1.0);
    walker->SetActive(true);
    // No frame runs between reactivation and this check, so it shows what happened while hidden: a
    // walk towards z = 3 would have moved the object by now.
    EXPECT_LT(glm::distance(flat(walker->Position()), Vec2(3, 13)), 0.05f);
}

TEST_F(NavSystemTest, ASceneWithoutWalkableGroundIsReportedAndItsAgentsStayPut) {
    Load(R"({"name": "Pillar", "components": [{"type": "BoxCollider", "size": [0.2, 5, 0.2]}]},
            {"name": "Walker", "position": [3, 0, 3], "components": [{"type": "NavAgent"}]})");
    EXPECT_EQ(NavSystem::Of(*te)->Mesh(), nullptr);
    auto* walker = te->FindByName("Walker");
    EXPECT_FALSE(walker->GetComponent<NavAgent>()->SetDestination(Vec3(0, 0, 0)));
    te.Run(1.0);
    // Exact equality: with no mesh there is no surface to settle on, so not even the height may
    // change.
    EXPECT_EQ(walker->Position(), Vec3(3, 0, 3));
    bool reported = false;
    for (auto& line : Log::TakeLines()) reported = reported || line.find("no navigation mesh") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace hh
