// Where the ears are: the first shown listener in the scene's order, followed
// as listeners are shown, hidden and destroyed.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

class AudioListenerTest : public ::testing::Test {
protected:
    AudioListenerTest() : te(Options()) {}
    // Static because the constructor calls it to build te, before the fixture's members exist.
    static test::TestEngineOptions Options() {
        test::TestEngineOptions o;
        // Ears() goes through the engine's AudioSystem, which has to be installed for that.
        o.installSystems = true;
        return o;
    }
    // Reads the position the mixer holds. It is brought up to date by a frame, hence the
    // te.Frames(1) between every change and its check.
    Vec3 Ears() { return AudioSystem::Of(*te)->GetMixer().ListenerPosition(); }
    test::TestEngine te;
};

TEST_F(AudioListenerTest, TheEarsFollowTheFirstShownListener) {
    // The hiding place's view comes first in the scene and starts hidden, as in a level.
    te.LoadText("s", R"({"objects": [
        {"name": "HideView", "active": false, "position": [5, 0.3, 0], "components": [{"type": "AudioListener"}]},
        {"name": "Eyes", "position": [1, 1.6, 2], "components": [{"type": "AudioListener"}]}]})");
    // HideView starts inactive, hence the extra true in this lookup.
    SceneObject* hide = te->FindByName("HideView", true);
    SceneObject* eyes = te->FindByName("Eyes");
    te.Frames(1);
    EXPECT_EQ(Ears(), Vec3(1, 1.6f, 2));
    eyes->SetPosition({3, 1.6f, 2});
    te.Frames(1);
    EXPECT_EQ(Ears(), Vec3(3, 1.6f, 2)) << "a moving listener is followed";
    hide->SetActive(true);
    te.Frames(1);
    EXPECT_EQ(Ears(), Vec3(5, 0.3f, 0)) << "two shown: the first in the scene's order";
    eyes->SetActive(false);
    // Moved in the same step in which the other is hidden, so the check shows the ears on this
    // listener's new position.
    hide->SetPosition({6, 0.3f, 0});
    te.Frames(1);
    EXPECT_EQ(Ears(), Vec3(6, 0.3f, 0));
    eyes->SetActive(true);
    hide->SetActive(false);
    te.Frames(1);
    EXPECT_EQ(Ears(), Vec3(3, 1.6f, 2)) << "the other again once the first is hidden";
    te->Destroy(eyes);
    // This frame runs with no listener shown at all: one is destroyed and the other is still
    // hidden.
    te.Frames(1);
    // The object is gone, so the pointer is cleared before it can be used again.
    eyes = nullptr;
    hide->SetActive(true);
    te.Frames(1);
    EXPECT_EQ(Ears(), Vec3(6, 0.3f, 0)) << "a destroyed listener is forgotten";
}

TEST_F(AudioListenerTest, ANewSceneBringsItsOwnEars) {
    te.LoadText("a", R"({"objects": [{"name": "Eyes", "position": [1, 2, 3], "components": [{"type": "AudioListener"}]}]})");
    te.Frames(1);
    EXPECT_EQ(Ears(), Vec3(1, 2, 3));
    // Both scenes call their listener Eyes, so the differing x, 1 against 7, is what tells the new
    // ears from the old.
    te.LoadText("b", R"({"objects": [{"name": "Eyes", "position": [7, 2, 3], "components": [{"type": "AudioListener"}]}]})");
    te.Frames(1);
    EXPECT_EQ(Ears(), Vec3(7, 2, 3));
}

}  // namespace
}  // namespace hh
