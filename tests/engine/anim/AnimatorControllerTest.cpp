// Reading controllers: what a valid one gives, and how a malformed one is
// refused (file, line, and the state, clip or transition at fault).
#include <gtest/gtest.h>

#include <fstream>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ControllerLibrary.h"
#include "engine/core/SceneLibrary.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

// A valid controller that uses the format broadly: parameters in the short and the long form, a
// looping and a non-looping clip, a blend state, and transitions with conditions, with an exit
// time and from any state. Object paths are deliberately written in different ways, as "./Arm" in
// one clip and "Arm" in the other. The file tests below write the same text to disk, so a change
// here affects them too.
constexpr const char* kValid = R"({
  "parameters": {"Flag": "bool", "Speed": {"type": "float", "default": 1.5}, "Level": {"type": "int", "default": 3},
                 "Go": "trigger"},
  "clips": {
    "A": {"tracks": {".": {"rotation": [[0, [0, 0, 0]]]}, "./Arm": {"position": [[0, [0, 0, 0]]]}}},
    "B": {"loop": true, "tracks": {"Arm": {"scale": [[0, [1, 1, 1]], [1, [2, 2, 2]]]}, "Leg/Foot": {"position": [[0, [0, 0, 0]]]}}}
  },
  "states": {"A": {"clip": "A"}, "B": {"clip": "B", "speed": 2, "speedParameter": "Speed"},
             "L": {"blend": {"parameter": "Speed", "motions": [{"clip": "A", "threshold": 0}, {"clip": "B", "threshold": 1}]}}},
  "defaultState": "B",
  "transitions": [
    {"from": "A", "to": "B", "conditions": [{"parameter": "Go"}]},
    {"from": "*", "to": "L", "duration": 0.3, "conditions": [{"parameter": "Flag", "is": true}], "toSelf": true},
    {"from": "A", "to": "L", "exitTime": 0.5, "startAt": "mirror"},
    {"from": "B", "to": "A", "conditions": [{"parameter": "Level", "notEquals": 2}, {"parameter": "Speed", "less": 0.5}]}
  ]
})";

// Parses the text above once and then follows the indices the controller hands out. FindParameter
// and FindState give signed indices, which are cast before they are used on a vector; the casts
// are meaningful only because each name looked up exists in the text.
TEST(AnimatorControllerTest, ReadsParametersStatesTransitionsAndTargets) {
    std::string err;
    auto c = ControllerLibrary::ParseText(kValid, "valid", "valid.json", &err);
    ASSERT_TRUE(c) << err;
    EXPECT_EQ(c->Name(), "valid");
    // Stops the test here if the count is wrong, before the parameters are indexed.
    ASSERT_EQ(c->Parameters().size(), 4u);
    const ParameterDef& speed = c->Parameters()[static_cast<size_t>(c->FindParameter("Speed"))];
    EXPECT_EQ(speed.type, ParameterType::Float);
    EXPECT_FLOAT_EQ(speed.defaultFloat, 1.5f);
    EXPECT_EQ(c->Parameters()[static_cast<size_t>(c->FindParameter("Level"))].defaultInt, 3);
    EXPECT_EQ(c->States()[static_cast<size_t>(c->DefaultState())].name, "B");
    EXPECT_TRUE(c->States()[static_cast<size_t>(c->FindState("B"))].loop);  // from its clip
    EXPECT_FALSE(c->States()[static_cast<size_t>(c->FindState("A"))].loop);

    // "." is the Animator's own object and "./Arm" is "Arm": one target each.
    EXPECT_EQ(c->TargetPaths(), (std::vector<std::string>{"", "Arm", "Leg/Foot"}));
    // The masks line up by index with the target paths and combine all the clips: Arm has a
    // position key in clip A and a scale key in clip B, so its entry holds both bits.
    EXPECT_EQ(c->TargetChannels(),
              (std::vector<uint8_t>{kChannelRotation, kChannelPosition | kChannelScale, kChannelPosition}));

    // Transitions keep their written order per state; any-state ones are listed apart.
    const StateDef& a = c->States()[static_cast<size_t>(c->FindState("A"))];
    // The list holds indices into Transitions(), not the transitions themselves. The any-state
    // transition written between A's two is not counted, so a position in this list differs from a
    // position in the file.
    ASSERT_EQ(a.transitions.size(), 2u);
    EXPECT_EQ(c->Transitions()[static_cast<size_t>(a.transitions[0])].to, c->FindState("B"));
    const TransitionDef& exit = c->Transitions()[static_cast<size_t>(a.transitions[1])];
    EXPECT_TRUE(exit.hasExitTime);
    EXPECT_FLOAT_EQ(exit.exitTime, 0.5f);
    // Set by "startAt": "mirror" in the text, where other transitions may give a number instead.
    EXPECT_TRUE(exit.mirrorStart);
    ASSERT_EQ(c->AnyStateTransitions().size(), 1u);
    const TransitionDef& any = c->Transitions()[static_cast<size_t>(c->AnyStateTransitions()[0])];
    // The "*" of the text becomes a special value instead of a state index, so it must be compared
    // with this constant before it is used to look up a state.
    EXPECT_EQ(any.from, TransitionDef::kAnyState);
    EXPECT_TRUE(any.toSelf);
    EXPECT_FLOAT_EQ(any.duration, 0.3f);
}

// One text that must be refused: a label for failure messages, the JSON itself, and pieces that
// must all occur in the error. Checking pieces leaves the wording between them free to change.
struct Refusal {
    const char* what;
    const char* text;
    std::vector<const char*> mentions;
};

// Small controllers around one state "A" playing clip "A" of object "P".
#define HH_CLIP_A R"("clips": {"A": {"tracks": {"P": {"position": [[0, [0, 0, 0]]]}}}})"
// Both macros are plain string literals, joined to their neighbours by the compiler, so each row
// supplies the outer braces and the commas. Both states play clip "A", so a row using this macro
// must also define that clip, through HH_CLIP_A or in its own text.
#define HH_STATES_AB R"("states": {"A": {"clip": "A"}, "B": {"clip": "A"}}, "defaultState": "A")"

// A new row should break a single rule, since a second fault in the same text could be reported in
// place of the one under test. Positions in the messages count from 1: the transition to Q is
// second in its list and is named #2, and thresholds of 2 then 1 are faulted at motion 2. Key
// times must strictly rise, so the pair 0 and 0 is refused at key 2. Where a state or clip is at
// fault, its name is among the expected pieces.
const Refusal kRefusals[] = {
    {"not an object", "[1, 2]", {"must be written as { ... }"}},
    {"no states", R"({"defaultState": "A"})", {"\"states\""}},
    {"misspelt key",
     "{" HH_CLIP_A ", " HH_STATES_AB R"(, "transitons": []})",
     {"unknown key \"transitons\""}},
    {"no default state",
     "{" HH_CLIP_A R"(, "states": {"A": {"clip": "A"}}})",
     {"\"defaultState\" is missing"}},
    {"unknown default state",
     "{" HH_CLIP_A R"(, "states": {"A": {"clip": "A"}}, "defaultState": "Z"})",
     {"names no state", "\"Z\""}},
    {"state without motion",
     "{" HH_CLIP_A R"(, "states": {"A": {}}, "defaultState": "A"})",
     {"state \"A\"", "either a \"clip\" or a \"blend\""}},
    {"state naming a missing clip",
     "{" HH_CLIP_A R"(, "states": {"A": {"clip": "Nope"}}, "defaultState": "A"})",
     {"state \"A\"", "no clip named \"Nope\""}},
    {"state named *",
     "{" HH_CLIP_A R"(, "states": {"*": {"clip": "A"}}, "defaultState": "*"})",
     {"other than \"*\""}},
    {"negative speed",
     "{" HH_CLIP_A R"(, "states": {"A": {"clip": "A", "speed": -1}}, "defaultState": "A"})",
     {"state \"A\"", "\"speed\" must be 0 or more"}},
    {"speed parameter not a float",
     R"({"parameters": {"F": "bool"}, )" HH_CLIP_A
     R"(, "states": {"A": {"clip": "A", "speedParameter": "F"}}, "defaultState": "A"})",
     {"state \"A\"", "float parameter"}},
    {"blend on a bool",
     R"({"parameters": {"F": "bool"}, )" HH_CLIP_A
     R"(, "states": {"L": {"blend": {"parameter": "F", "motions": [{"clip": "A", "threshold": 0}]}}},
                            "defaultState": "L"})",
     {"state \"L\": blend", "float parameter"}},
    {"blend thresholds falling",
     R"({"parameters": {"F": "float"}, )" HH_CLIP_A
     R"(, "states": {"L": {"blend": {"parameter": "F", "motions": [
                                     {"clip": "A", "threshold": 2}, {"clip": "A", "threshold": 1}]}}},
                                     "defaultState": "L"})",
     {"state \"L\": blend: motion 2", "rise"}},
    {"transition to a missing state",
     "{" HH_CLIP_A ", " HH_STATES_AB R"(, "transitions": [
         {"from": "A", "to": "B", "exitTime": 1}, {"from": "A", "to": "Q", "exitTime": 1}]})",
     {"transition #2 (A -> Q)", "no state named \"Q\""}},
    {"transition from a missing state",
     "{" HH_CLIP_A ", " HH_STATES_AB R"(, "transitions": [
         {"from": "X", "to": "B", "exitTime": 1}]})",
     {"transition #1 (X -> B)", "no state named \"X\""}},
    {"condition on a missing parameter",
     "{" HH_CLIP_A ", " HH_STATES_AB R"(, "transitions": [
         {"from": "A", "to": "B", "conditions": [{"parameter": "Nope", "is": true}]}]})",
     {"transition #1 (A -> B): condition 1", "no parameter \"Nope\""}},
    {"bool tested with greater",
     R"({"parameters": {"F": "bool"}, )" HH_CLIP_A ", " HH_STATES_AB
     R"(, "transitions": [{"from": "A", "to": "B", "conditions": [
                                     {"parameter": "F", "greater": 1}]}]})",
     {"transition #1 (A -> B)", "\"is\": true or false"}},
    {"float tested for equality",
     R"({"parameters": {"F": "float"}, )" HH_CLIP_A ", " HH_STATES_AB
     R"(, "transitions": [{"from": "A", "to": "B", "conditions": [
                                      {"parameter": "F", "equals": 1}]}]})",
     {"float \"F\"", "\"greater\" or \"less\""}},
    {"int against a fraction",
     R"({"parameters": {"I": "int"}, )" HH_CLIP_A ", " HH_STATES_AB
     R"(, "transitions": [{"from": "A", "to": "B", "conditions": [
                                   {"parameter": "I", "equals": 1.5}]}]})",
     {"int \"I\"", "whole number"}},
    {"two tests in one condition",
     R"({"parameters": {"I": "int"}, )" HH_CLIP_A ", " HH_STATES_AB
     R"(, "transitions": [{"from": "A", "to": "B", "conditions": [
                                       {"parameter": "I", "greater": 1, "less": 4}]}]})",
     {"exactly one test"}},
    {"trigger with a test",
     R"({"parameters": {"T": "trigger"}, )" HH_CLIP_A ", " HH_STATES_AB
     R"(, "transitions": [{"from": "A", "to": "B", "conditions": [
                                {"parameter": "T", "is": true}]}]})",
     {"trigger \"T\"", "just {\"parameter\": name}"}},
    {"transition that would always fire",
     "{" HH_CLIP_A ", " HH_STATES_AB R"(, "transitions": [
         {"from": "A", "to": "B"}]})",
     {"transition #1 (A -> B)", "needs a condition or an exit time"}},
    {"any-state exit time",
     "{" HH_CLIP_A ", " HH_STATES_AB R"(, "transitions": [
         {"from": "*", "to": "B", "exitTime": 1}]})",
     {"transition #1 (* -> B)", "any state has no exit time"}},
    {"toSelf from a state",
     "{" HH_CLIP_A ", " HH_STATES_AB R"(, "transitions": [
         {"from": "A", "to": "B", "exitTime": 1, "toSelf": true}]})",
     {"\"toSelf\" belongs to transitions from any state"}},
    {"start time beyond the clip",
     "{" HH_CLIP_A ", " HH_STATES_AB R"(, "transitions": [
         {"from": "A", "to": "B", "exitTime": 1, "startAt": 1.5}]})",
     {"transition #1 (A -> B)", "\"startAt\""}},
    {"negative duration",
     "{" HH_CLIP_A ", " HH_STATES_AB R"(, "transitions": [
         {"from": "A", "to": "B", "exitTime": 1, "duration": -0.1}]})",
     {"\"duration\" must be 0 or more"}},
    {"unknown parameter type",
     R"({"parameters": {"P": "vector"}, )" HH_CLIP_A ", " HH_STATES_AB "}",
     {"parameter \"P\"", "unknown type \"vector\""}},
    {"trigger with a default",
     R"({"parameters": {"P": {"type": "trigger", "default": true}}, )" HH_CLIP_A ", " HH_STATES_AB "}",
     {"parameter \"P\"", "no default"}},
    {"key times falling",
     R"({"clips": {"A": {"tracks": {"P": {"position": [[0, [0, 0, 0]], [0, [1, 1, 1]]]}}}}, )" HH_STATES_AB
     "}",
     {"clip \"A\": track \"P\": position: key 2", "must rise"}},
    {"key of two numbers",
     R"({"clips": {"A": {"tracks": {"P": {"position": [[0, [1, 2]]]}}}}, )" HH_STATES_AB "}",
     {"key 1", "[time, [x, y, z]]"}},
    {"zero quaternion",
     R"({"clips": {"A": {"tracks": {"P": {"rotation": [[0, [0, 0, 0, 0]]]}}}}, )" HH_STATES_AB "}",
     {"quaternion cannot be zero"}},
    {"path leaving the Animator",
     R"({"clips": {"A": {"tracks": {"../X": {"position": [[0, [0, 0, 0]]]}}}}, )" HH_STATES_AB "}",
     {"track \"../X\"", "'..'"}},
    {"one object tracked twice",
     R"({"clips": {"A": {"tracks": {"": {"position": [[0, [0, 0, 0]]]},
                                    ".": {"scale": [[0, [1, 1, 1]]]}}}}, )" HH_STATES_AB "}",
     {"clip \"A\"", "same object"}},
    {"track without keys",
     R"({"clips": {"A": {"tracks": {"P": {"ease": "smooth"}}}}, )" HH_STATES_AB "}",
     {"track \"P\"", "needs \"position\", \"rotation\" or \"scale\""}},
    {"length shorter than the keys",
     R"({"clips": {"A": {"length": 0.5, "tracks": {"P": {"position": [[0, [0, 0, 0]],
                                        [1, [1, 1, 1]]]}}}}, )" HH_STATES_AB "}",
     {"clip \"A\"", "shorter than its last key"}},
    {"unknown ease",
     R"({"clips": {"A": {"ease": "bouncy", "tracks": {"P": {"position": [[0, [0, 0, 0]]]}}}}, )" HH_STATES_AB
     "}",
     {"clip \"A\"", "\"linear\" or \"smooth\""}},
};

// Feeds each row to the parser under the display name "bad.json". A refusal shows itself as a null
// controller together with a message that begins with that name.
TEST(AnimatorControllerTest, MalformedControllersAreRefusedWithWhereAndWhat) {
    for (const Refusal& r : kRefusals) {
        // Fresh for every row, so a message left by an earlier row cannot satisfy the checks of
        // this one.
        std::string err;
        auto c = ControllerLibrary::ParseText(r.text, "bad", "bad.json", &err);
        EXPECT_FALSE(c) << r.what;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(err.rfind("bad.json:", 0), 0u) << r.what << ": " << err;
        for (const char* m : r.mentions) EXPECT_NE(err.find(m), std::string::npos) << r.what << ": " << err;
    }
}

// The first text is correct JSON whose state names a clip that does not exist; the second is not
// valid JSON at all. Both must lead the reader to the right line.
TEST(AnimatorControllerTest, RefusalNamesTheLineOfTheFault) {
    std::string text =
        "// a comment line\n"
        "{\n"
        "  \"clips\": {\"A\": {\"tracks\": {\"P\": {\"position\": [[0, [0, 0, 0]]]}}}},\n"
        "  \"states\": {\n"
        "    \"A\": {\"clip\": \"A\"},\n"
        "    \"B\": {\"clip\": \"Missing\"}\n"
        "  },\n"
        "  \"defaultState\": \"A\"\n"
        "}\n";
    std::string err;
    EXPECT_FALSE(ControllerLibrary::ParseText(text, "x", "x.json", &err));
    EXPECT_EQ(err.rfind("x.json:6: state \"B\":", 0), 0u) << err;
    // A syntax error is refused by the JSON reader with its line and column.
    EXPECT_FALSE(ControllerLibrary::ParseText("{\n  \"states\": {,}\n}", "x", "x.json", &err));
    // The stray comma stands on the second line. Only the line is compared, so the column may be
    // counted in whatever way the reader does it.
    EXPECT_EQ(err.rfind("x.json:2:", 0), 0u) << err;
}

// Gives each test a content folder of its own, in which controllers are files in "animations"
// named after the controller.
class ControllerFileTest : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) {
        // Does nothing when the folder is already there, so a test may write several times.
        std::filesystem::create_directories(dir.Path() / "animations");
        // Opening the stream empties an existing file, so writing a name again replaces its text.
        // The temporary stream is closed at the end of the statement, which puts the text on disk
        // before a library reads it.
        std::ofstream(dir.Path() / "animations" / (name + ".json")) << text;
    }
    test::TempDir dir;
};

TEST_F(ControllerFileTest, FilesAreFoundByNameInTheAnimationsFolderAndShared) {
    Write("good", kValid);
    ControllerLibrary lib;
    std::string err;
    auto a = lib.Load(dir.Path(), "good", &err);
    ASSERT_TRUE(a) << err;
    // The JSON contains no name of its own; the name is the one asked for.
    EXPECT_EQ(a->Name(), "good");
    // Compares pointers, not contents: the second load must hand out the very object that the
    // first one made, so that users of one controller share it.
    EXPECT_EQ(lib.Load(dir.Path(), "good", &err), a);
    EXPECT_NE(ControllerLibrary::LoadFile(dir.Path(), "good", &err), a);  // the uncached path reads again
}

// Goes through the ways a load by name can fail: no such file, a file with a fault in it, and a
// name that is not allowed. Each has its own message, and one library serves them all, so what an
// earlier refusal leaves behind would affect the later checks.
TEST_F(ControllerFileTest, MissingAndMalformedFilesAreNamed) {
    Write("broken", "{\n  \"states\": {\"A\": {\"clip\": \"Nope\"}},\n  \"defaultState\": \"A\"\n}\n");
    ControllerLibrary lib;
    std::string err;
    EXPECT_FALSE(lib.Load(dir.Path(), "absent", &err));
    EXPECT_NE(err.find("no controller \"absent\""), std::string::npos) << err;
    // The whole path is expected in the message, so that whoever reads it learns where the file
    // was looked for.
    EXPECT_NE(err.find((dir.Path() / "animations" / "absent.json").string()), std::string::npos) << err;

    EXPECT_FALSE(lib.Load(dir.Path(), "broken", &err));
    std::string file = (dir.Path() / "animations" / "broken.json").string();
    // Requiring the path at the very start also shows that a new message replaces the previous one
    // in err and is not added to it.
    EXPECT_EQ(err.rfind(file + ":2: state \"A\"", 0), 0u) << err;

    // The name becomes part of a file path. A separator or ".." could lead out of the animations
    // folder, and an empty name would leave only the extension, so these are turned down as names.
    for (const char* name : {"../broken", "a/b", ""}) {
        EXPECT_FALSE(lib.Load(dir.Path(), name, &err)) << name;
        EXPECT_NE(err.find("not a controller name"), std::string::npos) << err;
    }
    // A fixed file is read again: refusals are not remembered.
    Write("broken", kValid);
    // The same library refused this name a moment ago. Had it stored that failure, the repaired
    // file could not be loaded without a new library.
    EXPECT_TRUE(lib.Load(dir.Path(), "broken", &err)) << err;
}

// Loads scenes whose Animator has an unusable controller and expects the whole load to fail. The
// message has to lead from the component's field to the fault inside the controller, so that the
// author of the scene can find it.
TEST_F(ControllerFileTest, SceneWithABadControllerIsRefusedNamingIt) {
    Write("broken", "{\n  \"states\": {\"A\": {\"clip\": \"Nope\"}},\n  \"defaultState\": \"A\"\n}\n");
    // Written before the engine is created, because the engine receives this folder as its content
    // directory.
    std::ofstream(dir.Path() / "project.json") << R"({"scenes": [], "layers": {}})";
    test::TestEngine te({.contentDir = dir.Path()});
    // The animation types and system are added by hand, before the first scene load, so that the
    // Animator in the scene text can be read and the refusal concerns its controller.
    RegisterAnimTypes(te->Types());
    te->AddSystem(std::make_unique<AnimationSystem>());

    struct Case {
        // Raw JSON placed directly after the key in the scene text. A controller name must
        // therefore bring its own quotes, while an inline controller is an object and 42 a bare
        // number.
        const char* controller;
        std::vector<std::string> mentions;
    };
    // The cases are a named file with a fault, a name without a file, a faulty controller written
    // inside the scene, and a value of the wrong kind. An inline controller has no file of its
    // own, so its message says "inline controller" where the first case has the file and line.
    const Case cases[] = {
        {R"("broken")",
         {"object \"Door\"", "Animator.controller", "broken.json:2: state \"A\"", "no clip named"}},
        {R"("absent")", {"Animator.controller", "no controller \"absent\""}},
        {R"({"states": {"A": {"clip": "X"}}, "defaultState": "A"})",
         {"Animator.controller", "inline controller: state \"A\": no clip named \"X\""}},
        {"42", {"Animator.controller", "expected the name of a controller"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The names run from s0 to s3, so each case loads its own text and not one added under the
        // same name before.
        std::string name = "s" + std::to_string(n++);
        te->Scenes().AddSceneText(name, std::string(R"({"objects": [{"name": "Door", "components": [
            {"type": "Animator", "controller": )") +
                                            c.controller + "}]}]}");
        std::string err;
        EXPECT_FALSE(te->LoadSceneNow(name, &err)) << c.controller;
        // A single message must contain every piece, from the component's field down to the cause.
        for (const std::string& m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace hh
