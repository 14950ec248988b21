// Floor triggers: the enemy and the player take the floor number of the
// trigger they enter, and the enemy's markers show where it is against the
// player.
#include <gtest/gtest.h>

#include "game/enemy/CurFloorScript.h"
#include "support/EnemyTestScenes.h"

namespace hh::enemytest {
namespace {

class CurFloorScriptTest : public EnemyTest {
protected:
    // The enemy starts downstairs with one patrol point upstairs; the player
    // stands downstairs and hides, so the enemy never chases him.
    void LoadHouse(bool withTriggers) {
        std::vector<std::string> objects = TwoFloors();
        objects.push_back(Marker("Up", Vec3(6, 3.2f, 2)));
        objects.push_back(Enemy(Vec3(-7, 0, -3), 90, R"("patrolPoints": ["Up"])"));
        objects.push_back(Player(Vec3(-7, 0, 5)));
        if (withTriggers) {
            // Floor 1 covers the west of the ground floor only; floor 2 the whole upper floor.
            objects.push_back(FloorTrigger("Floor1", 1, Vec3(-10, 0, -8), Vec3(-4, 2.5f, 8)));
            objects.push_back(FloorTrigger("Floor2", 2, Vec3(2, 3.2f, -8), Vec3(10, 5.7f, 8)));
        }
        Load(objects);
        player->isHiding = true;  // kept by the player's first frame
        Step();
        higher = te->FindPath("Enemy/HigherFloorMarker");
        lower = te->FindPath("Enemy/LowerFloorMarker");
        anchor = te->FindPath("Enemy/MarkerAnchor");
    }
    SceneObject* higher = nullptr;
    SceneObject* lower = nullptr;
    SceneObject* anchor = nullptr;
};

TEST_F(CurFloorScriptTest, WithoutFloorTriggersNoMarkerIsEverShown) {
    LoadHouse(false);
    bool upstairs = false;
    for (int i = 0; i < 60 * 16; ++i) {
        Step();
        upstairs = upstairs || enemyObject->Position().y > 3.0f;
        ASSERT_FALSE(higher->ActiveSelf());
        ASSERT_FALSE(lower->ActiveSelf());
    }
    EXPECT_TRUE(upstairs);
    EXPECT_EQ(enemy->currentFloor, 1);
    EXPECT_EQ(MinimapCameraScript::playerFloor, 1);
}

TEST_F(CurFloorScriptTest, TheEnemyUpstairsShowsTheHigherMarkerAtTheAnchor) {
    LoadHouse(true);
    while (enemy->currentFloor == 1) {
        ASSERT_LT(Now(), 20.0) << "never reached the upper floor";
        ASSERT_FALSE(higher->ActiveSelf());
        ASSERT_FALSE(lower->ActiveSelf());
        Step();
    }
    EXPECT_EQ(enemy->currentFloor, 2);
    EXPECT_GT(enemyObject->Position().y, 2.5f);  // it took the floor on entering the upper trigger
    EXPECT_EQ(MinimapCameraScript::playerFloor, 1);
    for (int i = 0; i < 60; ++i) {
        Step();
        ASSERT_TRUE(higher->ActiveSelf());
        ASSERT_FALSE(lower->ActiveSelf());
        ASSERT_LT(glm::distance(higher->Position(), anchor->Position()), 1e-4f);
    }
}

TEST_F(CurFloorScriptTest, ThePlayerUpstairsShowsTheLowerMarkerAndLeavingATriggerChangesNothing) {
    LoadHouse(true);
    enemy->patrolPoints.clear();  // it stays downstairs
    playerObject->SetPosition(Vec3(7, 3.2f, 6));
    te.Frames(3);
    EXPECT_EQ(MinimapCameraScript::playerFloor, 2);
    EXPECT_EQ(enemy->currentFloor, 1);
    EXPECT_TRUE(lower->ActiveSelf());
    EXPECT_FALSE(higher->ActiveSelf());
    EXPECT_LT(glm::distance(lower->Position(), anchor->Position()), 1e-4f);
    // Back downstairs where no trigger is: still on floor 2 as far as the game knows.
    playerObject->SetPosition(Vec3(0, 0, 6));
    te.Frames(3);
    EXPECT_EQ(MinimapCameraScript::playerFloor, 2);
    EXPECT_TRUE(lower->ActiveSelf());
    // Into the ground floor's trigger: floor 1 again, no marker.
    playerObject->SetPosition(Vec3(-7, 0, 6));
    te.Frames(3);
    EXPECT_EQ(MinimapCameraScript::playerFloor, 1);
    EXPECT_FALSE(lower->ActiveSelf());
    EXPECT_FALSE(higher->ActiveSelf());
}

TEST_F(CurFloorScriptTest, EachLevelStartsWithThePlayerOnTheFirstFloor) {
    MinimapCameraScript::playerFloor = 2;  // left over from the level before
    LoadHouse(false);
    EXPECT_EQ(MinimapCameraScript::playerFloor, 1);
    te.Frames(10);
    EXPECT_FALSE(lower->ActiveSelf());
    EXPECT_FALSE(higher->ActiveSelf());
}

}  // namespace
}  // namespace hh::enemytest
