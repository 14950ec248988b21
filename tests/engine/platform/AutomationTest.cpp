// The automation protocol: every core op, its errors, and its addressing.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"
#include "engine/platform/AutomationOps.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

// Test component that gives requests something to read, write and call: a bool, a float, a single
// reference, a list of references and a vector. Requests reach it by the strings given in
// Register, not by the C++ member names.
struct Lamp : Component {
    bool lit = false;
    float brightness = 0.5f;
    // Left out of Register, so no request can read it as a field. Count is the way its value gets
    // into a reply.
    int switched = 0;
    Ref<SceneObject> wire;
    std::vector<Ref<SceneObject>> bulbs;
    Vec3 tint{1, 1, 1};
    void Toggle() {
        lit = !lit;
        ++switched;
    }
    void Dim(float by) { brightness -= by; }
    int Count() { return switched; }
    // The JSON in the tests repeats these strings, so a rename here must be made there too. A name
    // not listed, such as "volts", is answered with "no field".
    static void Register(TypeBuilder<Lamp>& t) {
        t.Field("lit", &Lamp::lit)
            .Field("brightness", &Lamp::brightness)
            .Field("wire", &Lamp::wire)
            .Field("bulbs", &Lamp::bulbs)
            .Field("tint", &Lamp::tint)
            .Method("Toggle", &Lamp::Toggle)
            .Method("Dim", &Lamp::Dim)
            .Method("Count", &Lamp::Count);
    }
};

class AutomationTest : public ::testing::Test {
protected:
    // Lamp has to be registered before LoadText, because the room's text names it as a component
    // type. The 0.02 is the game time of one step in seconds.
    void SetUp() override {
        te->Types().Add<Lamp>("Lamp");
        RegisterCoreAutomation(ops, 0.02);
        // Two children share the name Lamp, and only the first carries the component and the tag;
        // the second starts inactive. "./Bulb" is relative to the object holding the component, so
        // it resolves to Room/Lamp/Bulb.
        te.LoadText("room", R"({"objects": [
            {"name": "Room", "children": [
                {"name": "Lamp", "tag": "Light", "components": [{"type": "Lamp", "wire": "Room/Socket",
                    "bulbs": ["./Bulb", "Room/Socket"]}],
                 "children": [{"name": "Bulb"}]},
                {"name": "Lamp", "active": false},
                {"name": "Socket"}]}]})");
    }
    // Parsing throws on malformed text, so a reply that is not valid JSON fails the test before
    // any field of it is checked.
    Json Ask(const std::string& line) { return Json::parse(ops.HandleLine(*te, line)); }

    test::TestEngine te;
    AutomationOps ops;
};

// 50 frames of 0.02 s make 1.0 s. The tolerance is there because summed steps need not give
// exactly 1.0.
TEST_F(AutomationTest, StepReportsFrameSceneAndGameTime) {
    Json r = Ask(R"({"op":"step","frames":50})");
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["frame"], 50);
    EXPECT_EQ(r["scene"], "room");
    EXPECT_NEAR(r["time"].get<double>(), 1.0, 1e-9);
}

TEST_F(AutomationTest, FieldsReadAndWriteByNameAndReferencesReadAsPaths) {
    Json r = Ask(R"({"op":"get","path":"Room/Lamp","component":"Lamp","field":"wire"})");
    EXPECT_EQ(r["value"], "Room/Socket");
    r = Ask(R"({"op":"get","path":"Room/Lamp","component":"Lamp","field":"bulbs"})");
    EXPECT_EQ(r["value"], Json::parse(R"(["Room/Lamp/Bulb","Room/Socket"])"));
    // 0.5, 0 and 1 are exact in a float, so the value read back can be compared without a
    // tolerance.
    EXPECT_EQ(Ask(R"({"op":"set","path":"Room/Lamp","component":"Lamp","field":"tint","value":[0.5,0,1]})")["ok"], true);
    EXPECT_EQ(Ask(R"({"op":"get","path":"Room/Lamp","component":"Lamp","field":"tint"})")["value"],
              Json::parse("[0.5,0.0,1.0]"));
    // Null clears a reference, and a cleared reference reads back as null, not as an empty path.
    EXPECT_EQ(Ask(R"({"op":"set","path":"Room/Lamp","component":"Lamp","field":"wire","value":null})")["ok"], true);
    EXPECT_TRUE(Ask(R"({"op":"get","path":"Room/Lamp","component":"Lamp","field":"wire"})")["value"].is_null());
}

// One Toggle leaves switched at 1, and Dim takes 0.25 from the initial 0.5. The component is then
// read directly, to show that the calls reached the real object and not just the reply.
TEST_F(AutomationTest, OperationsAreCalledWithArgumentsAndReturnValues) {
    EXPECT_EQ(Ask(R"({"op":"call","path":"Room/Lamp","component":"Lamp","method":"Toggle"})")["ok"], true);
    EXPECT_EQ(Ask(R"({"op":"call","path":"Room/Lamp","component":"Lamp","method":"Dim","args":[0.25]})")["ok"], true);
    Json r = Ask(R"({"op":"call","path":"Room/Lamp","component":"Lamp","method":"Count","args":[]})");
    EXPECT_EQ(r["value"], 1);
    auto* lamp = te->FindPath("Room/Lamp")->GetComponent<Lamp>();
    EXPECT_TRUE(lamp->lit);
    EXPECT_FLOAT_EQ(lamp->brightness, 0.25f);
}

TEST_F(AutomationTest, ObjectPropertiesAndNamesakesAreAddressed) {
    // The index counts namesakes from zero, so [1] is the second Lamp and the plain path means the
    // first. With no "component" in the request, the field belongs to the object itself.
    EXPECT_EQ(Ask(R"({"op":"get","path":"Room/Lamp[1]","field":"active"})")["value"], false);
    EXPECT_EQ(Ask(R"({"op":"set","path":"Room/Lamp[1]","field":"active","value":true})")["ok"], true);
    EXPECT_TRUE(te->FindPath("Room/Lamp[1]")->ActiveSelf());
    EXPECT_EQ(Ask(R"({"op":"set","path":"Room","field":"position","value":[1,2,3]})")["ok"], true);
    // Only Room was moved, yet its grandchild reads the same position, so the value is in world
    // space and not relative to the parent.
    EXPECT_EQ(Ask(R"({"op":"get","path":"Room/Lamp/Bulb","field":"position"})")["value"], Json::parse("[1.0,2.0,3.0]"));
    // The second Lamp was made active above, so both namesakes are active by the time of this
    // search.
    Json r = Ask(R"({"op":"find","name":"Lamp"})");
    EXPECT_EQ(r["paths"], Json::parse(R"(["Room/Lamp","Room/Lamp[1]"])"));
    EXPECT_EQ(Ask(R"({"op":"find","tag":"Light"})")["paths"], Json::parse(R"(["Room/Lamp"])"));
    EXPECT_EQ(Ask(R"({"op":"find","component":"Lamp"})")["paths"], Json::parse(R"(["Room/Lamp"])"));
    r = Ask(R"({"op":"objects"})");
    EXPECT_EQ(r["objects"][0]["children"][0]["components"], Json::parse(R"(["Lamp"])"));
}

TEST_F(AutomationTest, PreferencesReadAsIntAndFloat) {
    EXPECT_EQ(Ask(R"({"op":"pref_set","key":"Volume","float":0.5})")["ok"], true);
    Json r = Ask(R"({"op":"pref_get","key":"Volume"})");
    EXPECT_EQ(r["float"], 0.5);
    EXPECT_EQ(r["int"], 0);  // a key holds one type
    // A key that was never written reads as zero in both forms and is not an error.
    r = Ask(R"({"op":"pref_get","key":"NeverWritten"})");
    EXPECT_EQ(r["int"], 0);
    EXPECT_EQ(r["float"], 0.0);
}

TEST_F(AutomationTest, BadRequestsAnswerAnErrorAndTheGameGoesOn) {
    struct Case {
        const char* line;
        const char* errorPart;
    };
    // Each request is refused for its own reason, from unparsable text through unknown names to
    // values of the wrong type. Sofa is no registered type, while Socket merely lacks a Lamp. A
    // fractional "int" is refused, not truncated.
    const Case cases[] = {
        {"not json", "not JSON"},
        {"[1,2]", "JSON object"},
        {R"({"op":"fly"})", "unknown op"},
        {R"({"op":"get","path":"Nowhere"})", "no object"},
        {R"({"op":"get","path":"Room/Lamp","component":"Sofa"})", "unknown component"},
        {R"({"op":"get","path":"Room/Socket","component":"Lamp","field":"lit"})", "has no Lamp"},
        {R"({"op":"get","path":"Room/Lamp","component":"Lamp","field":"volts"})", "no field"},
        {R"({"op":"set","path":"Room/Lamp","component":"Lamp","field":"lit","value":3})", "true or false"},
        {R"({"op":"set","path":"Room/Lamp","component":"Lamp","field":"wire","value":"Attic"})", "no object at"},
        {R"({"op":"call","path":"Room/Lamp","component":"Lamp","method":"Dim","args":[]})", "argument"},
        {R"({"op":"call","path":"Room/Lamp","component":"Lamp","method":"Explode"})", "no operation"},
        {R"({"op":"load","scene":"Attic"})", "no scene"},
        {R"({"op":"step","frames":-1})", "frames"},
        {R"({"op":"step","frames":"many"})", "bad request"},
        {R"({"op":"pref_set","key":"K","int":1.5})", "whole number"},
    };
    // All cases share one engine, so damage done by an earlier request can show in a later one.
    // The step after the loop checks that the game still runs.
    for (const Case& c : cases) {
        Json r = Ask(c.line);
        EXPECT_EQ(r["ok"], false) << c.line;
        EXPECT_NE(r["error"].get<std::string>().find(c.errorPart), std::string::npos) << c.line << " -> " << r;
    }
    EXPECT_EQ(Ask(R"({"op":"step","frames":1})")["ok"], true);
}

TEST_F(AutomationTest, LoadReplacesTheSceneAndQuitAsksTheGameToStop) {
    // Makes "hall" known by name without loading it; a name not added, like "Attic" above, answers
    // "no scene".
    te->Scenes().AddSceneText("hall", R"({"objects": [{"name": "Hall"}]})");
    Json r = Ask(R"({"op":"load","scene":"hall"})");
    EXPECT_EQ(r["scene"], "hall");
    // No step comes between, so the old scene is already gone when load replies.
    EXPECT_EQ(te->FindByName("Room"), nullptr);
    // Checked first, so that the later true can only come from the quit request, which raises a
    // flag and leaves the engine usable.
    EXPECT_FALSE(te->QuitRequested());
    Ask(R"({"op":"quit"})");
    EXPECT_TRUE(te->QuitRequested());
}

}  // namespace
}  // namespace hh
