// The bot playing small levels made of the shipped prefabs: through a closed
// door, around a padlocked one, hiding from a chase, starting again after a
// catch, standing still, and the shipped test house.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/world/DoorContrScript.h"
#include "support/BotFixture.h"

namespace hh::bottest {
namespace {

// Ground floor split by a wall at z = 0; the player starts south of it, the loot and "Home" lie north.
std::vector<std::string> SplitHouse(std::vector<float> doorways, std::vector<std::string> extra) {
    return Join({WalledGround(),
                 WallWithDoorways("Wall", 0.0f, std::move(doorways)),
                 PlayerWithInterface(Vec3(0, 0, -5), 0),
                 {Zone("Loot", Vec3(0, 0.5f, 4), Vec3(0.5f, 0.5f, 0.5f)),
                  Zone("Home", Vec3(4, 0.9f, 5), Vec3(2, 1.8f, 0.8f))},
                 std::move(extra)});
}

struct DoorCase {
    const char* name;
    float yaw;  // the door's turn: 0 swings its leaf towards the player's side, 180 away from it
};

class AutoPlayerDoorTest : public BotFixture, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(AutoPlayerDoorTest, OpensAClosedDoorOnItsWayAndWins) {
    Load("2", SplitHouse({0.0f}, {Door("Door", Vec3(0, 0, 0), GetParam().yaw, false)}));
    DoorContrScript* door = te->FindPath("Door/Leaf")->GetComponent<DoorContrScript>();
    ASSERT_FALSE(door->isOpen);
    ASSERT_TRUE(PlayUntil([&] { return bot->Done(); }, 60.0)) << bot->Activity();
    EXPECT_TRUE(door->isOpen);
    EXPECT_TRUE(Player()->hasLoot);
    const AutoPlayer::Outcome o = bot->Result();
    EXPECT_TRUE(o.won);
    EXPECT_EQ(o.level, 2);
    EXPECT_EQ(o.caught, 0);
    EXPECT_EQ(o.attempts, 1);
    EXPECT_TRUE(te->FindPath(AutoPlayer::kLevelCompletePanel)->ActiveInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Doors, AutoPlayerDoorTest,
                         ::testing::Values(DoorCase{"SwingingTowardsThePlayer", 0.0f},
                                           DoorCase{"SwingingAway", 180.0f}),
                         [](const ::testing::TestParamInfo<DoorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AutoPlayerDoorTest, WalksRoundAPadlockedDoorWithoutAKey) {
    Load("2", SplitHouse({0.0f, 7.0f}, {Door("LockedDoor", Vec3(0, 0, 0), 180, true)}));
    DoorContrScript* locked = te->FindPath("LockedDoor/Leaf")->GetComponent<DoorContrScript>();
    float nearestToOpening = 1e9f;
    ASSERT_TRUE(PlayUntil(
        [&] {
            nearestToOpening = std::min(nearestToOpening,
                                        BotRoute::Flat(te->FindWithTag("Player")->Position(), Vec3(7, 0, 0)));
            return bot->Done();
        },
        60.0))
        << bot->Activity();
    EXPECT_FALSE(locked->isUnlocked);
    EXPECT_LT(nearestToOpening, 0.6f);  // through the open doorway
}

TEST_F(AutoPlayerDoorTest, TakesTheKeyToAPadlockThatBarsTheOnlyWay) {
    Load("2", SplitHouse({0.0f}, {Door("LockedDoor", Vec3(0, 0, 0), 180, true),
                                  R"({"prefab": "key", "position": [-6, 0.5, -5]})"}));
    DoorContrScript* locked = te->FindPath("LockedDoor/Leaf")->GetComponent<DoorContrScript>();
    ASSERT_TRUE(PlayUntil([&] { return bot->Done(); }, 90.0)) << bot->Activity();
    EXPECT_TRUE(Player()->hasKey);
    EXPECT_TRUE(locked->isUnlocked);
}

TEST_F(BotFixture, HidesWhenChasedAndComesOutWhenTheEnemyHasGone) {
    Load("2", ChaseRoom(true));
    bool chased = false;
    ASSERT_TRUE(PlayUntil(
        [&] {
            chased = chased || TheEnemy()->isChasing;
            return Player()->isHiding;
        },
        10.0))
        << bot->Activity();
    EXPECT_TRUE(chased);
    // Hidden, the player is not caught; the chase ends and the enemy walks back to its patrol.
    ASSERT_TRUE(PlayUntil([&] { return !Player()->isHiding; }, 60.0)) << bot->Activity();
    EXPECT_FALSE(TheEnemy()->isChasing);
    EXPECT_EQ(bot->Result().caught, 0);
    EXPECT_GT(BotRoute::Flat(TheEnemy()->Object().Position(), te->FindWithTag("Player")->Position()),
              AutoPlayer::kSafeEnemyDistance * 0.5f);
}

TEST_F(BotFixture, StartsAgainAfterACatch) {
    Load("2", ChaseRoom(false));
    const SceneObject* first = te->FindWithTag("Player");
    ASSERT_TRUE(PlayUntil([&] { return bot->Result().attempts == 2; }, 30.0)) << bot->Activity();
    EXPECT_EQ(bot->Result().caught, 1);
    // The restart loads the level again (at the end of the frame; it starts in the next): a fresh
    // player who is not caught.
    Step();
    Step();
    EXPECT_NE(te->FindWithTag("Player"), first);
    EXPECT_FALSE(Player()->isCaught);
    EXPECT_FALSE(te->FindPath("Canvas/GameOverPanel")->ActiveInHierarchy());
    EXPECT_FALSE(bot->Done());
}

TEST_F(BotFixture, IdleTouchesNothingAndIsCaught) {
    Load("2", ChaseRoom(true), AutoplayOptions::Mode::Idle);
    const Vec3 start = te->FindWithTag("Player")->Position();
    const float yaw = BotRoute::YawOf(te->FindWithTag("Player")->Forward());
    ASSERT_TRUE(PlayUntil([&] { return bot->Done(); }, 60.0));
    EXPECT_EQ(bot->Result().caught, 1);
    EXPECT_TRUE(bot->Result().succeeded);
    EXPECT_FALSE(bot->Result().won);
    EXPECT_LT(BotRoute::Flat(te->FindWithTag("Player")->Position(), start), 0.05f);
    EXPECT_NEAR(BotRoute::YawOf(te->FindWithTag("Player")->Forward()), yaw, 0.01f);
    EXPECT_FALSE(Player()->isHiding);
}

TEST_F(BotFixture, WinsTheTestHouse) {
    std::string err;
    ASSERT_TRUE(te->LoadSceneNow("TestHouse", &err)) << err;
    StartBot();
    ASSERT_TRUE(PlayUntil([&] { return bot->Done(); }, 120.0)) << bot->Activity();
    const AutoPlayer::Outcome o = bot->Result();
    EXPECT_TRUE(o.won);
    EXPECT_EQ(o.level, 2);  // the house keeps the level number its player is given: loot, then "Home"
    EXPECT_TRUE(Player()->hasLoot);
    const nlohmann::json line = nlohmann::json::parse(o.ToJson());
    EXPECT_EQ(line["won"], true);
    EXPECT_EQ(line["level"], 2);
    EXPECT_EQ(line["attempts"], 1);
    EXPECT_GT(line["seconds"].get<double>(), 0.0);
}

// The shipped test house with an enemy patrolling both floors and the bedroom.
std::string HouseWithEnemy(Vec3 enemyAt, float enemyYaw) {
    std::ifstream in(test::ContentDir() / "TestHouse.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json scene = nlohmann::json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
    nlohmann::json& objects = scene["objects"];
    for (const std::string& extra : std::vector<std::string>{
             R"({"name": "PatrolPoints", "children": [)" + Marker("HallNorth", Vec3(1.5f, 0, 8.5f)) + ", " +
                 Marker("Kitchen", Vec3(-3.5f, 0, 1.5f)) + ", " + Marker("Bedroom", Vec3(6.5f, 0, 13)) +
                 ", " + Marker("Gallery", Vec3(2, 3, 6)) + ", " + Marker("Study", Vec3(5, 3, 12.5f)) + "]}",
             enemytest::FloorTrigger("GroundFloor", 1, Vec3(-5, 0, 0), Vec3(8, 2.4f, 14)),
             enemytest::FloorTrigger("UpperFloor", 2, Vec3(0, 3, 0), Vec3(8, 5.5f, 14)),
             Enemy(
                 enemyAt, enemyYaw,
                 R"("patrolPoints": ["PatrolPoints/HallNorth", "PatrolPoints/Kitchen", "PatrolPoints/Bedroom",
                                       "PatrolPoints/Gallery", "PatrolPoints/Study"])")})
        objects.push_back(nlohmann::json::parse(extra));
    return scene.dump();
}

struct HouseCase {
    uint64_t seed;
    Vec3 enemyAt;
    float enemyYaw;
};

class AutoPlayerHouseTest : public BotFixture, public ::testing::WithParamInterface<HouseCase> {};

TEST_P(AutoPlayerHouseTest, WinsTheTestHouseWithAnEnemyAbout) {
    te->Rng().Seed(GetParam().seed);
    te.LoadText("TestHouse", HouseWithEnemy(GetParam().enemyAt, GetParam().enemyYaw));
    StartBot();
    ASSERT_TRUE(PlayUntil([&] { return bot->Done(); }, 600.0)) << bot->Activity();
    EXPECT_TRUE(bot->Result().won) << bot->Result().ToJson();
}

// Upstairs in the study, far from the player: it comes down to patrol while the player is about.
INSTANTIATE_TEST_SUITE_P(Seeds, AutoPlayerHouseTest,
                         ::testing::Values(HouseCase{1, Vec3(5, 3, 12.5f), 180},
                                           HouseCase{2, Vec3(5, 3, 12.5f), 180},
                                           HouseCase{3, Vec3(5, 3, 12.5f), 90}));

}  // namespace
}  // namespace hh::bottest
