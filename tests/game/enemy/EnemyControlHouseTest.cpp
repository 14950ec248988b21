// The whole loop in a small house: the enemy patrols three rooms through
// doors (one of them locked), finds an idle player and catches him; a player
// who hides when chased is followed but never caught.
#include <gtest/gtest.h>

#include "game/player/HidingCam.h"
#include "game/world/DoorContrScript.h"
#include "support/EnemyTestScenes.h"

namespace hh::enemytest {
namespace {

// 16 × 12 m, walls 3 m high. The west room (x < 0) opens to the east half
// through a door at x = 0, z 2..3.2 (locked for the player); the east half is
// split at z = 0 into a north and a south room joined by a door at
// x 3.4..4.6. A bed stands in the south-east corner, where the player waits.
std::vector<std::string> House() {
    return {
        Box("Floor", Vec3(0, -0.1f, 0), Vec3(16, 0.2f, 12)),
        Box("WallN", Vec3(0, 1.5f, 6.1f), Vec3(16.4f, 3, 0.2f)),
        Box("WallS", Vec3(0, 1.5f, -6.1f), Vec3(16.4f, 3, 0.2f)),
        Box("WallW", Vec3(-8.1f, 1.5f, 0), Vec3(0.2f, 3, 12)),
        Box("WallE", Vec3(8.1f, 1.5f, 0), Vec3(0.2f, 3, 12)),
        // x = 0 from z -6 to 2 and from 3.2 to 6
        Box("WallMidA", Vec3(0, 1.5f, -2), Vec3(0.2f, 3, 8)),
        Box("WallMidB", Vec3(0, 1.5f, 4.6f), Vec3(0.2f, 3, 2.8f)),
        Door("WestDoor", Vec3(0, 0, 2.6f), 90, false),
        // z = 0 from x 0 to 3.4 and from 4.6 to 8
        Box("WallEastA", Vec3(1.7f, 1.5f, 0), Vec3(3.4f, 3, 0.2f)),
        Box("WallEastB", Vec3(6.3f, 1.5f, 0), Vec3(3.4f, 3, 0.2f)),
        Door("SouthDoor", Vec3(4, 0, 0), 0, true),
        Marker("P0", Vec3(-5, 0, -3)),
        Marker("P1", Vec3(-5, 0, 3.5f)),
        Marker("P2", Vec3(5, 0, 3.5f)),
        Marker("P3", Vec3(3, 0, -3)),
        R"({"name": "Bed", "position": [6.8, 0, -4.8], "components": [
              {"type": "BoxCollider", "isTrigger": true, "size": [1.6, 1.5, 2.2], "center": [0, 0.75, 0]},
              {"type": "HidingCam"}],
            "children": [{"name": "BedCamera", "position": [0, 0.6, 0]}]})",
        Enemy(Vec3(-6, 0, -4), 0, R"("patrolPoints": ["P0", "P1", "P2", "P3"])"),
        Player(Vec3(6.8f, 0, -4.8f), -45),
    };
}

class EnemyControlHouseTest : public EnemyTest, public ::testing::WithParamInterface<uint64_t> {
protected:
    EnemyControlHouseTest() : EnemyTest(GetParam()) {}
};

TEST_P(EnemyControlHouseTest, AnIdlePlayerIsFoundAndCaught) {
    Load(House());
    const Vec3 waits = playerObject->Position();
    bool throughLockedDoor = false;
    const bool caught = RunUntil(
        [&] {
            throughLockedDoor = throughLockedDoor || enemyObject->Position().x > 0.5f;
            return player->isCaught;
        },
        180.0);
    ASSERT_TRUE(caught) << "seed " << GetParam();
    EXPECT_TRUE(throughLockedDoor);
    EXPECT_FALSE(te->FindPath("WestDoor/Leaf")->GetComponent<DoorContrScript>()->isUnlocked);
    EXPECT_TRUE(te->FindPath("Enemy/CatchObject")->ActiveSelf());
    EXPECT_TRUE(player->isChased);
    EXPECT_LT(glm::distance(enemyObject->Position(), playerObject->Position()), 3.05f);
    EXPECT_LT(Flat(playerObject->Position(), waits), 0.05f);  // he never moved
}

TEST_P(EnemyControlHouseTest, APlayerWhoHidesWhenChasedIsNeverCaught) {
    Load(House());
    int chases = 0;
    bool wasChased = false;
    float farthestAfterAChase = 0.0f;
    for (int i = 0; i < 60 * 180; ++i) {
        Step();
        // What the hide button does, the moment the chase music starts.
        if (player->isChased && !player->isHiding) {
            ASSERT_NE(player->currentHidingPlace.Get(), nullptr);
            player->Hide();
        }
        if (player->isChased && !wasChased) ++chases;
        wasChased = player->isChased;
        if (chases > 0 && !player->isChased)
            farthestAfterAChase =
                std::max(farthestAfterAChase, Flat(enemyObject->Position(), playerObject->Position()));
        ASSERT_FALSE(player->isCaught) << "at " << Now() << " s, seed " << GetParam();
    }
    ASSERT_GE(chases, 1) << "the enemy never found him";
    EXPECT_TRUE(player->isHiding);
    EXPECT_FALSE(te->FindPath("Enemy/CatchObject")->ActiveSelf());
    // Once the chase was over the enemy went back to its rounds.
    EXPECT_GT(farthestAfterAChase, 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EnemyControlHouseTest, ::testing::Values(1u, 7u, 42u),
                         [](const ::testing::TestParamInfo<uint64_t>& i) { return "seed" + std::to_string(i.param); });

}  // namespace
}  // namespace hh::enemytest
