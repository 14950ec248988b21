// Scene files: prefabs with overrides, references, and every kind of fault
// refused with the file, the line, the object and what is wrong.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"
#include "game/GameTypes.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

// Checks that JSON scene and prefab text becomes live objects, and that faulty text is turned down
// with a precise message. Hinge carries one field of each kind the loader must convert: bool,
// number, object reference, component reference and layer mask. The fixture registers it, a layer
// name and a "door" prefab before each test, which then either loads a scene into the running
// engine or passes faulty text to Refused and examines the message. The closing test leaves the
// fixture aside and builds the real content with the game's own types.
struct Hinge : Component {
    bool isUnlocked = true;
    float angle = 0.0f;
    Ref<SceneObject> leaf;
    Ref<Hinge> partner;
    LayerMask mask;
    // These strings are the keys that scene text must use. A key outside this list is refused with
    // "Hinge has no field", so a member added to the struct stays out of reach of scenes until it
    // is listed here.
    static void Register(TypeBuilder<Hinge>& t) {
        t.Field("isUnlocked", &Hinge::isUnlocked)
            .Field("angle", &Hinge::angle)
            .Field("leaf", &Hinge::leaf)
            .Field("partner", &Hinge::partner)
            .Field("mask", &Hinge::mask);
    }
};

class SceneLibraryTest : public ::testing::Test {
protected:
    // Layer 10 gets its name here, and both the prefab and the tests refer to it by that name. A
    // failed assertion returns from SetUp at once, so a bad project text never gets as far as
    // adding the prefab.
    void SetUp() override {
        te->Types().Add<Hinge>("Hinge");
        std::string err;
        ASSERT_TRUE(te->Scenes().LoadProjectText(R"({"scenes": [], "layers": {"10": "DoorMainLayer"}})", "project", &err))
            << err;
        te->Scenes().AddPrefabText("door", R"({"prefab": "door", "object": {
            "name": "Door", "tag": "Door", "layer": "DoorMainLayer",
            "components": [{"type": "Hinge", "leaf": "./Leaf", "angle": 10}],
            "children": [{"name": "Leaf", "children": [{"name": "Handle"}]}]}})");
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and so compile only in void
    // functions. If the text is accepted by mistake, the test fails here and the message is still
    // returned for the caller to compare.
    std::string Refused(const std::string& text) {
        std::string err;
        auto built = te->Scenes().BuildFromText(text, "bad.json", &err);
        EXPECT_FALSE(built.has_value());
        return err;
    }
    test::TestEngine te;
};

TEST_F(SceneLibraryTest, PrefabInstancesTakeOverridesAndKeepInnerReferences) {
    // FrontDoor names House/BackDoor before that object appears in the text, so references can be
    // resolved only once the whole tree exists. "./Leaf" starts at the object holding the
    // component, which gives each door its own leaf, while "House/BackDoor" starts at the scene
    // root.
    te.LoadText("house", R"({"objects": [
        {"name": "House", "children": [
            {"prefab": "door", "name": "FrontDoor", "position": [2, 0, 0],
             "components": [{"type": "Hinge", "isUnlocked": false, "partner": "House/BackDoor"}],
             "overrides": {"Leaf/Handle": {"active": false, "tag": "Lock"}}},
            {"prefab": "door", "name": "BackDoor", "components": [{"type": "Hinge", "mask": ["DoorMainLayer"]}]}
        ]}]})");
    auto* front = te->FindPath("House/FrontDoor");
    ASSERT_NE(front, nullptr);
    auto* h = front->GetComponent<Hinge>();
    ASSERT_EQ(front->GetComponents<Hinge>().size(), 1u);  // merged, not added twice
    EXPECT_FALSE(h->isUnlocked);
    // The angle is written only in the prefab and isUnlocked only in the instance, so both values
    // surviving shows that the merge goes field by field.
    EXPECT_FLOAT_EQ(h->angle, 10.0f);
    EXPECT_EQ(h->leaf.Get(), front->FindChild("Leaf"));
    // The text names an object, but the field is a Ref<Hinge>, so the loader has to pick that
    // object's Hinge component.
    EXPECT_EQ(h->partner.Get(), te->FindPath("House/BackDoor")->GetComponent<Hinge>());
    EXPECT_EQ(front->Tag(), "Door");
    EXPECT_EQ(front->Layer(), 10);
    EXPECT_FALSE(front->FindChild("Leaf/Handle")->ActiveSelf());
    EXPECT_EQ(front->FindChild("Leaf/Handle")->Tag(), "Lock");
    auto* back = te->FindPath("House/BackDoor")->GetComponent<Hinge>();
    // BackDoor says nothing about isUnlocked and keeps the struct's default. A false here would
    // mean that FrontDoor's override had leaked into the shared prefab.
    EXPECT_TRUE(back->isUnlocked);
    EXPECT_TRUE(back->mask.Contains(10));
    EXPECT_NEAR(front->Position().x, 2.0f, 1e-6f);
}

TEST_F(SceneLibraryTest, MalformedScenesAreRefusedNamingFileLineObjectAndFault) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;  // each part must appear in the message
    };
    const Case cases[] = {
        {"bad JSON", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "bad.json:2:"},
        {"unknown component", "{\"objects\": [\n{\"name\": \"A\",\n \"components\": [{\"type\": \"Sofa\"}]}]}",
         "bad.json:3: object \"A\": unknown component \"Sofa\""},
        {"unknown field",
         "{\"objects\": [{\"name\": \"A\", \"children\": [\n{\"name\": \"B\", \"components\": [\n{\"type\": \"Hinge\",\n "
         "\"colour\": 1}]}]}]}",
         "bad.json:4: object \"A/B\": Hinge has no field \"colour\""},
        {"wrong type", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Hinge\",\n\"angle\": \"wide\"}]}]}",
         "bad.json:2: object \"A\": Hinge.angle: expected a number"},
        {"dangling reference",
         "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Hinge\",\n\n\"leaf\": \"A/Nowhere\"}]}]}",
         "bad.json:3: object \"A\": Hinge.leaf: no object at \"A/Nowhere\""},
        {"reference to an object without the component",
         "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Hinge\", \"partner\": \"B\"}]}, {\"name\": \"B\"}]}",
         "Hinge.partner: object \"B\" has no Hinge"},
        {"duplicate prefab",
         "{\"prefabs\": [{\"prefab\": \"door\", \"object\": {}}],\n\"objects\": []}", "duplicate prefab \"door\""},
        {"unknown prefab", "{\"objects\": [\n{\"prefab\": \"window\"}]}", "bad.json:2: unknown prefab \"window\""},
        {"unknown layer", "{\"objects\": [{\"name\": \"A\",\n\"layer\": \"Basement\"}]}",
         "bad.json:2: object \"A\": unknown layer \"Basement\""},
        {"unknown object key", "{\"objects\": [{\"name\": \"A\", \"colour\": 3}]}", "unknown key \"colour\""},
        {"override of a missing child",
         "{\"objects\": [{\"prefab\": \"door\",\n\"overrides\": {\"Frame\": {\"active\": false}}}]}",
         "bad.json:2: object \"Door\": the prefab has no child \"Frame\""},
        {"bad vector", "{\"objects\": [{\"name\": \"A\", \"position\": [1, 2]}]}", "\"position\": expected a list of 3"},
        {"duplicate key", "{\"objects\": [{\"name\": \"A\",\n\"name\": \"B\"}]}", "bad.json:2:"},
        {"not an object", "[1, 2, 3]", "a scene file must be an object"},
    };
    for (const Case& c : cases) {
        std::string err = Refused(c.text);
        // The expected text may sit anywhere in the message but must appear in one piece, so
        // rewording a message in the loader means changing the table too.
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.name << ": got \"" << err << "\"";
    }
}

TEST_F(SceneLibraryTest, ARefusedSceneLeavesTheRunningOneIntact) {
    te.LoadText("good", R"({"objects": [{"name": "Kept"}]})");
    // "Nope" is not a registered type, so the load fails while the scene is being built, and by
    // then the good scene must not have been torn down.
    te->Scenes().AddSceneText("broken", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    std::string err;
    EXPECT_FALSE(te->LoadSceneNow("broken", &err));
    EXPECT_EQ(te->ActiveSceneName(), "good");
    EXPECT_NE(te->FindByName("Kept"), nullptr);
    // Running on for two frames shows that the surviving scene can still be updated after the
    // failure.
    te.Frames(2);
}

TEST_F(SceneLibraryTest, APrefabThatContainsItselfIsRefused) {
    // Expanding "loop" yields a child that is again "loop", which would go on without end unless
    // the nesting is noticed. The refusal is checked when a scene uses the prefab, not when it is
    // added.
    te->Scenes().AddPrefabText("loop", R"({"prefab": "loop", "object": {"children": [{"prefab": "loop"}]}})");
    std::string err = Refused(R"({"objects": [{"prefab": "loop"}]})");
    EXPECT_NE(err.find("contains itself"), std::string::npos) << err;
}

TEST(ProjectTest, EveryShippedSceneLoads) {
    test::TestEngineOptions o;
    o.contentDir = test::ContentDir();
    o.installSystems = true;
    test::TestEngine te(o);
    // Shipped scenes name the game's component types, so these must be registered before the first
    // Build or each use would be an unknown component.
    RegisterGameTypes(te->Types());
    // With an empty list the loop below would pass without having built anything.
    ASSERT_FALSE(te->Scenes().SceneList().empty());
    for (const std::string& name : te->Scenes().SceneList()) {
        std::string err;
        EXPECT_TRUE(te->Scenes().Build(name, &err).has_value()) << err;
    }
    EXPECT_EQ(te->LayerName(10), "DoorMainLayer");
    EXPECT_EQ(te->LayerName(11), "LockLayer");
}

}  // namespace
}  // namespace hh
