// The hiding place's own camera: hidden until the player hides there, turned
// left and right by the look input with the stored sensitivity, unlimited and
// without pitch, every frame whether shown or not.
#include "game/player/HidingCam.h"

#include <cmath>

#include "game/player/PlayerFixture.h"

namespace hh::test {
namespace {

class HidingCamTest : public PlayerFixture {
protected:
    void LoadBed() {
        PlayerScene s;
        s.Objects(R"({"prefab": "bed", "position": [0, 0.9, 5], "rotation": [0, 30, 0]})");
        Load(s);
        bed = Get<HidingCam>("Bed");
        view = Obj("Bed/HideCamera");
    }
    /// The view's heading relative to its start, degrees.
    float Turned() { return ToEulerDegrees(glm::inverse(start) * view->LocalRotation()).y; }
    HidingCam* bed = nullptr;
    SceneObject* view = nullptr;
    Quat start = FromEulerDegrees(Vec3(0, -90, 0));  // the prefab's view faces along the bed
};

TEST_F(HidingCamTest, TheFirstFrameTakesTheFirstChildAndHidesIt) {
    LoadBed();
    EXPECT_EQ(bed->hideCameraObject.Get(), view);
    EXPECT_FALSE(view->ActiveSelf());
    EXPECT_LT(glm::length(Vec4(bed->hideCameraRotation.x, bed->hideCameraRotation.y,
                               bed->hideCameraRotation.z, bed->hideCameraRotation.w) -
                          Vec4(start.x, start.y, start.z, start.w)),
              1e-5f);
}

TEST_F(HidingCamTest, ActivatingShowsTheViewWithTheStoredSensitivity) {
    LoadBed();
    Prefs().SetFloat("Sensitivity", 7.5f);  // read on activation, not at the start
    bed->ActivateHideCamera();
    EXPECT_TRUE(view->ActiveSelf());
    EXPECT_EQ(bed->lookSensitivity, 7.5f);
    bed->DisActivateHideCamera();
    EXPECT_FALSE(view->ActiveSelf());
}

TEST_F(HidingCamTest, SwipingTurnsTheViewWithoutLimitOrPitch) {
    LoadBed();
    Prefs().SetFloat("Sensitivity", 10.0f);
    bed->ActivateHideCamera();
    Axis("Horizontal1", 20.0f, "controls");  // 20 units a frame: 10 degrees a frame
    Axis("Vertical1", 20.0f, "controls");    // no pitch
    Frames(9);
    EXPECT_NEAR(Turned(), 90.0f, 1e-2f);
    Frames(18);  // on to three quarters of a turn: no limit
    EXPECT_NEAR(Turned(), -90.0f, 1e-2f);
    EXPECT_NEAR(view->Forward().y, 0.0f, 1e-5f);
}

TEST_F(HidingCamTest, TheJoystickTurnsTheViewByItsValueTimesTheSensitivity) {
    Prefs().SetInt("ContrType", 1);
    LoadBed();
    Prefs().SetFloat("Sensitivity", 10.0f);
    bed->ActivateHideCamera();
    Axis("Horizontal1", -0.5f);
    Axis("Horizontal1", 20.0f, "controls");  // the touch area is not read
    Frames(6);
    EXPECT_NEAR(Turned(), -30.0f, 1e-2f);
}

TEST_F(HidingCamTest, TheViewTurnsEvenWhileHidden) {
    LoadBed();
    Prefs().SetFloat("Sensitivity", 10.0f);
    bed->ActivateHideCamera();
    bed->DisActivateHideCamera();
    Axis("Horizontal1", 20.0f, "controls");
    Frames(3);
    EXPECT_FALSE(view->ActiveSelf());
    EXPECT_NEAR(Turned(), 30.0f, 1e-2f);
}

TEST_F(HidingCamTest, WithoutAStoredSensitivityTheViewDoesNotTurn) {
    LoadBed();
    bed->ActivateHideCamera();
    Axis("Horizontal1", 20.0f, "controls");
    Frames(5);
    EXPECT_NEAR(Turned(), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace hh::test
