// The enemy in small scenes with real physics and navigation: patrol, sight,
// chase, catch, stun and floor markers.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "support/EnemyTestScenes.h"

namespace hh::enemytest {
namespace {

// ---------------------------------------------------------------- patrol

class EnemyPatrolTest : public EnemyTest {};

TEST_F(EnemyPatrolTest, WithNoPatrolPointsItStandsWhereItWasPlaced) {
    Load({Ground(), Enemy(Vec3(2, 0, 3), 90)});
    ASSERT_NE(enemy, nullptr);
    const Vec3 start = enemyObject->Position();
    for (int i = 0; i < 240; ++i) {
        Step();
        ASSERT_LT(agent->CurrentSpeed(), 0.01f);
        ASSERT_FALSE(enemyObject->GetComponent<AudioSource>()->IsPlaying());
    }
    EXPECT_LT(Flat(enemyObject->Position(), start), 0.02f);
    EXPECT_FALSE(enemy->isWaiting);
    EXPECT_FLOAT_EQ(enemyObject->GetComponent<Animator>()->GetFloat("WalkSpeed"), 0.0f);
}

TEST_F(EnemyPatrolTest, TheFirstFrameSetsItsFieldsAndHidesMarkersAndCatchObject) {
    Load({Ground(), Enemy(Vec3(0, 0, 0), 0, R"("patrolIndex": 3, "catchDistance": 1.0)")});
    EXPECT_TRUE(te->FindPath("Enemy/CatchObject")->ActiveSelf());  // before the first frame
    Step();
    EXPECT_EQ(enemy->patrolIndex, 0);
    EXPECT_FLOAT_EQ(enemy->catchDistance, 3.05f);
    EXPECT_FALSE(te->FindPath("Enemy/CatchObject")->ActiveSelf());
    EXPECT_FALSE(te->FindPath("Enemy/HigherFloorMarker")->ActiveSelf());
    EXPECT_FALSE(te->FindPath("Enemy/LowerFloorMarker")->ActiveSelf());
    EXPECT_EQ(enemy->agent.Get(), agent);
    EXPECT_EQ(enemy->animator.Get(), enemyObject->GetComponent<Animator>());
    EXPECT_EQ(enemy->audioSource.Get(), enemyObject->GetComponent<AudioSource>());
}

// Walks to each point in turn; an arrival closer than 0.51 starts one wait
// of the drawn length, and the next index is the next draw.
TEST_F(EnemyPatrolTest, ArrivalStartsOneWaitOfARandomLengthThenTheNextPointIsDrawn) {
    Load({Ground(), Marker("P0", Vec3(6, 0, 0)), Marker("P1", Vec3(-6, 0, 4)), Marker("P2", Vec3(0, 0, -7)),
          Enemy(Vec3(0, 0, 0), 0, R"("patrolPoints": ["P0", "P1", "P2"])")});
    // The enemy is the only one drawing from the engine's random source.
    Random draws(7);
    const std::vector<SceneObject*> points{te->FindByName("P0"), te->FindByName("P1"), te->FindByName("P2")};
    int target = 0;
    for (int visit = 0; visit < 4; ++visit) {
        ASSERT_TRUE(RunUntil([&] { return enemy->isWaiting; }, 20.0)) << "visit " << visit;
        EXPECT_EQ(enemy->patrolIndex, target);
        EXPECT_LT(glm::distance(enemyObject->Position(), points[static_cast<size_t>(target)]->Position()),
                  0.51f);
        EXPECT_FLOAT_EQ(enemyObject->GetComponent<Animator>()->GetFloat("WalkSpeed"), 0.0f);
        const double began = Now();
        const float wait = draws.Range(1.1f, 5.2f);
        const int next = draws.Range(0, 3);
        int starts = 0;
        bool was = true;
        while (Now() - began < wait + 0.5) {
            Step();
            if (enemy->isWaiting && !was) ++starts;
            was = enemy->isWaiting;
            if (!enemy->isWaiting) break;
        }
        EXPECT_EQ(starts, 0) << "a second wait started during the first";
        ASSERT_FALSE(enemy->isWaiting);
        EXPECT_NEAR(Now() - began, wait, 1.5 / 60.0);
        EXPECT_EQ(enemy->patrolIndex, next);
        if (next == target) {
            // The same point again: the wait restarts at once, standing there.
            Step();
            EXPECT_TRUE(enemy->isWaiting);
        }
        target = next;
    }
}

TEST_F(EnemyPatrolTest, ASinglePointIsWaitedAtAgainAndAgain) {
    Load({Ground(), Marker("P0", Vec3(4, 0, 0)), Enemy(Vec3(0, 0, 0), 0, R"("patrolPoints": ["P0"])")});
    ASSERT_TRUE(RunUntil([&] { return enemy->isWaiting; }, 10.0));
    const Vec3 point = te->FindByName("P0")->Position();
    int waits = 1;
    bool was = true;
    for (int i = 0; i < 60 * 14; ++i) {
        Step();
        if (enemy->isWaiting && !was) ++waits;
        was = enemy->isWaiting;
        EXPECT_EQ(enemy->patrolIndex, 0);
        // It finishes the step it was taking on arrival, then stays.
        ASSERT_LT(glm::distance(enemyObject->Position(), point), 0.51f);
    }
    EXPECT_GE(waits, 3);  // each wait is at most 5.2 s
    EXPECT_LT(agent->CurrentSpeed(), 0.01f);
}

TEST_F(EnemyPatrolTest, FootstepsStartOnlyWhileTheAgentMovesFasterThanTheThreshold) {
    te->Prefs().SetFloat("Volume", 0.25f);
    Load({Ground(), Marker("P0", Vec3(5, 0, 0)), Marker("P1", Vec3(-5, 0, 0)),
          Enemy(Vec3(0, 0, 0), 90, R"("patrolPoints": ["P0", "P1"])")});
    auto* source = enemyObject->GetComponent<AudioSource>();
    float speedBefore = 0.0f;
    bool playing = false;
    int starts = 0, waits = 0;
    bool waiting = false;
    for (int i = 0; i < 60 * 20; ++i) {
        Step();
        if (source->IsPlaying() && !playing) {
            ++starts;
            // The frame tick saw the speed the navigation left after the frame before.
            EXPECT_GT(speedBefore, 0.21f) << "frame " << i;
            EXPECT_EQ(source->clip.name, "footstep_enemy");
            // Before the first wait the volume is the scene's; then the "Volume" preference.
            EXPECT_FLOAT_EQ(source->volume, waits == 0 ? 1.0f : 0.25f);
        }
        if (enemy->isWaiting && !waiting) ++waits;
        waiting = enemy->isWaiting;
        playing = source->IsPlaying();
        speedBefore = agent->CurrentSpeed();
    }
    EXPECT_GE(starts, 4);
    EXPECT_GE(waits, 2);
}

// ---------------------------------------------------------------- sight

class EnemySightTest : public EnemyTest {
protected:
    // The enemy at the origin faces +z; the player stands `distance` away at
    // `angle` degrees from its forward direction, turning to the right.
    void PlaceAround(float angle, float distance, std::vector<std::string> more = {},
                     const std::string& enemyFields = "") {
        const float a = glm::radians(angle);
        std::vector<std::string> objects{Ground(80, 80), Enemy(Vec3(0, 0, 0), 0, enemyFields),
                                         Player(Vec3(distance * std::sin(a), 0, distance * std::cos(a)))};
        for (auto& m : more) objects.push_back(m);
        Load(objects);
    }
};

struct SightCase {
    const char* what;
    float angle;     // degrees from the enemy's forward direction
    float distance;  // metres
    bool seen;
};

class EnemySightAngleTest : public EnemySightTest, public ::testing::WithParamInterface<SightCase> {};

TEST_P(EnemySightAngleTest, ThePlayerIsSeenOutsideTheBlindConeBehind) {
    const SightCase& c = GetParam();
    PlaceAround(c.angle, c.distance);
    Step();
    EXPECT_EQ(enemy->isChasing, c.seen) << c.what;
    EXPECT_EQ(player->isChased, c.seen) << c.what;
    EXPECT_FLOAT_EQ(agent->speed, c.seen ? 5.0f : 2.0f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Angles, EnemySightAngleTest,
                         ::testing::Values(SightCase{"straight ahead", 0, 8, true},
                                           SightCase{"to the side", 90, 8, true},
                                           SightCase{"well behind the shoulder", 150, 8, true},
                                           SightCase{"just outside the blind cone", 158, 8, true},
                                           SightCase{"just inside the blind cone", 164, 8, false},
                                           SightCase{"straight behind", 180, 8, false},
                                           SightCase{"straight behind, close", 180, 1.0f, false},
                                           SightCase{"inside the cone, touching", 170, 0.85f, false},
                                           SightCase{"beyond the sight distance", 0, 33, false}),
                         [](const ::testing::TestParamInfo<SightCase>& i) {
                             std::string n = i.param.what;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(EnemySightTest, AWallBetweenHidesThePlayer) {
    PlaceAround(0, 10, {Box("Wall", Vec3(0, 1.5f, 5), Vec3(4, 3, 0.2f))});
    te.Frames(30);
    EXPECT_FALSE(enemy->isChasing);
    EXPECT_FALSE(player->isChased);
}

TEST_F(EnemySightTest, AHidingPlayerIsNotSeen) {
    PlaceAround(0, 6);
    player->isHiding = true;
    te.Frames(30);
    EXPECT_FALSE(enemy->isChasing);
    EXPECT_FALSE(player->isChased);
    EXPECT_FALSE(enemy->isRunning);
}

// Each ray passes through the layers of its own mask only. A wall on the
// "Furniture" layer stands between; a far wall behind the player stops rays
// that pass through him.
struct MaskCase {
    const char* what;
    const char* firstMask;
    const char* secondMask;
    bool wallBetween;
    bool seen;
    bool speedReset;  // the frame got past both rays: not seen sets 2.0
};

class EnemySightMaskTest : public EnemySightTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(EnemySightMaskTest, EachRayIgnoresTheLayersOfItsOwnMask) {
    const MaskCase& c = GetParam();
    std::vector<std::string> more;
    if (c.wallBetween) more.push_back(Box("Wall", Vec3(0, 1.5f, 5), Vec3(4, 3, 0.2f), "Furniture"));
    PlaceAround(
        0, 10, more,
        std::string(R"("firstSightMask": )") + c.firstMask + R"(, "secondSightMask": )" + c.secondMask);
    agent->SetSpeed(3.3f);  // a value the enemy itself never sets
    Step();
    EXPECT_EQ(enemy->isChasing, c.seen) << c.what;
    EXPECT_FLOAT_EQ(agent->speed, c.seen ? 5.0f : c.speedReset ? 2.0f : 3.3f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Masks, EnemySightMaskTest,
                         ::testing::Values(
                             // Open ground beyond the player: a ray through him hits nothing at all.
                             MaskCase{"first ray passes the player and meets nothing",
                                      R"(["Enemy", "Player"])", R"(["Enemy"])", false, false, false},
                             MaskCase{"second ray passes the player and meets nothing", R"(["Enemy"])",
                                      R"(["Enemy", "Player"])", false, false, false},
                             MaskCase{"first ray ignores the wall, the second stops at it",
                                      R"(["Enemy", "Furniture"])", R"(["Enemy"])", true, false, true},
                             MaskCase{"the second ray sees through the wall the first ray stops at",
                                      R"(["Enemy"])", R"(["Enemy", "Furniture"])", true, true, false},
                             MaskCase{"both see through the wall", R"(["Enemy", "Furniture"])",
                                      R"(["Enemy", "Furniture"])", true, true, false}),
                         [](const ::testing::TestParamInfo<MaskCase>& i) {
                             return "case" + std::to_string(i.index);
                         });

// ---------------------------------------------------------------- chase

class EnemyChaseTest : public EnemyTest {
protected:
    // The enemy at the origin faces the player `distance` ahead on open ground.
    void Face(float distance, const std::string& enemyFields = "", std::vector<std::string> more = {}) {
        std::vector<std::string> objects{Ground(70, 70), Enemy(Vec3(0, 0, 0), 0, enemyFields),
                                         Player(Vec3(0, 0, distance))};
        for (auto& m : more) objects.push_back(m);
        Load(objects);
    }
    // Steps until the chase flag changes from `from`; the game time then.
    double UntilChasing(bool to, double limit) {
        EXPECT_TRUE(RunUntil([&] { return enemy->isChasing == to; }, limit));
        return Now();
    }
};

struct ChaseCase {
    const char* what;
    bool hideAfterSighting;
};

class EnemyChaseLengthTest : public EnemyChaseTest, public ::testing::WithParamInterface<ChaseCase> {};

// Seeing the player again does not extend the chase; hiding does not end it.
TEST_P(EnemyChaseLengthTest, AChaseLastsThirteenAndAHalfSecondsFromTheFirstSighting) {
    const ChaseCase& c = GetParam();
    Face(14);
    Step();
    ASSERT_TRUE(enemy->isChasing);
    const double began = Now();
    if (c.hideAfterSighting) player->isHiding = true;
    float fastest = 0.0f;
    while (enemy->isChasing && Now() - began < 20.0) {
        ASSERT_EQ(player->isChased, enemy->isChasing);
        ASSERT_TRUE(enemy->isRunning);
        ASSERT_FLOAT_EQ(agent->speed, 5.0f);
        fastest = std::max(fastest, agent->CurrentSpeed());
        Step();
    }
    EXPECT_NEAR(Now() - began, 13.5, 1.5 / 60.0) << c.what;
    EXPECT_FALSE(player->isChased);
    EXPECT_GT(fastest, 4.5f);
    Step();
    if (c.hideAfterSighting) {
        // Both rays still meet the hiding player: not seen, back to walking.
        EXPECT_FALSE(enemy->isChasing);
        EXPECT_FALSE(enemy->isRunning);
        EXPECT_FLOAT_EQ(agent->speed, 2.0f);
    } else {
        // Still in view: a new chase the frame after.
        EXPECT_TRUE(enemy->isChasing);
        EXPECT_TRUE(player->isChased);
    }
}

INSTANTIATE_TEST_SUITE_P(Chases, EnemyChaseLengthTest,
                         ::testing::Values(ChaseCase{"in view all along", false}, ChaseCase{"hiding", true}),
                         [](const ::testing::TestParamInfo<ChaseCase>& i) {
                             return i.param.hideAfterSighting ? std::string("Hiding") : std::string("InView");
                         });

// After a chase the enemy keeps running where it ran until a frame in which
// both rays hit and the player is not seen.
TEST_F(EnemyChaseTest, AfterTheChaseItKeepsRunningUntilBothRaysHitWithoutASighting) {
    Face(14);
    Step();
    ASSERT_TRUE(enemy->isChasing);
    player->isHiding = true;
    te.Run(12.0);
    enemy->sightDistance = 0.2f;  // the rays now meet nothing
    ASSERT_TRUE(RunUntil([&] { return !enemy->isChasing; }, 3.0));
    for (int i = 0; i < 30; ++i) {
        Step();
        ASSERT_TRUE(enemy->isRunning);
        ASSERT_FLOAT_EQ(agent->speed, 5.0f);
    }
    enemy->sightDistance = 30.0f;
    Step();
    EXPECT_FALSE(enemy->isRunning);
    EXPECT_FLOAT_EQ(agent->speed, 2.0f);
}

// ---------------------------------------------------------------- catch

class EnemyCatchTest : public EnemyChaseTest {};

TEST_F(EnemyCatchTest, ItCatchesThePlayerOnceCloserThanTheCatchDistanceAndStopsShortOfHim) {
    Face(12);
    SceneObject* catchObject = te->FindPath("Enemy/CatchObject");
    std::vector<float> distances;
    for (int i = 0; i < 60 * 6 && !player->isCaught; ++i) {
        Step();
        distances.push_back(glm::distance(enemyObject->Position(), playerObject->Position()));
        if (!player->isCaught) {
            ASSERT_FALSE(catchObject->ActiveSelf());
        }
    }
    ASSERT_TRUE(player->isCaught);
    ASSERT_GE(distances.size(), 3u);
    // The frame tick measured the distance the frame before had left.
    EXPECT_LT(distances[distances.size() - 2], 3.05f);
    EXPECT_GE(distances[distances.size() - 3], 3.05f);
    EXPECT_TRUE(catchObject->ActiveSelf());
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 3.2f);
    // Shown again only if the catch ran again: it does not, the player is caught.
    catchObject->SetActive(false);
    te.Run(1.0);
    // Already inside the stopping distance, it brakes to a halt in front of him.
    EXPECT_LT(agent->CurrentSpeed(), 0.05f);
    const float stood = Flat(enemyObject->Position(), playerObject->Position());
    EXPECT_GT(stood, 2.0f);
    te.Run(2.0);
    EXPECT_FALSE(catchObject->ActiveSelf());
    EXPECT_TRUE(enemy->isChasing);
    EXPECT_NEAR(Flat(enemyObject->Position(), playerObject->Position()), stood, 0.02f);
}

struct NoCatchCase {
    const char* what;
    bool hides, caught, won;
};

class EnemyNoCatchTest : public EnemyCatchTest, public ::testing::WithParamInterface<NoCatchCase> {};

TEST_P(EnemyNoCatchTest, NoCatchWhileThePlayerHidesOrTheGameIsOver) {
    const NoCatchCase& c = GetParam();
    Face(-10);  // behind the enemy, unseen, while the player's first frame resets his flags
    Step();
    ASSERT_FALSE(enemy->isChasing);
    player->isCaught = c.caught;
    player->isLevelWon = c.won;
    playerObject->SetPosition(Vec3(0, 0, 10));
    Step();
    ASSERT_TRUE(enemy->isChasing);
    player->isHiding = c.hides;
    float closest = 100.0f;
    while (enemy->isChasing) {
        Step();
        closest = std::min(closest, glm::distance(enemyObject->Position(), playerObject->Position()));
        ASSERT_FALSE(te->FindPath("Enemy/CatchObject")->ActiveSelf()) << c.what;
        ASSERT_EQ(player->isCaught, c.caught) << c.what;
    }
    EXPECT_LT(closest, 3.05f) << c.what;
    // A hiding player is run up to; otherwise the enemy halts in front of him.
    EXPECT_FLOAT_EQ(agent->stoppingDistance, c.hides ? 0.1f : 3.2f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Guards, EnemyNoCatchTest,
                         ::testing::Values(NoCatchCase{"hiding", true, false, false},
                                           NoCatchCase{"already caught", false, true, false},
                                           NoCatchCase{"level won", false, false, true}),
                         [](const ::testing::TestParamInfo<NoCatchCase>& i) {
                             return std::string(i.param.hides ? "Hiding" : i.param.caught ? "Caught" : "Won");
                         });

// ---------------------------------------------------------------- stun

class EnemyStunTest : public EnemyChaseTest {
protected:
    // A box that flies at the enemy's chest from `ahead` metres in front of it.
    static std::string Item(const std::string& name, const std::string& tag, bool gravity) {
        return R"({"name": ")" + name + R"(", "tag": ")" + tag +
               R"(", "layer": "Pick", "position": [0, -10, 0],
                   "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
                                  {"type": "Rigidbody", "mass": 0.5, "useGravity": )" +
               std::string(gravity ? "true" : "false") + "}]}";
    }
    void Throw(const std::string& name, float speed, float ahead = 0.5f) {
        SceneObject* item = te->FindByName(name);
        const Vec3 at = enemyObject->Position() + enemyObject->Forward() * ahead + Vec3(0, 1.2f, 0);
        item->SetPosition(at);
        PhysicsSystem::Of(*te)->Sync();
        item->GetComponent<Rigidbody>()->SetVelocity(-enemyObject->Forward() * speed);
    }
    Animator* Anim() { return enemyObject->GetComponent<Animator>(); }
};

struct ThrowCase {
    const char* what;
    const char* tag;
    bool gravity;
    float speed;
    bool stuns;
};

class EnemyThrowTest : public EnemyStunTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(EnemyThrowTest, OnlyAThrownItemFasterThanTheLimitStuns) {
    const ThrowCase& c = GetParam();
    Load({Ground(), Enemy(Vec3(0, 0, 0)), Item("Item", c.tag, c.gravity)});
    Step();
    Throw("Item", c.speed);
    te.Frames(12);
    EXPECT_EQ(enemy->isDizzy, c.stuns) << c.what;
    EXPECT_EQ(Anim()->GetBool("Dizzy"), c.stuns) << c.what;
    if (c.stuns) {
        EXPECT_FLOAT_EQ(agent->speed, 0.0f);
    }
    // It flew through the enemy's volume either way.
    EXPECT_LT(te->FindByName("Item")->Position().z, 0.3f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Throws, EnemyThrowTest,
                         ::testing::Values(ThrowCase{"thrown", "Pick", true, 6.0f, true},
                                           ThrowCase{"just over the limit", "Pick", true, 3.2f, true},
                                           ThrowCase{"carried (gravity off)", "Pick", false, 6.0f, false},
                                           ThrowCase{"tossed gently", "Pick", true, 1.5f, false},
                                           ThrowCase{"not an item", "Untagged", true, 6.0f, false}),
                         [](const ::testing::TestParamInfo<ThrowCase>& i) {
                             return "case" + std::to_string(i.index);
                         });

TEST_F(EnemyStunTest, ASecondHitDuringAStunNeitherExtendsNorRestartsIt) {
    Load({Ground(), Marker("P0", Vec3(0, 0, 6)), Enemy(Vec3(0, 0, 0), 0), Item("First", "Pick", true),
          Item("Second", "Pick", true)});
    Step();
    Throw("First", 6.0f);
    ASSERT_TRUE(RunUntil([&] { return enemy->isDizzy; }, 0.5));
    const double began = Now();
    // Nothing else draws from the engine's random source in this scene.
    Random draws(7);
    const float length = draws.Range(2.8f, 7.2f);
    te.Run(1.0);
    Throw("Second", 6.0f);
    te.Frames(12);
    EXPECT_LT(te->FindByName("Second")->Position().z, -0.4f);  // it went through
    while (enemy->isDizzy && Now() - began < 10.0) {
        ASSERT_FLOAT_EQ(agent->speed, 0.0f);
        ASSERT_TRUE(Anim()->GetBool("Dizzy"));
        Step();
    }
    EXPECT_NEAR(Now() - began, length, 1.5 / 60.0);
    EXPECT_FALSE(Anim()->GetBool("Dizzy"));
    // No second stun was drawn (one running on unseen would cut a later stun short).
    EXPECT_EQ(te->Rng().NextU32(), draws.NextU32());
}

TEST_F(EnemyStunTest, AStunnedEnemyStandsStillAndARunningChaseResumesAtFullSpeed) {
    Face(14, "", {Item("Item", "Pick", true)});
    Step();
    ASSERT_TRUE(enemy->isChasing);
    player->isHiding = true;
    te.Run(0.5);
    ASSERT_GT(agent->CurrentSpeed(), 3.0f);
    Throw("Item", 6.0f, 0.9f);
    ASSERT_TRUE(RunUntil([&] { return enemy->isDizzy; }, 0.5));
    te.Run(1.0);
    EXPECT_LT(agent->CurrentSpeed(), 0.01f);  // braked to a stand
    const Vec3 stood = enemyObject->Position();
    while (enemy->isDizzy) {
        ASSERT_FLOAT_EQ(agent->speed, 0.0f);
        ASSERT_TRUE(enemy->isChasing);  // the chase's clock runs on
        Step();
    }
    EXPECT_LT(Flat(enemyObject->Position(), stood), 0.02f);
    Step();
    EXPECT_FLOAT_EQ(agent->speed, 5.0f);
    te.Run(0.5);
    EXPECT_GT(agent->CurrentSpeed(), 2.5f);
}

TEST_F(EnemyStunTest, AfterAStunWithoutAChaseTheNextFrameWithBothRaysHittingWalksAgain) {
    Load({Ground(), Enemy(Vec3(0, 0, 0)), Player(Vec3(0, 0, -8)), Item("Item", "Pick", true)});
    Step();
    ASSERT_FALSE(enemy->isChasing);  // the player stands behind it
    Throw("Item", 6.0f);
    ASSERT_TRUE(RunUntil([&] { return enemy->isDizzy; }, 0.5));
    ASSERT_TRUE(RunUntil([&] { return !enemy->isDizzy; }, 8.0));
    EXPECT_FLOAT_EQ(agent->speed, 0.0f);
    Step();
    EXPECT_FLOAT_EQ(agent->speed, 2.0f);
}

// Hiding the enemy's object ends its sequences; it comes back neither stuck
// dizzy nor chasing for ever, and the chase music stops with it.
TEST_F(EnemyStunTest, HiddenMidChaseAndStunTheEnemyComesBackFree) {
    Face(14, "", {Item("Item", "Pick", true)});
    Step();
    ASSERT_TRUE(enemy->isChasing);
    Throw("Item", 6.0f, 0.9f);
    ASSERT_TRUE(RunUntil([&] { return enemy->isDizzy; }, 0.5));
    enemyObject->SetActive(false);
    EXPECT_FALSE(player->isChased);
    EXPECT_FALSE(enemy->isChasing);
    EXPECT_FALSE(enemy->isDizzy);
    te.Run(1.0);
    enemyObject->SetActive(true);
    Step();
    EXPECT_FALSE(Anim()->GetBool("Dizzy"));
    EXPECT_TRUE(enemy->isChasing);  // a fresh chase: the player is in view
    EXPECT_TRUE(player->isChased);
    EXPECT_FLOAT_EQ(agent->speed, 5.0f);
}

TEST_F(EnemyStunTest, SwitchingOnlyTheBehaviourOffLetsItsSequencesRunOn) {
    Face(14, "", {Item("Item", "Pick", true)});
    Step();
    ASSERT_TRUE(enemy->isChasing);
    enemy->SetEnabled(false);
    EXPECT_TRUE(enemy->isChasing);
    EXPECT_TRUE(player->isChased);
    te.Run(14.0);
    EXPECT_FALSE(enemy->isChasing);
    EXPECT_FALSE(player->isChased);
}

// The figure's controller follows the enemy: idle while it stands, the
// walk/run blend at the agent's speed, the stunned sway while dizzy.
TEST_F(EnemyStunTest, TheFigureStandsWalksRunsAndReelsWithTheEnemy) {
    Log::TakeLines();
    Load({Ground(70, 70), Marker("P0", Vec3(0, 0, 6)), Enemy(Vec3(0, 0, 0), 0, R"("patrolPoints": ["P0"])"),
          Player(Vec3(0, 0, -20)), Item("Item", "Pick", true)});
    Animator* anim = Anim();
    SceneObject* leg = te->FindPath("Enemy/LegL");
    ASSERT_NE(leg, nullptr);
    te.Run(1.0);
    EXPECT_EQ(anim->CurrentStateName(), "Locomotion");
    EXPECT_NEAR(anim->GetFloat("WalkSpeed"), 2.0f, 0.05f);
    const Quat stride = leg->LocalRotation();
    te.Run(0.2);
    EXPECT_LT(std::abs(glm::dot(stride, leg->LocalRotation())), 0.9999f);  // the legs swing
    ASSERT_TRUE(RunUntil([&] { return enemy->isWaiting; }, 5.0));
    te.Run(0.5);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(anim->GetFloat("WalkSpeed"), 0.0f);
    // Turned toward the player by a chase, it runs.
    enemy->ChaseSequence();
    te.Run(1.5);
    EXPECT_EQ(anim->CurrentStateName(), "Locomotion");
    EXPECT_GT(anim->GetFloat("WalkSpeed"), 4.5f);
    Throw("Item", 6.0f, 0.9f);
    ASSERT_TRUE(RunUntil([&] { return enemy->isDizzy; }, 0.5));
    te.Run(0.5);
    EXPECT_EQ(anim->CurrentStateName(), "Dizzy");
    for (const std::string& line : Log::TakeLines())
        EXPECT_EQ(line.find("Animator"), std::string::npos) << line;  // every part of the figure was found
}

}  // namespace
}  // namespace hh::enemytest
