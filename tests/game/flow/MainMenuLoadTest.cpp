// A scene switch on a timer: the main menu loads 2.8 seconds of game time
// after the object is created; paused time does not count.
#include "game/flow/MainMenuLoad.h"

#include "game/flow/FlowFixture.h"

namespace hh::test {
namespace {

const char* kScene = R"({"objects": [{"name": "Splash", "components": [{"type": "MainMenuLoad"}]}]})";

class MainMenuLoadTest : public FlowFixture {
protected:
    MainMenuLoadTest() { AddEmpty("MainMenu"); }
};

TEST_F(MainMenuLoadTest, LoadsTheMenuAfter2Point8Seconds) {
    Load("Splash", kScene);
    te.Run(2.7);
    EXPECT_EQ(Scene(), "Splash");
    te.Run(0.2);
    EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(MainMenuLoadTest, PausedTimeDoesNotCount) {
    Load("Splash", kScene);
    te.Run(2.0);
    te->SetTimeScale(0.0);
    te.Run(5.0);
    EXPECT_EQ(Scene(), "Splash");
    te->SetTimeScale(1.0);
    te.Run(0.9);
    EXPECT_EQ(Scene(), "MainMenu");
}

}  // namespace
}  // namespace hh::test
