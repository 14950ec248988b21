// The whole loop in the test house (scenes/TestHouse.json) with an enemy
// added: it patrols the ground floor, the bedroom behind the padlocked door
// and the upper floor, finds an idle player and catches him; a player who
// hides when chased is followed but never caught.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/ui/Panel.h"
#include "game/flow/UIController.h"
#include "game/player/HidingCam.h"
#include "game/world/DoorContrScript.h"
#include "support/EnemyTestScenes.h"

namespace hh::enemytest {
namespace {

// The house as shipped, the player standing at `player` (on the floor)
// facing `playerYaw`, and the enemy at `enemyAt` facing `enemyYaw`, with its
// patrol points, the floors' triggers and the minimap camera.
std::string HouseWithEnemy(Vec3 playerAt, float playerYaw, Vec3 enemyAt, float enemyYaw) {
    std::ifstream in(test::ContentDir() / "TestHouse.json");
    std::stringstream text;
    text << in.rdbuf();
    Json scene = Json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
    // The house's doorways are 1 m wide: at its own agent radius (0.4 m) and
    // cell size (0.2 m) the baked mesh closes them, so the enemy bakes finer.
    scene["settings"]["navigation"]["agentRadius"] = 0.3;
    scene["settings"]["navigation"]["cellSize"] = 0.15;
    Json& objects = scene["objects"];
    for (Json& o : objects)
        if (o.value("prefab", "") == "player") {
            Json rig = Json::parse(Player(playerAt, playerYaw));
            o["position"] = rig["position"];
            o["rotation"] = rig["rotation"];
        }
    for (
        const std::string& extra : std::vector<std::string>{
            Marker("HallNorth", Vec3(1.5f, 0, 8.5f)),
            Marker("HallSouth", Vec3(6, 0, 1)),
            Marker("Kitchen", Vec3(-3.5f, 0, 1.5f)),
            Marker("Bedroom", Vec3(6.5f, 0, 13)),
            Marker("Gallery", Vec3(2, 3, 6)),
            FloorTrigger("GroundFloor", 1, Vec3(-5, 0, 0), Vec3(8, 2.4f, 14)),
            FloorTrigger("UpperFloor", 2, Vec3(0, 3, 0), Vec3(8, 5.5f, 14)),
            R"({"name": "MinimapCamera", "rotation": [90, 0, 0], "components": [{"type": "MinimapCameraScript"}]})",
            Enemy(enemyAt, enemyYaw,
                  R"("patrolPoints": ["HallNorth", "HallSouth", "Kitchen", "Bedroom", "Gallery"])"),
        })
        objects.push_back(Json::parse(extra));
    return scene.dump();
}

class EnemyControlHouseTest : public EnemyTest, public ::testing::WithParamInterface<uint64_t> {
protected:
    EnemyControlHouseTest() : EnemyTest(GetParam()) {}
    void LoadHouse(Vec3 playerAt, float playerYaw, Vec3 enemyAt, float enemyYaw) {
        te.LoadText("TestHouse", HouseWithEnemy(playerAt, playerYaw, enemyAt, enemyYaw));
        enemyObject = te->FindWithTag("Enemy");
        enemy = enemyObject->GetComponent<EnemyControl>();
        agent = enemyObject->GetComponent<NavAgent>();
        playerObject = te->FindByName("Player");
        player = playerObject->GetComponent<FirstPersonController>();
        bedroomDoor = te->FindPath("House/Hall/LockedDoor/Leaf")->GetComponent<DoorContrScript>();
        ui = te->FindByName("Canvas")->GetComponent<UIController>();
    }
    DoorContrScript* bedroomDoor = nullptr;
    UIController* ui = nullptr;
};

TEST_P(EnemyControlHouseTest, AnIdlePlayerIsFoundAndCaught) {
    // The player waits in a corner of the kitchen, behind its door; the enemy
    // starts in the bedroom, behind the padlocked door.
    LoadHouse(Vec3(-4.4f, 0, 5.4f), 135, Vec3(6, 0, 12.5f), 180);
    ASSERT_FALSE(bedroomDoor->isUnlocked);
    const Vec3 waits = playerObject->Position();
    bool leftTheBedroom = false, doorOpened = false;
    double caughtAt = 0.0;
    const bool caught = RunUntil(
        [&] {
            leftTheBedroom = leftTheBedroom || enemyObject->Position().z < 9.5f;
            doorOpened = doorOpened || bedroomDoor->isOpen;
            caughtAt = Now();
            return player->isCaught;
        },
        240.0);
    ASSERT_TRUE(caught) << "seed " << GetParam();
    EXPECT_TRUE(leftTheBedroom);
    EXPECT_TRUE(doorOpened);
    EXPECT_FALSE(bedroomDoor->isUnlocked);  // still padlocked for the player
    EXPECT_TRUE(te->FindPath("Enemy/CatchObject")->ActiveSelf());
    EXPECT_TRUE(player->isChased);
    EXPECT_LT(glm::distance(enemyObject->Position(), playerObject->Position()), 3.05f);
    EXPECT_LT(Flat(playerObject->Position(), waits), 0.05f);  // he never moved
    // The game-over panel follows 3.5 s after the catch.
    ASSERT_NE(ui->gameOverPanel.Get(), nullptr);
    EXPECT_FALSE(ui->gameOverPanel->ActiveSelf());
    te.Run(3.6);
    EXPECT_TRUE(ui->gameOverPanel->ActiveSelf());
}

TEST_P(EnemyControlHouseTest, APlayerWhoHidesWhenChasedIsNeverCaught) {
    // The player stands by the bed in the bedroom; the enemy, across the room
    // and facing away, turns on its way to the door and sees him from more
    // than the catch distance.
    LoadHouse(Vec3(2.8f, 0, 11.6f), 90, Vec3(6.5f, 0, 13.5f), 63);
    int chases = 0;
    bool wasChased = false;
    float farthestAfterAChase = 0.0f;
    for (int i = 0; i < 60 * 120; ++i) {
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
    ASSERT_EQ(chases, 1) << "seen again while hiding";
    EXPECT_TRUE(player->isHiding);
    EXPECT_FALSE(te->FindPath("Enemy/CatchObject")->ActiveSelf());
    EXPECT_FALSE(ui->gameOverPanel->ActiveSelf());
    // Once the chase was over the enemy went back to its rounds.
    EXPECT_GT(farthestAfterAChase, 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EnemyControlHouseTest, ::testing::Values(1u, 7u, 42u),
                         [](const ::testing::TestParamInfo<uint64_t>& i) {
                             return "seed" + std::to_string(i.param);
                         });

// The enemy draws its waits, next points and stuns from the engine's seeded
// random source: the same seed repeats the same hunt, frame for frame.
TEST(EnemyControlHouseSeedTest, TheSameSeedRepeatsTheSameHunt) {
    auto hunt = [](uint64_t seed) {
        test::TestEngineOptions o;
        o.seed = seed;
        o.contentDir = test::ContentDir();
        o.installSystems = true;
        test::TestEngine te(o);
        RegisterGameTypes(te->Types());
        te.LoadText("TestHouse", HouseWithEnemy(Vec3(-4.4f, 0, 5.4f), 135, Vec3(6, 0, 12.5f), 180));
        SceneObject* enemy = te->FindWithTag("Enemy");
        std::vector<Vec3> track;
        for (int i = 0; i < 60 * 40; ++i) {
            te.Frames(1);
            if (i % 30 == 0) track.push_back(enemy->Position());
        }
        return track;
    };
    const std::vector<Vec3> first = hunt(7);
    EXPECT_EQ(hunt(7), first);
    EXPECT_NE(hunt(1), first);
}

}  // namespace
}  // namespace hh::enemytest
