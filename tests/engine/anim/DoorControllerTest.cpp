// The door controller of the game's content (animations/door.json), driven
// through its one bool "OpenDoor" as the door behaviour drives it.
#include <gtest/gtest.h>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

// A 60 Hz frame. Run() steps by this amount and kMaxStep is worked out from it, so the two must
// stay in step for the per-frame limit to hold.
constexpr double kDt = 1.0 / 60.0;
// The yaw in degrees of the fully open leaf. With a swing of 0.8 s, kMaxStep below comes to 95 *
// 1.5 / 0.8 / 60, about 2.97 degrees a frame.
constexpr float kOpenYaw = 95.0f;
// The steepest frame of an uninterrupted swing: smoothstep's peak slope is 1.5.
constexpr float kMaxStep = kOpenYaw * 1.5f / 0.8f * static_cast<float>(kDt);

class DoorControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene text names an Animator component, so the types are registered and the system
        // added before the text is loaded.
        RegisterAnimTypes(te->Types());
        te->AddSystem(std::make_unique<AnimationSystem>());
        // The frame stands turned in the level; the leaf's yaw is local to it.
        te.LoadText("door", R"({"objects": [{"name": "Frame", "rotation": [0, 30, 0], "position": [4, 0, 2],
            "children": [{"name": "Leaf", "position": [0.45, 0, 0],
                          "components": [{"type": "Animator", "controller": "door"}]}]}]})");
        leaf = te->FindPath("Frame/Leaf");
        // A failed ASSERT leaves SetUp at once and the test body is skipped, so a null leaf is not
        // dereferenced on the next line.
        ASSERT_TRUE(leaf);
        door = leaf->GetComponent<Animator>();
        ASSERT_TRUE(door);
        ASSERT_TRUE(door->Controller());
        te.Frames(1);
    }

    // Taken from the local rotation, so the Frame's own 30 degrees stay out of it: closed reads 0,
    // not 30.
    float Yaw() const { return ToEulerDegrees(leaf->LocalRotation()).y; }

    // Runs `seconds`, returning the largest yaw change in one frame.
    float Run(double seconds) {
        float biggest = 0.0f, last = Yaw();
        // Adding 0.5 rounds to the nearest frame count, so 0.4 s is 24 frames even if the division
        // lands just below 24.
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5); i < n; ++i) {
            te.Frames(1, kDt);
            biggest = std::max(biggest, std::abs(Yaw() - last));
            last = Yaw();
        }
        // A result of exactly 0 means the yaw was identical from frame to frame, which is how the
        // tests recognise a door at rest.
        return biggest;
    }

    test::TestEngine te{{.contentDir = test::ContentDir()}};
    // Both pointers refer to objects that live in te's scene; the fixture does not own them.
    SceneObject* leaf = nullptr;
    Animator* door = nullptr;
};

TEST_F(DoorControllerTest, StartsClosed) {
    EXPECT_EQ(door->CurrentStateName(), "Closed");
    EXPECT_NEAR(Yaw(), 0.0f, 1e-4f);
    EXPECT_FALSE(door->GetBool("OpenDoor"));
    // Only the leaf's rotation is animated: where it hangs stays the scene's.
    EXPECT_EQ(leaf->LocalPosition(), Vec3(0.45f, 0, 0));
}

TEST_F(DoorControllerTest, OpensToItsOpenPoseAndStays) {
    door->SetBool("OpenDoor", true);
    // Half of the 0.8 s swing, where smoothstep gives about 47.5 degrees; the limits of 20 and 75
    // leave generous room around that.
    Run(0.4);
    EXPECT_EQ(door->CurrentStateName(), "Opening");
    EXPECT_GT(Yaw(), 20.0f);
    EXPECT_LT(Yaw(), 75.0f);
    // Brings the total to 1.0 s, past the end of the swing, and begins near its steepest point,
    // where the step limit matters most.
    EXPECT_LE(Run(0.6), kMaxStep + 1e-3f);
    EXPECT_EQ(door->CurrentStateName(), "Open");
    EXPECT_NEAR(Yaw(), kOpenYaw, 0.01f);
    uint64_t version = leaf->PoseVersion();
    EXPECT_EQ(Run(5.0), 0.0f);
    EXPECT_EQ(door->CurrentStateName(), "Open");
    EXPECT_NEAR(Yaw(), kOpenYaw, 0.01f);
    EXPECT_EQ(leaf->PoseVersion(), version);  // a resting door is not rewritten
    // Asking again for what it already does changes nothing.
    door->SetBool("OpenDoor", true);
    EXPECT_EQ(Run(1.0), 0.0f);
}

TEST_F(DoorControllerTest, ClosesBackToItsClosedPoseAndStays) {
    door->SetBool("OpenDoor", true);
    Run(1.5);
    door->SetBool("OpenDoor", false);
    // Just long enough to see the state between the two rests; the next run makes it 1.1 s in all,
    // so the swing is over by then.
    Run(0.1);
    EXPECT_EQ(door->CurrentStateName(), "Closing");
    EXPECT_LE(Run(1.0), kMaxStep + 1e-3f);
    EXPECT_EQ(door->CurrentStateName(), "Closed");
    EXPECT_NEAR(Yaw(), 0.0f, 0.01f);
    EXPECT_EQ(Run(3.0), 0.0f);
    EXPECT_NEAR(Yaw(), 0.0f, 0.01f);
}

TEST_F(DoorControllerTest, ReversingMidwayTurnsBackFromTheCurrentAngle) {
    // Every moment lies inside the 0.8 s swing, from its slow start to its slow end, so there is
    // still a swing to interrupt.
    for (double at : {0.05, 0.3, 0.4, 0.55, 0.75}) {
        for (bool whileOpening : {true, false}) {
            // Start from rest at the far end of the swing being interrupted.
            door->SetBool("OpenDoor", !whileOpening);
            Run(1.5);
            door->SetBool("OpenDoor", whileOpening);
            Run(at);
            float before = Yaw();
            // Without a swing in progress here the reversal below would test nothing, so the case
            // ends at once.
            ASSERT_EQ(door->CurrentStateName(), whileOpening ? "Opening" : "Closing");
            door->SetBool("OpenDoor", !whileOpening);
            // A single frame, to catch a jump. Opening for 0.3 s gives about 30 degrees; a closing
            // swing begun from its own start at 95 would leap some 65 degrees, against the 2.97
            // allowed.
            te.Frames(1, kDt);
            float after = Yaw();
            EXPECT_LE(std::abs(after - before), kMaxStep + 1e-3f)
                << "at " << at << " opening " << whileOpening;
            // ... and the door now heads the other way.
            te.Frames(3, kDt);
            if (whileOpening)
                EXPECT_LT(Yaw(), before) << "at " << at;
            else
                EXPECT_GT(Yaw(), before) << "at " << at;
            EXPECT_LE(Run(1.5), kMaxStep + 1e-3f);
            EXPECT_EQ(door->CurrentStateName(), whileOpening ? "Closed" : "Open");
            EXPECT_NEAR(Yaw(), whileOpening ? 0.0f : kOpenYaw, 0.01f);
        }
    }
}

TEST_F(DoorControllerTest, ManyQuickTogglesNeverJumpAndEndInTheLastAskedState) {
    float biggest = 0.0f;
    for (int i = 0; i < 12; ++i) {
        door->SetBool("OpenDoor", i % 2 == 0);
        // The run lengths cycle through 0.1, 0.15 and 0.2 s, all shorter than a full swing, so the
        // turns fall at varied angles.
        biggest = std::max(biggest, Run(0.1 + 0.05 * (i % 3)));
    }
    // The last pass of the loop, i = 11, asked for closed, so this is one more reversal and not a
    // repeat.
    door->SetBool("OpenDoor", true);
    biggest = std::max(biggest, Run(1.5));
    EXPECT_LE(biggest, kMaxStep + 1e-3f);
    EXPECT_EQ(door->CurrentStateName(), "Open");
    EXPECT_NEAR(Yaw(), kOpenYaw, 0.01f);
}

TEST_F(DoorControllerTest, TimeScaleZeroStopsTheDoorWhereItIs) {
    door->SetBool("OpenDoor", true);
    Run(0.4);
    float yaw = Yaw();
    te->SetTimeScale(0.0);
    EXPECT_EQ(Run(1.0), 0.0f);
    door->SetBool("OpenDoor", false);  // asked while paused: still nothing moves
    EXPECT_EQ(Run(1.0), 0.0f);
    EXPECT_EQ(Yaw(), yaw);
    // The state is held along with the pose: the request made during the pause has not started a
    // transition.
    EXPECT_EQ(door->CurrentStateName(), "Opening");
    te->SetTimeScale(1.0);
    // The bool set during the pause was kept, so the door closes without being asked again.
    Run(1.5);
    EXPECT_EQ(door->CurrentStateName(), "Closed");
    EXPECT_NEAR(Yaw(), 0.0f, 0.01f);
}

TEST_F(DoorControllerTest, HalfTimeScaleTakesTwiceAsLong) {
    te->SetTimeScale(0.5);
    door->SetBool("OpenDoor", true);
    Run(1.2);  // 0.6 s of game time
    EXPECT_EQ(door->CurrentStateName(), "Opening");
    // Another 0.3 s of game time makes 0.9 s, past the 0.8 s swing.
    Run(0.6);
    EXPECT_EQ(door->CurrentStateName(), "Open");
}

TEST_F(DoorControllerTest, EveryDoorSharesOneControllerButSwingsOnItsOwn) {
    SceneObject* other = te->Instantiate(*te->FindPath("Frame"), Vec3(0, 0, 8), Quat(1, 0, 0, 0));
    Animator* second = other->FindChild("Leaf")->GetComponent<Animator>();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Controller(), door->Controller());
    second->SetBool("OpenDoor", true);
    Run(1.5);
    EXPECT_NEAR(ToEulerDegrees(other->FindChild("Leaf")->LocalRotation()).y, kOpenYaw, 0.01f);
    // The bool belongs to each Animator, so setting it on the copy leaves the first door shut
    // although both use the same controller.
    EXPECT_NEAR(Yaw(), 0.0f, 1e-4f);
    // Read through the type's registered field, the controller comes back as the name the scene
    // text gave it.
    EXPECT_EQ(te->Types().Find("Animator")->FindField("controller")->get(*door), Json("door"));
}

}  // namespace
}  // namespace hh
