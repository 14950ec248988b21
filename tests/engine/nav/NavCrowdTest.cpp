/*
 * Drives NavCrowd through its public calls on baked test levels and checks what it reports. A
 * typical test builds its own crowd on a mesh, adds an agent, sets a destination and then steps
 * Update in 1/60 s slices, reading state, position, velocity and remaining distance between steps.
 * Agents are known by integer id, with -1 meaning refusal, and crowds are fresh in each test, so
 * agent state never carries over. The house and corridor meshes do carry over, as they are shared
 * by the whole program. Expected times and distances follow from simple kinematics with a top
 * speed of 3.5 m/s and an acceleration of 8 m/s².
 */
#include "engine/nav/NavCrowd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/support/NavTestLevels.h"

namespace hh {
namespace {

// One 60 Hz frame. Loop bounds below are written as 60 times seconds, so 60 * 15 steps are 15 s of
// simulated time, independent of the wall clock.
constexpr float kDt = 1.0f / 60.0f;
using State = NavCrowd::AgentState;

// Returns the mesh by value, so the fatal gtest assertions, which need a void function, cannot be
// used here. A failed bake aborts the whole program instead, after printing the reason, since no
// test on that level could mean anything.
NavMesh BakeLevel(const NavGeometry& g) {
    std::string error;
    auto mesh = NavMesh::Bake(g.Vertices(), g.Indices(), {}, &error);
    if (!mesh) {
        std::fprintf(stderr, "test level failed to bake: %s\n", error.c_str());
        std::abort();
    }
    // The optional is about to go out of scope, so the mesh is moved out of it.
    return std::move(*mesh);
}

// Baked once per test program: the levels never change.
NavMesh& House() {
    // A function-local static bakes at the first call, so a filtered run that never asks for this
    // level does not pay for it. The reference is mutable and shared: a test that altered the mesh
    // would change the results of the tests after it.
    static NavMesh mesh = BakeLevel(navtest::TwoFloorHouse());
    return mesh;
}
NavMesh& Corridor() {
    static NavMesh mesh = BakeLevel(navtest::Corridor());
    return mesh;
}

// Leaves y out, so that climbing or small height differences in the mesh do not count as speed or
// distance on the ground.
float Horizontal(Vec3 v) {
    return glm::length(Vec2(v.x, v.z));
}
float HorizontalDistance(Vec3 a, Vec3 b) {
    return Horizontal(a - b);
}

// Steps until the agent arrives or `seconds` pass; returns the simulated time used.
float RunUntilArrived(NavCrowd& crowd, int id, float seconds) {
    // The state is checked before the first step, so an agent that is already Arrived gives 0 with
    // no update at all. A result below `seconds` proves arrival; a result at or above it usually
    // means time ran out, though the last step may still have brought the agent in, so callers
    // check the state as well.
    float t = 0.0f;
    while (t < seconds && crowd.State(id) != State::Arrived) {
        crowd.Update(kDt);
        t += kDt;
    }
    return t;
}

TEST(NavCrowdTest, AgentIsSnappedOntoTheMesh) {
    NavCrowd crowd(House());
    ASSERT_TRUE(crowd.IsValid());
    // Starts 0.8 m above the floor, so the snap has to move the agent down while leaving x alone.
    // Height gets a tolerance of 0.11 m against 1 mm for x, because the baked surface need not lie
    // exactly at floor level.
    const int id = crowd.AddAgent({5.0f, 0.8f, 12.0f}, {});
    ASSERT_GE(id, 0);
    EXPECT_EQ(crowd.State(id), State::Idle);
    EXPECT_NEAR(crowd.Position(id).y, 0.0f, 0.11f);
    EXPECT_NEAR(crowd.Position(id).x, 5.0f, 1e-3f);
    EXPECT_FALSE(crowd.HasPath(id));
    EXPECT_EQ(crowd.RemainingDistance(id), 0.0f);
    EXPECT_EQ(crowd.Velocity(id), Vec3(0.0f));

    crowd.Update(1.0f);
    EXPECT_EQ(crowd.Position(id).x, 5.0f) << "an idle agent must not drift";
}

TEST(NavCrowdTest, AgentOffTheMeshStaysPutUntilWarped) {
    NavCrowd crowd(House());
    const Vec3 outside{30.0f, 0.0f, 8.0f};
    // A finite point with no mesh nearby still yields a valid id. The agent then exists in the
    // OffMesh state, refuses destinations and keeps its exact position through updates.
    const int id = crowd.AddAgent(outside, {});
    ASSERT_GE(id, 0);
    EXPECT_EQ(crowd.State(id), State::OffMesh);
    EXPECT_FALSE(crowd.SetDestination(id, {10.0f, 0.0f, 8.0f}));
    crowd.Update(0.5f);
    EXPECT_EQ(crowd.Position(id), outside);

    // A warp that finds no mesh fails and leaves the agent OffMesh; the next one lands and turns
    // it Idle, after which destinations are accepted again.
    EXPECT_FALSE(crowd.Warp(id, {40.0f, 0.0f, 8.0f}));
    EXPECT_EQ(crowd.State(id), State::OffMesh);
    ASSERT_TRUE(crowd.Warp(id, {10.0f, 0.5f, 8.0f}));
    EXPECT_EQ(crowd.State(id), State::Idle);
    EXPECT_TRUE(crowd.SetDestination(id, {10.0f, 0.0f, 12.0f}));
}

TEST(NavCrowdTest, AddAgentRefusesBadParametersAndAFullCrowd) {
    // Room for two agents with a radius of at most 0.6 m. The radius of 0.7 below breaks that
    // limit, and the third good agent breaks the count.
    NavCrowd crowd(House(), 2, 0.6f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        NavCrowd::AgentParams params;
    };
    // Each set differs from the defaults in one field, so a refusal can be pinned on that field.
    NavCrowd::AgentParams wide, negativeSpeed, nanAccel, zeroHeight;
    wide.radius = 0.7f;
    negativeSpeed.maxSpeed = -1.0f;
    nanAccel.acceleration = nan;
    zeroHeight.height = 0.0f;
    for (const Case& c :
         {Case{"radius over the crowd's maximum", wide}, Case{"negative speed", negativeSpeed},
          Case{"NaN acceleration", nanAccel}, Case{"zero height", zeroHeight}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(crowd.AddAgent({5.0f, 0.0f, 12.0f}, c.params), -1);
    }
    // A NaN position is refused outright, unlike a finite one off the mesh, which gets an id. The
    // count of 0 afterwards shows that refused agents hold no slot; otherwise the two good ones
    // below might not fit.
    EXPECT_EQ(crowd.AddAgent({nan, 0.0f, 12.0f}, {}), -1);
    EXPECT_EQ(crowd.AgentCount(), 0);

    EXPECT_GE(crowd.AddAgent({5.0f, 0.0f, 12.0f}, {}), 0);
    EXPECT_GE(crowd.AddAgent({7.0f, 0.0f, 12.0f}, {}), 0);
    EXPECT_EQ(crowd.AddAgent({9.0f, 0.0f, 12.0f}, {}), -1);
    EXPECT_EQ(crowd.AgentCount(), 2);

    // Zero capacity or a maximum radius that is not positive gives an invalid crowd rather than a
    // crash, and adding to such a crowd returns -1.
    EXPECT_FALSE(NavCrowd(House(), 0).IsValid());
    EXPECT_FALSE(NavCrowd(House(), 8, 0.0f).IsValid());
    EXPECT_EQ(NavCrowd(House(), 8, -1.0f).AddAgent({5.0f, 0.0f, 12.0f}, {}), -1);
}

// Slots are reused but ids are not. A caller holding the id of a removed agent must get neutral
// answers (None, false, a zero position) and must not be able to steer whichever agent now sits in
// that slot.
TEST(NavCrowdTest, RemovedAgentsIdNeverNamesALaterAgent) {
    NavCrowd crowd(House(), 4);
    const int first = crowd.AddAgent({5.0f, 0.0f, 12.0f}, {});
    const int other = crowd.AddAgent({8.0f, 0.0f, 12.0f}, {});
    ASSERT_TRUE(crowd.SetDestination(other, {8.0f, 0.0f, 14.0f}));
    EXPECT_TRUE(crowd.RemoveAgent(first));
    EXPECT_FALSE(crowd.RemoveAgent(first));
    EXPECT_FALSE(crowd.Contains(first));
    EXPECT_EQ(crowd.State(first), State::None);
    EXPECT_EQ(crowd.AgentCount(), 1);

    const int reused = crowd.AddAgent({3.0f, 0.0f, 12.0f}, {});  // takes the freed slot
    ASSERT_GE(reused, 0);
    EXPECT_NE(reused, first);
    EXPECT_FALSE(crowd.SetDestination(first, {3.0f, 0.0f, 14.0f}));
    // The result is ignored on purpose: what matters is that the new agent is still at x = 3 and
    // was not carried to x = 10 through the stale id.
    crowd.Warp(first, {10.0f, 0.0f, 10.0f});
    EXPECT_NEAR(crowd.Position(reused).x, 3.0f, 1e-3f);
    EXPECT_EQ(crowd.Position(first), Vec3(0.0f));
    EXPECT_FALSE(crowd.HasPath(reused));

    // The remaining agent is unaffected and still walks.
    EXPECT_TRUE(crowd.HasPath(other));
    // Finishing below the limit is the proof of arrival, as a timeout would return at least 5.
    EXPECT_LT(RunUntilArrived(crowd, other, 5.0f), 5.0f);
    // Ids that were never handed out, negative or very large, must read as None too.
    EXPECT_EQ(crowd.State(-1), State::None);
    EXPECT_EQ(crowd.State(1 << 30), State::None);
}

TEST(NavCrowdTest, AgentWalksUpTheStairsToTheUpperFloor) {
    NavCrowd crowd(House());
    const Vec3 start{2.0f, 0.0f, 12.0f}, goal{16.0f, 3.2f, 12.0f};
    const int id = crowd.AddAgent(start, {});
    ASSERT_TRUE(crowd.SetDestination(id, goal));
    EXPECT_TRUE(crowd.HasPath(id));
    EXPECT_TRUE(crowd.PathComplete(id));
    // Planned at once: the distance is known before the first step.
    const float planned = House().PathLength(start, goal);
    // Remaining distance is measured along the path over the stairs, so it is compared with the
    // mesh's own path length and not with the straight line between the points.
    EXPECT_NEAR(crowd.RemainingDistance(id), planned, 0.05f);

    float highest = 0.0f;
    float t = 0.0f;
    while (t < 30.0f && crowd.State(id) != State::Arrived) {
        crowd.Update(kDt);
        t += kDt;
        highest = std::max(highest, crowd.Position(id).y);
        // The upper floor is at 3.2 m, so this leaves 0.15 m of slack. Checked at every step, it
        // catches an agent that hops above the surface on the way, which the final position would
        // not show.
        ASSERT_LE(crowd.Position(id).y, 3.35f);
    }
    ASSERT_EQ(crowd.State(id), State::Arrived) << "after " << t << " s at " << crowd.Position(id).x << " "
                                               << crowd.Position(id).y << " " << crowd.Position(id).z;
    // 3.5 m/s along the path, plus time to speed up, turn corners and slow down at the end.
    EXPECT_LT(t, planned / 3.5f + 4.0f);
    EXPECT_LT(glm::distance(crowd.Position(id), goal), 0.15f);
    EXPECT_LT(crowd.RemainingDistance(id), 0.06f);
    EXPECT_EQ(crowd.Velocity(id), Vec3(0.0f));
    EXPECT_TRUE(crowd.HasPath(id)) << "arriving keeps the path until it is reset";
}

TEST(NavCrowdTest, DestinationOffTheMeshGoesToTheNearestPointOnIt) {
    // The mesh ends about one agent radius, 0.4 m, short of a wall. That is why a target at x = -1
    // is expected at 0.4, and one inside the partition at 11.6.
    struct Case {
        const char* name;
        Vec3 target;
        Vec3 expected;  // roughly
    };
    const Case cases[] = {
        {"inside the partition wall", {12.1f, 1.0f, 4.0f}, {11.6f, 0.0f, 4.0f}},
        {"in the air", {8.0f, 1.6f, 12.0f}, {8.0f, 0.0f, 12.0f}},
        {"beyond the outer wall", {-1.0f, 0.0f, 12.0f}, {0.4f, 0.0f, 12.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavCrowd crowd(House());
        const int id = crowd.AddAgent({6.0f, 0.0f, 6.0f}, {});
        ASSERT_TRUE(crowd.SetDestination(id, c.target));
        ASSERT_TRUE(crowd.Destination(id));
        // Destination reports the snapped point, not the requested one. The path is complete for
        // the same reason: it reaches the point the target was moved to.
        EXPECT_LT(glm::distance(*crowd.Destination(id), c.expected), 0.25f);
        EXPECT_TRUE(crowd.PathComplete(id));
        RunUntilArrived(crowd, id, 20.0f);
        EXPECT_EQ(crowd.State(id), State::Arrived);
        EXPECT_LT(glm::distance(crowd.Position(id), c.expected), 0.3f);
    }
}

TEST(NavCrowdTest, DestinationFarFromTheMeshIsRefusedAndTheOldPathKept) {
    // The search for a nearby mesh point has a limited reach. A target beyond it, or one that is
    // not finite, makes SetDestination return false and must leave the earlier destination and
    // path working, so the walk to x = 10 still finishes.
    NavCrowd crowd(House());
    const int id = crowd.AddAgent({6.0f, 0.0f, 6.0f}, {});
    ASSERT_TRUE(crowd.SetDestination(id, {10.0f, 0.0f, 6.0f}));
    EXPECT_FALSE(crowd.SetDestination(id, {10.0f, 12.0f, 6.0f}));  // high above the roof
    EXPECT_FALSE(crowd.SetDestination(id, {40.0f, 0.0f, 6.0f}));
    EXPECT_FALSE(crowd.SetDestination(id, {std::numeric_limits<float>::infinity(), 0.0f, 6.0f}));
    ASSERT_TRUE(crowd.Destination(id));
    EXPECT_NEAR(crowd.Destination(id)->x, 10.0f, 1e-3f);
    RunUntilArrived(crowd, id, 5.0f);
    EXPECT_NEAR(crowd.Position(id).x, 10.0f, 0.06f);
}

TEST(NavCrowdTest, UnreachableDestinationLeadsToTheNearestReachablePoint) {
    NavGeometry g = navtest::Floor();
    // A closed box room, x 14 .. 19, z 2 .. 6.
    g.AddBox({13.8f, 0.0f, 2.0f}, {14.0f, 3.0f, 6.0f});
    g.AddBox({19.0f, 0.0f, 2.0f}, {19.2f, 3.0f, 6.0f});
    g.AddBox({13.8f, 0.0f, 1.8f}, {19.2f, 3.0f, 2.0f});
    g.AddBox({13.8f, 0.0f, 6.0f}, {19.2f, 3.0f, 6.2f});
    NavMesh mesh = BakeLevel(g);
    NavCrowd crowd(mesh);
    const int id = crowd.AddAgent({5.0f, 0.0f, 4.0f}, {});
    // Accepted although no route exists, because the floor inside the room is part of the mesh.
    // HasPath and PathComplete together tell this case apart: there is a path, but it stops short.
    ASSERT_TRUE(crowd.SetDestination(id, {16.5f, 0.0f, 4.0f}));
    EXPECT_TRUE(crowd.HasPath(id));
    EXPECT_FALSE(crowd.PathComplete(id));
    RunUntilArrived(crowd, id, 20.0f);
    // Reaching the end of a partial path counts as Arrived, so callers who need the real goal must
    // look at PathComplete as well.
    EXPECT_EQ(crowd.State(id), State::Arrived);
    // Outside the room, against its south or north wall, 2.6 m from the goal (the wall is 0.2 m
    // thick and the agent keeps its 0.4 m radius off it); the east and west walls are farther.
    const Vec3 p = crowd.Position(id);
    // From the goal at z = 4 it is 2 m to the inner face, plus 0.2 m of wall and 0.4 m of radius,
    // which puts the agent at z = 1.4 or 6.6. Through the east or west wall the same sum gives 2.5
    // + 0.2 + 0.4 = 3.1 m.
    EXPECT_NEAR(HorizontalDistance(p, {16.5f, 0.0f, 4.0f}), 2.6f, 0.15f) << p.x << " " << p.z;
    // North and south are equally near, so either side is accepted.
    EXPECT_TRUE(p.z < 2.0f || p.z > 6.0f) << p.z;
}

TEST(NavCrowdTest, SpeedReachesButNeverExceedsMaxSpeed) {
    for (float maxSpeed : {1.5f, 3.5f, 6.0f}) {
        SCOPED_TRACE(maxSpeed);
        NavCrowd crowd(Corridor());
        NavCrowd::AgentParams params;
        params.maxSpeed = maxSpeed;
        const int id = crowd.AddAgent({2.0f, 0.0f, 8.0f}, params);
        ASSERT_TRUE(crowd.SetDestination(id, {18.0f, 0.0f, 8.0f}));
        float fastest = 0.0f, fastestReported = 0.0f;
        float cruiseDistance = 0.0f, cruiseTime = 0.0f;
        Vec3 last = crowd.Position(id);
        // Capped at 20 s so that a stuck agent fails the test instead of hanging it. The slowest
        // case needs about 16 / 1.5 = 10.7 s.
        for (int i = 0; i < 60 * 20 && crowd.State(id) != State::Arrived; ++i) {
            crowd.Update(kDt);
            const Vec3 now = crowd.Position(id);
            // Speed is worked out from positions as well as read from Velocity, since a jump in
            // position would not have to show in the reported value.
            const float speed = HorizontalDistance(now, last) / kDt;
            fastest = std::max(fastest, speed);
            fastestReported = std::max(fastestReported, Horizontal(crowd.Velocity(id)));
            // Averages over the middle of the walk only, clear of speeding up and slowing down.
            // Even at 6 m/s, reaching full speed at 8 m/s² takes 6² / 16 = 2.25 m, so the agent is
            // cruising from about x = 4.25.
            if (now.x > 7.0f && now.x < 13.0f) {
                cruiseDistance += HorizontalDistance(now, last);
                cruiseTime += kDt;
            }
            last = now;
        }
        EXPECT_EQ(crowd.State(id), State::Arrived);
        EXPECT_LE(fastest, maxSpeed * 1.01f);
        EXPECT_LE(fastestReported, maxSpeed * 1.01f);
        // Guards the division below, and fails if the agent never crossed the middle stretch.
        ASSERT_GT(cruiseTime, 0.0f);
        EXPECT_NEAR(cruiseDistance / cruiseTime, maxSpeed, maxSpeed * 0.03f);
    }
}

TEST(NavCrowdTest, SpeedAndAccelerationCanChangeOnTheWay) {
    NavCrowd crowd(Corridor());
    const int id = crowd.AddAgent({2.0f, 0.0f, 8.0f}, {});
    ASSERT_TRUE(crowd.SetDestination(id, {18.0f, 0.0f, 8.0f}));
    // From rest, the speed grows at the acceleration: 8 m/s² for 0.25 s is 2 m/s.
    for (int i = 0; i < 15; ++i) crowd.Update(kDt);
    EXPECT_NEAR(Horizontal(crowd.Velocity(id)), 2.0f, 0.15f);
    // Full speed needs 3.5 / 8 = 0.44 s from rest, so one more second is ample.
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);
    EXPECT_NEAR(Horizontal(crowd.Velocity(id)), 3.5f, 0.1f);

    crowd.SetAcceleration(id, 2.0f);
    crowd.SetSpeed(id, 1.0f);
    crowd.Update(0.5f);  // slows at 2 m/s²: 1 m/s less
    EXPECT_NEAR(Horizontal(crowd.Velocity(id)), 2.5f, 0.15f);
    // From 2.5 down to 1 m/s at 2 m/s² takes 0.75 s, which fits in this second.
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);
    EXPECT_NEAR(Horizontal(crowd.Velocity(id)), 1.0f, 0.05f);
    EXPECT_EQ(crowd.Params(id).maxSpeed, 1.0f);
    EXPECT_EQ(crowd.Params(id).acceleration, 2.0f);

    crowd.SetSpeed(id, 0.0f);
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);
    EXPECT_EQ(Horizontal(crowd.Velocity(id)), 0.0f);
    // By now the agent has covered about 7 m of the 16 m, so standing still here comes from the
    // zero speed and not from the end of the path.
    EXPECT_EQ(crowd.State(id), State::Moving) << "held still on the way is not arrived";
}

TEST(NavCrowdTest, StopsAtTheStoppingDistanceAndRestartsWhenTheTargetMovesAway) {
    NavCrowd crowd(Corridor());
    NavCrowd::AgentParams params;
    params.stoppingDistance = 2.0f;
    const int id = crowd.AddAgent({2.0f, 0.0f, 8.0f}, params);
    ASSERT_TRUE(crowd.SetDestination(id, {12.0f, 0.0f, 8.0f}));
    RunUntilArrived(crowd, id, 10.0f);
    ASSERT_EQ(crowd.State(id), State::Arrived);
    EXPECT_NEAR(crowd.Position(id).x, 10.0f, 0.1f);
    // Remaining distance counts to the target itself, not to the halting point, so it settles at
    // the stopping distance rather than at 0.
    EXPECT_NEAR(crowd.RemainingDistance(id), 2.0f, 0.1f);
    EXPECT_EQ(crowd.Velocity(id), Vec3(0.0f));

    // It stays halted over time and while the same target is set again every frame.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(crowd.SetDestination(id, {12.0f, 0.0f, 8.0f}));
        crowd.Update(kDt);
    }
    EXPECT_EQ(crowd.State(id), State::Arrived);
    EXPECT_NEAR(crowd.Position(id).x, 10.0f, 0.1f);

    // A small nudge inside the restart margin keeps it still; a real move sets it off again.
    ASSERT_TRUE(crowd.SetDestination(id, {12.05f, 0.0f, 8.0f}));
    crowd.Update(kDt);
    EXPECT_EQ(crowd.State(id), State::Arrived);
    ASSERT_TRUE(crowd.SetDestination(id, {15.0f, 0.0f, 8.0f}));
    crowd.Update(kDt);
    crowd.Update(kDt);
    EXPECT_EQ(crowd.State(id), State::Moving);
    EXPECT_GT(Horizontal(crowd.Velocity(id)), 0.0f);
    RunUntilArrived(crowd, id, 10.0f);
    ASSERT_EQ(crowd.State(id), State::Arrived);
    // The target at 15 less the stopping distance of 2.
    EXPECT_NEAR(crowd.Position(id).x, 13.0f, 0.1f);

    // A shorter stopping distance releases it too.
    crowd.SetStoppingDistance(id, 0.5f);
    RunUntilArrived(crowd, id, 10.0f);
    // The agent may still read Arrived right after the change, in which case the call above
    // returns without stepping. This update lets the crowd notice the shorter distance, and the
    // second call then walks the rest, to 15 - 0.5 = 14.5.
    crowd.Update(kDt);
    RunUntilArrived(crowd, id, 10.0f);
    EXPECT_NEAR(crowd.Position(id).x, 14.5f, 0.1f);
}

TEST(NavCrowdTest, ChasingATargetSetEveryFrameIsSmooth) {
    // The target runs ahead at 3 m/s; the agent, faster, must close in without ever stuttering.
    NavCrowd crowd(House());
    const int id = crowd.AddAgent({2.0f, 0.0f, 4.0f}, {});
    Vec3 target{6.0f, 0.0f, 4.0f};
    float slowestCruise = std::numeric_limits<float>::max();
    for (int i = 0; i < 60 * 3; ++i) {
        target.z += 3.0f * kDt;
        ASSERT_TRUE(crowd.SetDestination(id, target));
        crowd.Update(kDt);
        // Skips the first second, in which the agent is still gaining speed. After that, a replan
        // that lost speed, even for one frame, would pull the minimum below 3.3.
        if (i > 60) slowestCruise = std::min(slowestCruise, Horizontal(crowd.Velocity(id)));
    }
    EXPECT_GT(slowestCruise, 3.3f);
    // The gap was 4 m at the start, so the chaser must have gained on the target.
    EXPECT_LT(HorizontalDistance(crowd.Position(id), target), 4.0f);
    EXPECT_NEAR(crowd.Destination(id)->z, target.z, 1e-3f);
}

TEST(NavCrowdTest, ChasingAroundTheWallFollowsAFreshPath) {
    // The target walks from one ground-floor room to the other through the door; small per-frame
    // moves extend the path, and the agent must still end up beside the target.
    NavCrowd crowd(House());
    NavCrowd::AgentParams params;
    params.stoppingDistance = 1.0f;
    const int id = crowd.AddAgent({8.0f, 0.0f, 3.0f}, params);
    Vec3 target{10.0f, 0.0f, 3.0f};
    for (int i = 0; i < 60 * 8; ++i) {
        // The target takes 2.3 s to go from z = 3 to 7.6, then 3 s from x = 10 to 16. It stands
        // still for the rest of the 8 s, which gives the agent time to catch up.
        if (target.z < 7.6f) {
            target.z += 2.0f * kDt;
        } else if (target.x < 16.0f) {
            target.x += 2.0f * kDt;
        }
        ASSERT_TRUE(crowd.SetDestination(id, target));
        crowd.Update(kDt);
    }
    RunUntilArrived(crowd, id, 5.0f);
    EXPECT_EQ(crowd.State(id), State::Arrived);
    // Past the partition, so the agent went through the door instead of halting across the wall
    // from the target.
    EXPECT_GT(crowd.Position(id).x, 12.2f);
    EXPECT_NEAR(crowd.RemainingDistance(id), 1.0f, 0.1f);
    // Compares the much-extended path with a freshly planned one. Detours left over from the
    // target's earlier positions would make the first longer.
    EXPECT_NEAR(crowd.RemainingDistance(id), House().PathLength(crowd.Position(id), target), 0.15f);
}

TEST(NavCrowdTest, HeadingTurnsTowardTheVelocityAtTheAngularSpeed) {
    NavCrowd crowd(Corridor());
    NavCrowd::AgentParams params;
    // Given in degrees per second, while headings are in radians. At 90 the turn is limited to 1.5
    // degrees a step.
    params.angularSpeed = 90.0f;
    params.heading = 0.0f;  // facing +z, across the corridor
    const int id = crowd.AddAgent({2.0f, 0.0f, 8.0f}, params);
    ASSERT_TRUE(crowd.SetDestination(id, {18.0f, 0.0f, 8.0f}));  // along +x: yaw pi/2
    float previous = crowd.Heading(id);
    for (int i = 0; i < 30; ++i) {
        crowd.Update(kDt);
        // The plain difference is enough here because the heading goes from 0 to pi/2 and does not
        // wrap.
        EXPECT_LE(std::abs(crowd.Heading(id) - previous), glm::radians(90.0f) * kDt + 1e-5f);
        previous = crowd.Heading(id);
    }
    // Turning at the full rate for 0.5 s would give 45 degrees; the lower bound leaves room for a
    // delayed start.
    EXPECT_GT(crowd.Heading(id), glm::radians(20.0f));
    EXPECT_LT(crowd.Heading(id), glm::radians(50.0f));
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);
    EXPECT_NEAR(crowd.Heading(id), glm::radians(90.0f), glm::radians(2.0f));

    // Walking back (-x) turns it through pi; the heading stays within (-pi, pi]. The walk ends before
    // the 2 s turn does, and the turn finishes standing.
    ASSERT_TRUE(crowd.SetDestination(id, {2.0f, 0.0f, 8.0f}));
    for (int i = 0; i < 240; ++i) {
        crowd.Update(kDt);
        EXPECT_GT(crowd.Heading(id), -glm::pi<float>());
        EXPECT_LE(crowd.Heading(id), glm::pi<float>());
    }
    // Near 90 degrees in size and negative, which together mean -pi/2, facing -x.
    EXPECT_NEAR(std::abs(crowd.Heading(id)), glm::radians(90.0f), glm::radians(2.0f));
    EXPECT_LT(crowd.Heading(id), 0.0f);

    // 3 pi is pi plus one full turn. It must come back as pi and not -pi, as the range is closed
    // at its upper end only.
    crowd.SetHeading(id, 3.0f * glm::pi<float>());
    EXPECT_NEAR(crowd.Heading(id), glm::pi<float>(), 1e-5f);
}

TEST(NavCrowdTest, WarpMovesAtOnceAndDropsThePath) {
    NavCrowd crowd(House());
    const int id = crowd.AddAgent({2.0f, 0.0f, 12.0f}, {});
    ASSERT_TRUE(crowd.SetDestination(id, {10.0f, 0.0f, 12.0f}));
    for (int i = 0; i < 30; ++i) crowd.Update(kDt);
    // Makes sure the agent is really moving, so that the zero velocity after the warp means
    // something.
    ASSERT_GT(Horizontal(crowd.Velocity(id)), 1.0f);

    ASSERT_TRUE(crowd.Warp(id, {16.0f, 3.5f, 10.0f}));  // upstairs, a little above the floor
    EXPECT_NEAR(crowd.Position(id).x, 16.0f, 1e-3f);
    EXPECT_NEAR(crowd.Position(id).y, 3.2f, 0.11f);
    EXPECT_EQ(crowd.State(id), State::Idle);
    EXPECT_FALSE(crowd.HasPath(id));
    EXPECT_EQ(crowd.Velocity(id), Vec3(0.0f));
    const Vec3 warped = crowd.Position(id);
    for (int i = 0; i < 30; ++i) crowd.Update(kDt);
    // Exact equality: any velocity or path surviving the warp would shift the agent.
    EXPECT_EQ(crowd.Position(id), warped);

    // It plans from where it now is.
    ASSERT_TRUE(crowd.SetDestination(id, {16.0f, 3.2f, 14.0f}));
    RunUntilArrived(crowd, id, 5.0f);
    EXPECT_LT(glm::distance(crowd.Position(id), Vec3(16.0f, 3.2f, 14.0f)), 0.15f);
}

TEST(NavCrowdTest, ResetPathBrakesToAStop) {
    NavCrowd crowd(Corridor());
    const int id = crowd.AddAgent({2.0f, 0.0f, 8.0f}, {});
    ASSERT_TRUE(crowd.SetDestination(id, {18.0f, 0.0f, 8.0f}));
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);
    const float x = crowd.Position(id).x;
    // The path and destination go at once and the state turns Idle, but the velocity does not:
    // unlike a warp, the agent brakes at its acceleration over the following updates.
    crowd.ResetPath(id);
    EXPECT_FALSE(crowd.HasPath(id));
    EXPECT_EQ(crowd.RemainingDistance(id), 0.0f);
    EXPECT_FALSE(crowd.Destination(id));
    EXPECT_EQ(crowd.State(id), State::Idle);
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);
    EXPECT_EQ(Horizontal(crowd.Velocity(id)), 0.0f);
    // Braking from 3.5 m/s at 8 m/s² takes about 0.77 m.
    EXPECT_NEAR(crowd.Position(id).x - x, 0.77f, 0.15f);
}

TEST(NavCrowdTest, TwoAgentsPassEachOtherInTheCorridor) {
    NavCrowd crowd(Corridor());
    // Both start on the same centre line and head for each other's starting point, so neither can
    // arrive without someone giving way.
    const int a = crowd.AddAgent({2.0f, 0.0f, 8.0f}, {});
    const int b = crowd.AddAgent({18.0f, 0.0f, 8.0f}, {});
    ASSERT_TRUE(crowd.SetDestination(a, {18.0f, 0.0f, 8.0f}));
    ASSERT_TRUE(crowd.SetDestination(b, {2.0f, 0.0f, 8.0f}));
    float closest = 100.0f;
    for (int i = 0; i < 60 * 15; ++i) {
        crowd.Update(kDt);
        // Sampled after every step, because the closest moment is in the middle of the walk and
        // the end positions say nothing about it.
        closest = std::min(closest, HorizontalDistance(crowd.Position(a), crowd.Position(b)));
        if (crowd.State(a) == State::Arrived && crowd.State(b) == State::Arrived) break;
    }
    EXPECT_EQ(crowd.State(a), State::Arrived);
    EXPECT_EQ(crowd.State(b), State::Arrived);
    EXPECT_GT(closest, 0.6f);  // they steered round each other rather than pushing through
    EXPECT_LT(HorizontalDistance(crowd.Position(a), {18.0f, 0.0f, 8.0f}), 0.15f);
    EXPECT_LT(HorizontalDistance(crowd.Position(b), {2.0f, 0.0f, 8.0f}), 0.15f);
}

// Builds a new crowd for each call but uses the shared house mesh, so state left behind in the
// mesh by one run would also show as a difference in the next. The trace alternates: a at even
// indices, b at odd ones.
std::vector<Vec3> RunScenario() {
    NavCrowd crowd(House());
    NavCrowd::AgentParams chaser;
    chaser.stoppingDistance = 0.8f;
    const int a = crowd.AddAgent({2.0f, 0.0f, 12.0f}, {});
    const int b = crowd.AddAgent({3.0f, 0.0f, 14.0f}, chaser);
    crowd.SetDestination(a, {16.0f, 3.2f, 12.0f});
    std::vector<Vec3> trace;
    for (int i = 0; i < 60 * 12; ++i) {
        // Aims at where a stood before this step, so the chaser replans in each frame and the run
        // covers pathfinding as well as steering.
        crowd.SetDestination(b, crowd.Position(a));
        crowd.Update(kDt);
        trace.push_back(crowd.Position(a));
        trace.push_back(crowd.Position(b));
    }
    return trace;
}

TEST(NavCrowdTest, IdenticalRunsGiveIdenticalPositions) {
    const std::vector<Vec3> first = RunScenario();
    const std::vector<Vec3> second = RunScenario();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Exact comparison, stopping at the first difference because later steps would only repeat
        // it. Index 7, for example, is agent b in step 3.
        ASSERT_EQ(first[i], second[i]) << "step " << i / 2;
    }
    // And the run did something: both ended upstairs.
    EXPECT_GT(first[first.size() - 2].y, 3.0f);
    EXPECT_GT(first.back().y, 3.0f);
}

TEST(NavCrowdTest, LongFrameIsSplitIntoSteps) {
    NavCrowd crowd(Corridor());
    const int id = crowd.AddAgent({2.0f, 0.0f, 8.0f}, {});
    ASSERT_TRUE(crowd.SetDestination(id, {18.0f, 0.0f, 8.0f}));
    crowd.Update(1.0f);
    // A single 1 s step would leave it at 8 m/s² × 1 s (capped at 3.5) and moved 3.5 m at once.
    EXPECT_NEAR(crowd.Position(id).x - 2.0f,
                0.5f * 8.0f * (3.5f / 8.0f) * (3.5f / 8.0f) + 3.5f * (1.0f - 3.5f / 8.0f), 0.2f);
    // Zero, negative and NaN time steps must not poison the position; a NaN let in once would stay
    // in every later sum.
    crowd.Update(0.0f);
    crowd.Update(-1.0f);
    crowd.Update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isfinite(crowd.Position(id).x));
}

TEST(NavCrowdTest, MovedCrowdKeepsItsAgents) {
    NavCrowd crowd(House());
    const int id = crowd.AddAgent({2.0f, 0.0f, 12.0f}, {});
    // Ids remain valid in the new crowd. The old object must still answer calls: it reports itself
    // invalid and refuses agents, and its Update has only to return.
    NavCrowd moved = std::move(crowd);
    EXPECT_TRUE(moved.Contains(id));
    EXPECT_FALSE(crowd.IsValid());
    EXPECT_EQ(crowd.AddAgent({2.0f, 0.0f, 12.0f}, {}), -1);
    crowd.Update(kDt);
    EXPECT_TRUE(moved.SetDestination(id, {4.0f, 0.0f, 12.0f}));
}

}  // namespace
}  // namespace hh
