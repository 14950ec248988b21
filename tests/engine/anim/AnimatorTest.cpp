// The state machine on a scene object: parameters, conditions, triggers,
// exit times, crossfades, 1D blends, speeds and lifecycle, with small inline
// controllers that move a child "Probe" so the pose shows the state.
#include <gtest/gtest.h>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

// The step the time sums below are built on: a frame adds 1/60 s, so 30 frames make half a second.
// Expectations such as 30 * kDt hold only while Frames() advances by this same amount.
constexpr double kDt = 1.0 / 60.0;

// Sets a bool on an Animator from its frame tick, as a behaviour would.
struct BoolSetter : Component {
    Ref<Animator> animator;
    std::string parameter = "Flag";
    // One-shot request: a test sets it between frames and the next tick clears it, even when the
    // animator reference is empty.
    bool armed = false;
    BoolSetter() { SetTicks(kTickUpdate); }
    void OnUpdate() override {
        if (armed && animator) animator->SetBool(parameter, true);
        armed = false;
    }
    // Only the reference is exposed to scene data; parameter and armed are set from code.
    static void Register(TypeBuilder<BoolSetter>& t) { t.Field("animator", &BoolSetter::animator); }
};

// A clip that holds Probe at x.
std::string Hold(float x) {
    // One key at time 0 gives a constant pose. std::to_string writes six decimals, so 10 becomes
    // 10.000000, which is still a valid JSON number.
    return R"({"tracks": {"Probe": {"position": [[0, [)" + std::to_string(x) + ", 0, 0]]]}}}";
}

// Parameters Flag (bool), Go (trigger), Level (int), Speed (float), clips A/B/C
// holding the probe at x = 0, 10, 20 and one state per clip.
std::string Controller(const std::string& transitions, const std::string& extraStates = "",
                       const std::string& extraClips = "") {
    // Extra clips and states are pasted straight after the last built-in entry, so a non-empty one
    // must begin with a comma. Transitions go inside the brackets as a bare comma-separated list,
    // and an empty string gives an empty list.
    return R"({"parameters": {"Flag": "bool", "Go": "trigger", "Level": "int", "Speed": {"type": "float", "default": 1}},
      "clips": {"A": )" +
           Hold(0) + ", \"B\": " + Hold(10) + ", \"C\": " + Hold(20) + extraClips + R"(},
      "states": {"A": {"clip": "A"}, "B": {"clip": "B"}, "C": {"clip": "C"})" +
           extraStates + R"(},
      "defaultState": "A", "transitions": [)" +
           transitions + "]}";
}

// The same controller starting in another state.
std::string StartingIn(std::string controller, const std::string& state) {
    // Must match the text written by Controller() character for character, spacing included. If it
    // is not found, find() returns npos and replace() throws std::out_of_range.
    const std::string from = R"("defaultState": "A")";
    controller.replace(controller.find(from), from.size(), R"("defaultState": ")" + state + "\"");
    return controller;
}

int CountLines(const std::vector<std::string>& lines, const std::string& needle) {
    // Counts matching lines, not matches: a line that holds the needle twice still adds one.
    int n = 0;
    for (auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
}

// GoogleTest builds a new fixture for each test, so engine, scenes and parameters do not carry
// over between tests. Loops inside one test do share the engine and load a new scene on each pass.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The types have to be known before a scene naming them is loaded, so registration happens
        // here and not in the tests.
        RegisterAnimTypes(te->Types());
        te->Types().Add<BoolSetter>("BoolSetter");
        te->AddSystem(std::make_unique<AnimationSystem>());
        // The result is dropped on purpose: lines logged during setup must not count in the tests
        // that expect exactly one warning.
        Log::TakeLines();
    }

    // A scene with "Rig" (the Animator) and its child "Probe".
    Animator* Load(const std::string& controller) {
        // The counter gives each load its own scene name, which the table-driven tests need as
        // they load many times. Probe starts with an unusual position, rotation and scale, so a
        // test can tell values written by a clip from values left alone.
        te.LoadText("scene" + std::to_string(++scenes_), R"({"objects": [{"name": "Rig",
            "components": [{"type": "Animator", "controller": )" +
                                                             controller + R"(}],
            "children": [{"name": "Probe", "position": [1, 2, 3], "rotation": [0, 30, 0], "scale": [2, 2, 2]}]}]})");
        SceneObject* rig = te->FindPath("Rig");
        // Null if the rig or its Animator did not come out of the scene text; callers assert on it
        // before use.
        return rig ? rig->GetComponent<Animator>() : nullptr;
    }
    // Dereferences the lookup unchecked, so Probe must exist. The value is local to Rig, so moving
    // the rig does not change it.
    float ProbeX() { return te->FindPath("Rig/Probe")->LocalPosition().x; }

    test::TestEngine te;
    int scenes_ = 0;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateWithDefaultParameters) {
    Animator* a = Load(Controller(""));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->CurrentStateName(), "A");
    te.Frames(1);
    EXPECT_FLOAT_EQ(ProbeX(), 0.0f);
    // The clips key the probe's position (all of it); its rotation and scale stay the scene's.
    SceneObject* probe = te->FindPath("Rig/Probe");
    // The scene put Probe at (1, 2, 3); zeros in y and z too show that the whole vector was
    // replaced, not just x.
    EXPECT_EQ(probe->LocalPosition(), Vec3(0, 0, 0));
    // The angle went from degrees to a quaternion and back, hence a tolerance instead of equality.
    EXPECT_NEAR(ToEulerDegrees(probe->LocalRotation()).y, 30.0f, 1e-4f);
    EXPECT_EQ(probe->LocalScale(), Vec3(2, 2, 2));
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_FALSE(a->GetBool("Flag"));
    // Speed declares a default of 1 in the controller; Flag and Level declare none and read as
    // false and 0.
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.0f);
    EXPECT_EQ(a->GetInteger("Level"), 0);
    EXPECT_TRUE(a->HasParameter("Go"));
    EXPECT_FALSE(a->HasParameter("Nope"));
}

TEST_F(AnimatorTest, AParameterSetInTheFrameTickTakesEffectInThatFramesAnimation) {
    // Written out instead of using Load() because a second object has to hold a reference to the
    // rig.
    te.LoadText(
        "s",
        R"({"objects": [
        {"name": "Rig", "components": [{"type": "Animator", "controller": )" +
            Controller(R"({"from": "A", "to": "B", "conditions": [{"parameter": "Flag", "is": true}]})") +
            R"(}], "children": [{"name": "Probe"}]},
        {"name": "Driver", "components": [{"type": "BoolSetter", "animator": "Rig"}]}]})");
    // Unarmed frames first, to show that the driver's mere presence does not fire the transition.
    te.Frames(2);
    EXPECT_FLOAT_EQ(ProbeX(), 0.0f);
    te->FindPath("Driver")->GetComponent<BoolSetter>()->armed = true;
    // A single frame has to cover the whole chain: OnUpdate sets Flag, the state machine then sees
    // it, switches to B and writes B's pose. If animation ran before the ticks, the probe would
    // still be at 0 here.
    te.Frames(1);
    EXPECT_EQ(te->FindPath("Rig")->GetComponent<Animator>()->CurrentStateName(), "B");
    EXPECT_FLOAT_EQ(ProbeX(), 10.0f);
}

TEST_F(AnimatorTest, AtMostOneTransitionIsTakenPerStep) {
    Animator* a = Load(Controller(R"(
        {"from": "A", "to": "B", "conditions": [{"parameter": "Flag", "is": true}]},
        {"from": "B", "to": "C", "conditions": [{"parameter": "Flag", "is": true}]})"));
    ASSERT_TRUE(a);
    // Flag satisfies both transitions at once, so a machine that kept following them within a step
    // would land in C after one frame.
    a->SetBool("Flag", true);
    te.Frames(1);
    EXPECT_EQ(a->CurrentStateName(), "B");
    EXPECT_FLOAT_EQ(ProbeX(), 10.0f);
    te.Frames(1);
    EXPECT_EQ(a->CurrentStateName(), "C");
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersWarnOncePerNameAndChangeNothing) {
    Animator* a =
        Load(Controller(R"({"from": "A", "to": "B", "conditions": [{"parameter": "Flag", "is": true}]})"));
    ASSERT_TRUE(a);
    // Three rounds through setters and getters of different types: the warning is tied to the
    // name, not to the call or the type asked for. Getters on an unknown name still return false
    // or 0.
    for (int i = 0; i < 3; ++i) {
        a->SetBool("Nope", true);
        a->SetFloat("Nope", 1.0f);
        a->SetTrigger("Nope");
        EXPECT_FALSE(a->GetBool("Other"));
        EXPECT_EQ(a->GetInteger("Other"), 0);
        a->SetFloat("Flag", 1.0f);  // Flag is a bool
    }
    te.Frames(2);
    auto lines = Log::TakeLines();
    EXPECT_EQ(CountLines(lines, "\"Nope\""), 1);
    EXPECT_EQ(CountLines(lines, "\"Other\""), 1);
    EXPECT_EQ(CountLines(lines, "parameter \"Flag\" is a bool, not a float"), 1);
    EXPECT_NE(CountLines(lines, "Animator on \"Rig\""), 0);
    // The mistyped write must not be converted to true; if it were, the transition to B would also
    // have fired during the two frames.
    EXPECT_FALSE(a->GetBool("Flag"));
    EXPECT_EQ(a->CurrentStateName(), "A");
    // Non-finite floats are kept out of the machine.
    a->SetFloat("Speed", std::nanf(""));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.0f);
}

TEST_F(AnimatorTest, TriggersAreConsumedByTheTransitionTheyFire) {
    // Both directions wait for the same trigger, so one that outlived its transition would send
    // the machine back to A on the following frame.
    Animator* a = Load(Controller(R"(
        {"from": "A", "to": "B", "conditions": [{"parameter": "Go"}]},
        {"from": "B", "to": "A", "conditions": [{"parameter": "Go"}]})"));
    ASSERT_TRUE(a);
    te.Frames(1);
    a->SetTrigger("Go");
    // GetBool also reads triggers: true while pending, false once consumed.
    EXPECT_TRUE(a->GetBool("Go"));
    te.Frames(1);
    EXPECT_EQ(a->CurrentStateName(), "B");
    EXPECT_FALSE(a->GetBool("Go"));
    te.Frames(5);
    EXPECT_EQ(a->CurrentStateName(), "B");  // not bounced back by the same trigger
    a->SetTrigger("Go");
    te.Frames(1);
    EXPECT_EQ(a->CurrentStateName(), "A");
}

TEST_F(AnimatorTest, ATriggerStaysSetUntilATransitionUsesItOrItIsReset) {
    Animator* a = Load(Controller(R"(
        {"from": "A", "to": "B", "conditions": [{"parameter": "Flag", "is": true}, {"parameter": "Go"}]})"));
    ASSERT_TRUE(a);
    a->SetTrigger("Go");
    // Go holds but Flag does not, so the transition is not taken. A trigger is used up by a
    // transition that fires, not by a condition check that passes.
    te.Frames(10);
    EXPECT_EQ(a->CurrentStateName(), "A");
    EXPECT_TRUE(a->GetBool("Go"));
    // Withdrawn before Flag turns true; otherwise the ten-frame-old trigger would complete the
    // conditions and fire at once.
    a->ResetTrigger("Go");
    a->SetBool("Flag", true);
    te.Frames(3);
    EXPECT_EQ(a->CurrentStateName(), "A");
    a->SetTrigger("Go");
    te.Frames(1);
    EXPECT_EQ(a->CurrentStateName(), "B");
    EXPECT_FALSE(a->GetBool("Go"));
}

TEST_F(AnimatorTest, AnyStateTransitionsFireFromEveryStateWithoutRestartingTheirTarget) {
    std::string transitions = R"(
        {"from": "*", "to": "C", "conditions": [{"parameter": "Flag", "is": true}]},
        {"from": "A", "to": "B", "conditions": [{"parameter": "Level", "equals": 1}]},
        {"from": "C", "to": "A", "conditions": [{"parameter": "Flag", "is": false}]})";
    // The first pass reaches C straight from A, the second by way of B, so the wildcard is tried
    // from two different sources.
    for (bool fromB : {false, true}) {
        Animator* a = Load(Controller(transitions));
        ASSERT_TRUE(a);
        if (fromB) {
            a->SetInteger("Level", 1);
            te.Frames(1);
            ASSERT_EQ(a->CurrentStateName(), "B");
        }
        a->SetBool("Flag", true);
        te.Frames(1);
        EXPECT_EQ(a->CurrentStateName(), "C");
        EXPECT_FLOAT_EQ(ProbeX(), 20.0f);
        float before = a->NormalizedTime();
        // Flag stays true, so the wildcard's condition holds on each of these frames while C is
        // already current. A restart would pin the normalized time near 0.
        te.Frames(30);
        EXPECT_EQ(a->CurrentStateName(), "C");
        // C's clip has its only key at time 0, yet its normalized time is expected to grow by one
        // per second, giving 0.5 for 30 frames.
        EXPECT_NEAR(a->NormalizedTime() - before, 30 * kDt, 1e-4);  // kept playing, not restarted
        a->SetBool("Flag", false);
        // Exactly one frame matters in the second pass: Level is still 1, so A's own transition to
        // B is ready to fire on the next step.
        te.Frames(1);
        EXPECT_EQ(a->CurrentStateName(), "A");
    }
}

TEST_F(AnimatorTest, AnAnyStateTransitionToSelfRestartsItsTarget) {
    Animator* a =
        Load(Controller(R"({"from": "*", "to": "C", "toSelf": true, "conditions": [{"parameter": "Go"}]})"));
    ASSERT_TRUE(a);
    a->SetTrigger("Go");
    te.Frames(30);
    EXPECT_EQ(a->CurrentStateName(), "C");
    // The first of the 30 frames enters C at time 0 and the other 29 advance it, giving 29/60,
    // about 0.483.
    EXPECT_NEAR(a->NormalizedTime(), 29 * kDt, 1e-4);
    a->SetTrigger("Go");
    te.Frames(1);
    EXPECT_NEAR(a->NormalizedTime(), 0.0, 1e-6);
}

TEST_F(AnimatorTest, ConditionsCompareEachParameterType) {
    // One float carries the value for each parameter type; the integers used are small enough to
    // be exact, and a bool counts as true when non-zero.
    struct Row {
        const char* condition;
        char type;  // i: int, f: float, b: bool
        float value;
        bool fires;
    };
    // Each numeric comparison is tried on both sides of its limit. Greater and less are strict: 3
    // does not satisfy "greater": 3, and 0.5 does not satisfy "less": 0.5.
    const Row rows[] = {
        {R"({"parameter": "Level", "equals": 3})", 'i', 3, true},
        {R"({"parameter": "Level", "equals": 3})", 'i', 2, false},
        {R"({"parameter": "Level", "notEquals": 3})", 'i', 2, true},
        {R"({"parameter": "Level", "notEquals": 3})", 'i', 3, false},
        {R"({"parameter": "Level", "greater": 3})", 'i', 4, true},
        {R"({"parameter": "Level", "greater": 3})", 'i', 3, false},
        {R"({"parameter": "Level", "less": -1})", 'i', -2, true},
        {R"({"parameter": "Level", "less": -1})", 'i', -1, false},
        {R"({"parameter": "Speed", "greater": 0.5})", 'f', 0.51f, true},
        {R"({"parameter": "Speed", "greater": 0.5})", 'f', 0.5f, false},
        {R"({"parameter": "Speed", "less": 0.5})", 'f', 0.49f, true},
        {R"({"parameter": "Speed", "less": 0.5})", 'f', 0.5f, false},
        {R"({"parameter": "Flag", "is": false})", 'b', 0, true},
        {R"({"parameter": "Flag", "is": false})", 'b', 1, false},
    };
    for (const Row& r : rows) {
        Animator* a =
            Load(Controller(std::string(R"({"from": "A", "to": "B", "conditions": [)") + r.condition + "]}"));
        ASSERT_TRUE(a);
        if (r.type == 'i') a->SetInteger("Level", static_cast<int>(r.value));
        if (r.type == 'f') a->SetFloat("Speed", r.value);
        if (r.type == 'b') a->SetBool("Flag", r.value != 0);
        te.Frames(1);
        EXPECT_EQ(a->CurrentStateName(), r.fires ? "B" : "A") << r.condition << " with " << r.value;
    }
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheSourceStatesNormalizedTime) {
    // "Slow" lasts 2 s; the transition may fire from half-way on.
    std::string slow = R"(, "Slow": {"tracks": {"Probe": {"position": [[0, [0, 0, 0]], [2, [4, 0, 0]]]}}})";
    // This transition has no conditions, so the exit time alone decides when it fires.
    Animator* a = Load(StartingIn(
        Controller(R"({"from": "S", "to": "B", "exitTime": 0.5})", R"(, "S": {"clip": "Slow"})", slow), "S"));
    ASSERT_TRUE(a);
    // 0.9 s of a 2 s clip is normalized 0.45, just short of 0.5, and the probe moves 2 units per
    // second, hence 1.8. Another 0.2 s brings the state to 0.55.
    te.Run(0.9, kDt);
    EXPECT_EQ(a->CurrentStateName(), "S");
    EXPECT_NEAR(ProbeX(), 1.8f, 0.05f);
    te.Run(0.2, kDt);
    EXPECT_EQ(a->CurrentStateName(), "B");
}

TEST_F(AnimatorTest, ExitTimeOnALoopingStateFiresOnlyAsACyclePassesIt) {
    std::string loop =
        R"(, "Loop": {"loop": true, "tracks": {"Probe": {"position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}}})";
    Animator* a = Load(StartingIn(
        Controller(
            R"({"from": "L", "to": "B", "exitTime": 0.5, "conditions": [{"parameter": "Flag", "is": true}]})",
            R"(, "L": {"clip": "Loop"})", loop),
        "L"));
    ASSERT_TRUE(a);
    te.Run(0.7, kDt);
    a->SetBool("Flag", true);  // too late for this cycle's 0.5
    // Now at 1.3 s: Flag is true and the time is beyond 0.5, but no pass over the exit point has
    // happened since Flag was set. The next one comes at 1.5, within the last 0.3 s.
    te.Run(0.6, kDt);
    EXPECT_EQ(a->CurrentStateName(), "L");
    te.Run(0.3, kDt);  // past 1.5
    EXPECT_EQ(a->CurrentStateName(), "B");
}

TEST_F(AnimatorTest, CrossfadeBlendsTheOutgoingPoseIntoTheIncomingOne) {
    Animator* a = Load(Controller(
        R"({"from": "A", "to": "B", "duration": 1.0, "conditions": [{"parameter": "Flag", "is": true}]})"));
    ASSERT_TRUE(a);
    te.Frames(1);
    a->SetBool("Flag", true);
    te.Frames(1);
    // The target becomes the current state as soon as the fade begins, while the pose is still
    // that of A.
    EXPECT_EQ(a->CurrentStateName(), "B");
    EXPECT_TRUE(a->IsInTransition());
    EXPECT_NEAR(ProbeX(), 0.0f, 1e-4);  // the fade starts from the outgoing pose
    te.Run(0.5, kDt);
    EXPECT_TRUE(a->IsInTransition());
    // Half-way through, the pose is 0.5 * 0 + 0.5 * 10. The probe moves 10/60, about 0.17, per
    // frame, so the tolerance of 0.1 leaves no room for a fade that is a frame early or late.
    EXPECT_NEAR(ProbeX(), 5.0f, 0.1f);
    te.Run(0.6, kDt);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_FLOAT_EQ(ProbeX(), 10.0f);
}

TEST_F(AnimatorTest, AnInterruptedCrossfadeContinuesFromTheShownPose) {
    Animator* a = Load(Controller(R"(
        {"from": "A", "to": "B", "duration": 1.0, "conditions": [{"parameter": "Flag", "is": true}]},
        {"from": "*", "to": "C", "duration": 1.0, "conditions": [{"parameter": "Go"}]})"));
    ASSERT_TRUE(a);
    a->SetBool("Flag", true);
    // The first of these 30 frames starts the fade at weight 0, so 29/60 of it has passed and the
    // probe is near 4.83; the tolerance of 0.2 covers that.
    te.Run(0.5, kDt);
    float mid = ProbeX();
    EXPECT_NEAR(mid, 5.0f, 0.2f);
    a->SetTrigger("Go");
    float last = mid, biggest = 0.0f;
    // 90 frames outlast the 60-frame fade into C. Starting that fade from the plain pose of A or B
    // instead of the shown mix would move the probe by about 5 in one frame, far above the limit
    // below.
    for (int i = 0; i < 90; ++i) {
        te.Frames(1);
        biggest = std::max(biggest, std::abs(ProbeX() - last));
        last = ProbeX();
    }
    EXPECT_EQ(a->CurrentStateName(), "C");
    EXPECT_FLOAT_EQ(ProbeX(), 20.0f);
    // From about 5 to 20 over 1 s: a quarter of a unit per frame, never a jump.
    EXPECT_LT(biggest, 0.3f);
}

TEST_F(AnimatorTest, OneDimensionalBlendWeighsNeighbouringClipsByTheParameter) {
    struct Row {
        float speed;
        float x;
    };
    // Weights are linear between neighbouring thresholds. Speed 2 lies half-way between 1 and 3,
    // giving (10 + 20) / 2 = 15; 2.5 gives 0.25 * 10 + 0.75 * 20 = 17.5. Outside the range the end
    // clip counts fully, so -1 gives 0 and 7 gives 20.
    for (Row r : {Row{-1, 0}, Row{0, 0}, Row{0.25f, 2.5f}, Row{1, 10}, Row{2, 15}, Row{2.5f, 17.5f},
                  Row{3, 20}, Row{7, 20}}) {
        Animator* b = Load(Controller(R"({"from": "A", "to": "L", "conditions": [{"parameter": "Go"}]})",
                                      R"(, "L": {"blend": {"parameter": "Speed", "motions": [
            {"clip": "A", "threshold": 0}, {"clip": "B", "threshold": 1}, {"clip": "C", "threshold": 3}]}})"));
        ASSERT_TRUE(b);
        b->SetTrigger("Go");
        b->SetFloat("Speed", r.speed);
        // Speed is set before the state is entered, so the very first pose of L must already be
        // the blended one.
        te.Frames(1);
        EXPECT_EQ(b->CurrentStateName(), "L");
        EXPECT_NEAR(ProbeX(), r.x, 1e-4) << "Speed " << r.speed;
    }
}

TEST_F(AnimatorTest, BlendRatesMixByWeightAndMatchSpeedPacesBeyondTheEnds) {
    // Looping clips of 1 s and 2 s at thresholds 1 and 2.
    std::string clips =
        R"(, "One": {"loop": true, "tracks": {"Probe": {"position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}}},
                           "Two": {"loop": true, "tracks": {"Probe": {"position": [[0, [0, 0, 0]], [2, [1, 0, 0]]]}}})";
    struct Row {
        bool matchSpeed;
        float speed;
        double seconds;
        float normalized;
    };
    // Clip One runs at 1 cycle per second and Two at 0.5. With matchSpeed the end clip's rate is
    // scaled by parameter over threshold: 0.5 / 1 * 1 = 0.5 below the range, and 4 / 2 * 0.5 = 1
    // above it. A full cycle reads as 1, not wrapped to 0.
    const Row rows[] = {
        {false, 1.5f, 1.0, 0.75f},  // half of each rate: 0.5 + 0.25 cycles per second
        {false, 0.5f, 0.5, 0.5f},   // below the ends: the 1 s clip at its own pace
        {true, 0.5f, 1.0, 0.5f},    // ... or at half pace to keep in step
        {true, 4.0f, 1.0, 1.0f},    // the 2 s clip at twice its pace
        {true, 1.5f, 1.0, 0.75f},   // inside the range matching changes nothing
    };
    for (const Row& r : rows) {
        std::string state =
            std::string(R"(, "L": {"blend": {"parameter": "Speed", "matchSpeed": )") +
            (r.matchSpeed ? "true" : "false") +
            R"(, "motions": [{"clip": "One", "threshold": 1}, {"clip": "Two", "threshold": 2}]}})";
        Animator* a = Load(
            Controller(R"({"from": "A", "to": "L", "conditions": [{"parameter": "Go"}]})", state, clips));
        ASSERT_TRUE(a);
        a->SetFloat("Speed", r.speed);
        a->SetTrigger("Go");
        // The entering frame leaves L at time 0, so it is stepped apart and the row's seconds
        // measure playing time alone.
        te.Frames(1);
        ASSERT_EQ(a->CurrentStateName(), "L");
        te.Run(r.seconds, kDt);
        EXPECT_NEAR(a->NormalizedTime(), r.normalized, 0.01)
            << "speed " << r.speed << " match " << r.matchSpeed;
    }
}

TEST_F(AnimatorTest, StateSpeedSpeedParameterAndAnimatorSpeedScaleTime) {
    std::string clip = R"(, "Sec": {"tracks": {"Probe": {"position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}}})";
    struct Row {
        const char* state;
        float speedParam;
        float animatorSpeed;
        float normalized;  // after 0.5 s
    };
    // Expected value is 0.5 s times state speed, speed parameter and Animator speed. Third row:
    // 0.5 * 2 * 0.25 * 1 = 0.25. The Speed parameter counts only where a state names it as its
    // speedParameter.
    const Row rows[] = {
        {R"({"clip": "Sec"})", 1, 1, 0.5f},
        {R"({"clip": "Sec", "speed": 2})", 1, 1, 1.0f},
        {R"({"clip": "Sec", "speed": 2, "speedParameter": "Speed"})", 0.25f, 1, 0.25f},
        {R"({"clip": "Sec", "speedParameter": "Speed"})", -3, 1, 0.0f},  // negative stops, never reverses
        {R"({"clip": "Sec", "speed": 0})", 1, 1, 0.0f},
        {R"({"clip": "Sec"})", 1, 0.5f, 0.25f},
    };
    for (const Row& r : rows) {
        Animator* a = Load(Controller(R"({"from": "A", "to": "T", "conditions": [{"parameter": "Go"}]})",
                                      std::string(R"(, "T": )") + r.state, clip));
        ASSERT_TRUE(a);
        a->speed = r.animatorSpeed;
        a->SetFloat("Speed", r.speedParam);
        a->SetTrigger("Go");
        te.Frames(1);
        te.Run(0.5, kDt);
        EXPECT_NEAR(a->NormalizedTime(), r.normalized, 1e-3) << r.state;
        // The clip moves one unit in its one second, so x equals the normalized time. It does not
        // loop, so the pose holds at 1 from the end on.
        EXPECT_NEAR(ProbeX(), std::min(r.normalized, 1.0f), 1e-3) << r.state;
    }
}

TEST_F(AnimatorTest, TimeScaleZeroStopsGameTimeAnimatorsButNotUnscaledOnes) {
    std::string clip =
        R"(, "Sec": {"loop": true, "tracks": {"Probe": {"position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}}})";
    std::string c = Controller("", R"(, "T": {"clip": "Sec"})", clip);
    c = StartingIn(c, "T");
    for (bool unscaled : {false, true}) {
        Animator* a = Load(c);
        ASSERT_TRUE(a);
        // Both passes use the same controller and differ only in which clock drives the Animator.
        a->unscaledTime = unscaled;
        te.Run(0.25, kDt);
        te->SetTimeScale(0.0);
        float before = a->NormalizedTime();
        te.Run(0.5, kDt);
        if (unscaled) {
            EXPECT_NEAR(a->NormalizedTime() - before, 0.5, 1e-3);
        } else {
            // Exact equality is meant: a stopped clock adds nothing, so there is no rounding to
            // allow for.
            EXPECT_EQ(a->NormalizedTime(), before);
            EXPECT_NEAR(ProbeX(), before, 1e-3);
        }
        // The engine is shared by both passes; left at 0, the scale would also freeze the next
        // scene.
        te->SetTimeScale(1.0);
    }
}

TEST_F(AnimatorTest, InactiveAnimatorsStandStillAndResume) {
    std::string clip =
        R"(, "Sec": {"loop": true, "tracks": {"Probe": {"position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}}})";
    std::string c = Controller("", R"(, "T": {"clip": "Sec"})", clip);
    c = StartingIn(c, "T");
    Animator* a = Load(c);
    ASSERT_TRUE(a);
    te.Run(0.25, kDt);
    float before = a->NormalizedTime();
    te->FindPath("Rig")->SetActive(false);
    te.Run(0.5, kDt);
    EXPECT_EQ(a->NormalizedTime(), before);
    a->SetEnabled(true);
    te->FindPath("Rig")->SetActive(true);
    te.Run(0.25, kDt);
    // Continues from where it stopped: 0.25 s before and 0.25 s after. The half second spent
    // inactive is not caught up.
    EXPECT_NEAR(a->NormalizedTime(), before + 0.25, 1e-3);
    a->SetEnabled(false);
    te.Run(0.25, kDt);
    EXPECT_NEAR(a->NormalizedTime(), before + 0.25, 1e-3);
    // A disabled Animator leaves the system's count, and the scene has just this one.
    EXPECT_EQ(te->GetSystem<AnimationSystem>()->AnimatorCount(), 0u);
}

TEST_F(AnimatorTest, AMissingObjectIsWarnedAboutOnceAndTheRestStillAnimates) {
    std::string clip =
        R"(, "Two": {"tracks": {"Probe": {"position": [[0, [5, 0, 0]]]}, "Ghost/Hand": {"position": [[0, [1, 1, 1]]]}}})";
    std::string c = Controller("", R"(, "T": {"clip": "Two"})", clip);
    c = StartingIn(c, "T");
    Animator* a = Load(c);
    ASSERT_TRUE(a);
    // Ten frames with an unresolved track must give one warning in total, not one per frame.
    te.Frames(10);
    EXPECT_FLOAT_EQ(ProbeX(), 5.0f);
    EXPECT_EQ(CountLines(Log::TakeLines(), "\"Ghost/Hand\""), 1);
    // An animated object destroyed later is skipped.
    te->Destroy(te->FindPath("Rig/Probe"));
    te.Frames(3);
    // Only the state can be checked now; ProbeX() would dereference a missing object.
    EXPECT_EQ(a->CurrentStateName(), "T");
}

TEST_F(AnimatorTest, ACopyGetsTheControllerAndRunsOnItsOwn) {
    Animator* a =
        Load(Controller(R"({"from": "A", "to": "B", "conditions": [{"parameter": "Flag", "is": true}]})"));
    ASSERT_TRUE(a);
    a->SetBool("Flag", true);  // the copy starts over with the defaults
    SceneObject* copy = te->Instantiate(*te->FindPath("Rig"), Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    Animator* b = copy->GetComponent<Animator>();
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->Controller());
    // The two share one controller object, while parameters and current state belong to each
    // Animator: Flag is true on the first and false on the second.
    EXPECT_EQ(b->Controller(), a->Controller());
    EXPECT_FALSE(b->GetBool("Flag"));
    te.Frames(1);
    EXPECT_EQ(a->CurrentStateName(), "B");
    EXPECT_EQ(b->CurrentStateName(), "A");
    // Looked up through the copy itself, since the path "Rig/Probe" is used for the original. The
    // copy's offset of 5 sits on its root and does not appear in the child's local x.
    EXPECT_FLOAT_EQ(copy->FindChild("Probe")->LocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(ProbeX(), 10.0f);
}

TEST_F(AnimatorTest, ControllerFieldReadsBackAsWrittenAndCanBeCleared) {
    Animator* a = Load(Controller(""));
    ASSERT_TRUE(a);
    const FieldInfo* f = te->Types().Find("Animator")->FindField("controller");
    ASSERT_TRUE(f);
    Json v = f->get(*a);
    ASSERT_TRUE(v.is_object());
    EXPECT_EQ(v["defaultState"], "A");
    FieldContext ctx{&*te, &a->Object(), {}};
    std::string err;
    // The null pointer becomes a JSON null, which the field accepts as no controller. Afterwards
    // the state name is empty instead of keeping the old "A".
    ASSERT_TRUE(f->set(*a, nullptr, ctx, err)) << err;
    EXPECT_EQ(a->Controller(), nullptr);
    EXPECT_EQ(a->CurrentStateName(), "");
    te.Frames(2);  // no controller: nothing happens, nothing breaks
}

}  // namespace
}  // namespace hh
