// The minimap camera keeps straight above the object named "Player".
#include <gtest/gtest.h>

#include "game/enemy/MinimapCameraScript.h"
#include "support/EnemyTestScenes.h"

namespace hh::enemytest {
namespace {

struct HeightCase {
    const char* what;
    // Spliced in right after the component's type string, so a non-empty value must begin with a
    // comma; an empty one leaves the component's own default height in force.
    const char* fields;  // the camera's MinimapCameraScript fields in scene data
    float height;
};

class MinimapCameraScriptTest : public EnemyTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(MinimapCameraScriptTest, TheCameraStaysExactlyFollowHeightAboveThePlayer) {
    const HeightCase& c = GetParam();
    Load({Ground(), Player(Vec3(1, 0, 2)),
          // Tagged as the player but not named so: not followed.
          R"({"name": "Decoy", "tag": "Player", "position": [5, 0, 5]})",
          R"({"name": "MinimapCamera", "position": [0, 50, 0], "rotation": [90, 30, 0],
              "components": [{"type": "MinimapCameraScript")" +
              std::string(c.fields) + "}]}"});
    SceneObject* camera = te->FindByName("MinimapCamera");
    // Taken before the first frame, so a turn made during start-up would show as well.
    const Quat turned = camera->Rotation();
    Step();
    EXPECT_EQ(camera->GetComponent<MinimapCameraScript>()->followTarget.Get(), playerObject) << c.what;
    for (Vec3 to : {Vec3(-3, 0, 4), Vec3(6, 0, -2), Vec3(0, 0, 0)}) {
        playerObject->SetPosition(to);
        Step();
        // Read back after the step rather than taken from `to`, so the exact comparison holds even
        // if the frame itself shifts the player. With him at (-3, 0, 4) and a height of 40.5, the
        // camera must be at (-3, 40.5, 4).
        const Vec3 p = playerObject->Position();
        EXPECT_EQ(camera->Position(), p + Vec3(0, c.height, 0)) << c.what;
    }
    // q and -q are the same rotation, hence the absolute value; 1 means no turn at all.
    EXPECT_GT(std::abs(glm::dot(camera->Rotation(), turned)), 1.0f - 1e-6f) << "the rotation was touched";
}

INSTANTIATE_TEST_SUITE_P(Heights, MinimapCameraScriptTest,
                         ::testing::Values(HeightCase{"the default", "", 110.0f},
                                           HeightCase{"the scene's", R"(, "followHeight": 40.5)", 40.5f}),
                         [](const ::testing::TestParamInfo<HeightCase>& i) {
                             // Names must be unique within a suite: a third case would also become
                             // "FromScene" and clash.
                             return std::string(i.index == 0 ? "Default" : "FromScene");
                         });

// "Hero" has only the tag, so following by tag would move the camera off (0, 50, 0).
TEST(MinimapCameraScriptAlone, WithoutAnObjectNamedPlayerTheCameraStaysPut) {
    test::TestEngineOptions o;
    o.installSystems = true;
    test::TestEngine te(o);
    RegisterGameTypes(te->Types());
    te.LoadText("t", R"({"objects": [{"name": "Hero", "tag": "Player", "position": [3, 0, 3]},
        {"name": "MinimapCamera", "position": [0, 50, 0], "components": [{"type": "MinimapCameraScript"}]}]})");
    te.Frames(5);
    EXPECT_EQ(te->FindByName("MinimapCamera")->Position(), Vec3(0, 50, 0));
}

}  // namespace
}  // namespace hh::enemytest
