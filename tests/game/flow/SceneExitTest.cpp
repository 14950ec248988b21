// The escape key leaves for "SchoolSceneMenu" in the frame it goes down. The
// game ships no such scene: asking for it logs an error naming it and the
// running scene goes on.
#include "game/flow/SceneExit.h"

#include "engine/input/Input.h"
#include "game/flow/FlowFixture.h"

namespace hh::test {
namespace {

const char* kScene = R"({"objects": [{"name": "Exit", "components": [{"type": "SceneExit"}]}]})";

class SceneExitTest : public FlowFixture {
protected:
    void PressEscape() { Input::Of(*te)->Queue(InputEvent::KeyPressed(Key::Escape)); }
};

TEST_F(SceneExitTest, WithoutTheSceneTheErrorNamesItAndTheSceneRunsOn) {
    Load("Level", kScene);
    PressEscape();
    te.Frames(3);  // held for three frames: only the first is a key-down
    EXPECT_EQ(Scene(), "Level");
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"SchoolSceneMenu\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"Level\""), std::string::npos) << errors[0];
    // The scene still runs: its behaviour reacts to the next press.
    Input::Of(*te)->Queue(InputEvent::KeyReleased(Key::Escape));
    te.Frames(1);
    PressEscape();
    te.Frames(1);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(SceneExitTest, LoadsTheSchoolMenuWhenItExists) {
    AddEmpty("SchoolSceneMenu");
    Load("Level", kScene);
    te.Frames(2);
    EXPECT_EQ(Scene(), "Level");
    PressEscape();
    te.Frames(1);
    EXPECT_EQ(Scene(), "SchoolSceneMenu");
}

}  // namespace
}  // namespace hh::test
