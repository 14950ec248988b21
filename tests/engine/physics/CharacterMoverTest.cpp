// The character mover as its object is turned and moved by game code: turning
// is not a teleport (it keeps standing), moving it is.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

class CharacterMoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsTypes(te->Types());
        physics = te->AddSystem(std::make_unique<PhysicsSystem>(*te));
        te.LoadText("t", R"({"objects": [
            {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
            {"name": "Walker", "position": [0, 0.95, 0], "components": [{"type": "CharacterMover"}]}]})");
        walker = te->FindByName("Walker");
        mover = walker->GetComponent<CharacterMover>();
        mover->Move(Vec3(0, -0.1f, 0));
        ASSERT_TRUE(mover->IsGrounded());
    }
    test::TestEngine te;
    PhysicsSystem* physics = nullptr;
    SceneObject* walker = nullptr;
    CharacterMover* mover = nullptr;
};

TEST_F(CharacterMoverTest, TurningTheObjectKeepsItGroundedAndMoving) {
    mover->Move(Vec3(0.05f, -0.05f, 0));
    const Vec3 velocity = mover->Velocity();
    walker->SetLocalRotation(glm::angleAxis(glm::radians(30.0f), kUp));
    physics->Sync();  // what any ray cast between frames does
    EXPECT_TRUE(mover->IsGrounded());
    EXPECT_EQ(mover->Velocity(), velocity);
}

TEST_F(CharacterMoverTest, PlacingTheObjectElsewhereTeleportsIt) {
    walker->SetPosition(Vec3(3, 3, 0));
    physics->Sync();
    EXPECT_FALSE(mover->IsGrounded());
    EXPECT_FALSE(mover->Move(Vec3(0, -0.01f, 0)) == CollisionFlags::Below);
    EXPECT_NEAR(walker->Position().x, 3.0f, 1e-4f);
}

}  // namespace
}  // namespace hh
