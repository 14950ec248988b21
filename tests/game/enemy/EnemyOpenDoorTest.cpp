// The enemy's door trigger: a patrolling enemy opens a door on its way, locked
// or not, and closes it behind itself.
#include <gtest/gtest.h>

#include "game/enemy/EnemyOpenDoor.h"
#include "game/world/DoorContrScript.h"
#include "support/EnemyTestScenes.h"

namespace hh::enemytest {
namespace {

// A wall across the floor at z = 0 with a 1 m doorway at x = 0 and a door in it.
std::vector<std::string> DoorWall(bool locked) {
    return {Box("WallL", Vec3(-5.5f, 1.5f, 0), Vec3(10, 3, 0.2f)),
            Box("WallR", Vec3(5.5f, 1.5f, 0), Vec3(10, 3, 0.2f)), Door("Door", Vec3(0, 0, 0), 0, locked)};
}

class EnemyOpenDoorTest : public EnemyTest {
protected:
    void LoadWithEnemyWalkingThrough(bool locked) {
        std::vector<std::string> objects{Ground(), Marker("Far", Vec3(0, 0, 6)),
                                         Enemy(Vec3(0, 0, -6), 0, R"("patrolPoints": ["Far"])")};
        for (auto& o : DoorWall(locked)) objects.push_back(o);
        Load(objects);
        door = te->FindPath("Door/Leaf")->GetComponent<DoorContrScript>();
    }
    float LeafYaw() { return ToEulerDegrees(te->FindPath("Door/Leaf")->LocalRotation()).y; }
    DoorContrScript* door = nullptr;
};

TEST_F(EnemyOpenDoorTest, TheTriggerFindsTheDoorLeafBelowIt) {
    LoadWithEnemyWalkingThrough(false);
    Step();
    EXPECT_EQ(te->FindByName("Door")->GetComponent<EnemyOpenDoor>()->triggerDoor.Get(), door);
}

struct DoorCase {
    const char* what;
    bool locked;
};

class EnemyOpenDoorPassTest : public EnemyOpenDoorTest, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(EnemyOpenDoorPassTest, TheEnemyOpensTheDoorOnItsWayAndClosesItBehindItself) {
    const DoorCase& c = GetParam();
    LoadWithEnemyWalkingThrough(c.locked);
    // Its volume (0.35 m round) meets the trigger (1 m either side) a little before z = -1.
    ASSERT_TRUE(RunUntil([&] { return enemyObject->Position().z > -1.5f; }, 10.0));
    EXPECT_FALSE(door->isOpen) << c.what;
    ASSERT_TRUE(RunUntil([&] { return door->isOpen; }, 0.5)) << c.what;
    EXPECT_LT(enemyObject->Position().z, -1.0f);
    te.Run(1.0);
    EXPECT_NEAR(LeafYaw(), 95.0f, 1.0f);  // swung open
    ASSERT_TRUE(RunUntil([&] { return !door->isOpen; }, 5.0)) << c.what;
    EXPECT_GT(enemyObject->Position().z, 1.0f);
    EXPECT_EQ(door->isUnlocked, !c.locked) << c.what;
    te.Run(1.5);
    EXPECT_NEAR(LeafYaw(), 0.0f, 1.0f);  // swung shut
    EXPECT_EQ(door->isUnlocked, !c.locked) << c.what;
    // It got through to its patrol point.
    EXPECT_TRUE(RunUntil([&] { return enemy->isWaiting; }, 3.0));
}

INSTANTIATE_TEST_SUITE_P(Doors, EnemyOpenDoorPassTest,
                         ::testing::Values(DoorCase{"padlocked", true}, DoorCase{"unlocked", false}),
                         [](const ::testing::TestParamInfo<DoorCase>& i) {
                             return std::string(i.param.locked ? "Padlocked" : "Unlocked");
                         });

TEST_F(EnemyOpenDoorTest, ThePlayerInTheTriggerOpensNothing) {
    std::vector<std::string> objects{Ground(), Player(Vec3(0, 0, -0.6f), 180)};
    for (auto& o : DoorWall(true)) objects.push_back(o);
    Load(objects);
    door = te->FindPath("Door/Leaf")->GetComponent<DoorContrScript>();
    te.Run(1.0);
    EXPECT_FALSE(door->isOpen);
    EXPECT_NEAR(LeafYaw(), 0.0f, 0.01f);
}

}  // namespace
}  // namespace hh::enemytest
