// The frame, the lifecycle, time and the scheduler, driven headless.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

// Shared by all Recorders so that the order of events across objects can be compared. It outlives
// a test, which is why SetUp clears it.
std::vector<std::string> gLog;

// Logs each lifecycle call but only the first tick of each kind, while the counters count all
// ticks. That keeps the expected logs short however many frames a test runs.
struct Recorder : Component {
    std::string label = "r";
    int updates = 0, fixed = 0, lates = 0;
    bool spawnInUpdate = false;
    Recorder() { SetTicks(kTickUpdate | kTickFixed | kTickLate); }
    void OnCreate() override { gLog.push_back(label + ":create"); }
    void OnEnable() override { gLog.push_back(label + ":enable"); }
    void OnDisable() override { gLog.push_back(label + ":disable"); }
    void OnStart() override { gLog.push_back(label + ":start"); }
    void OnDestroy() override { gLog.push_back(label + ":destroy"); }
    void OnFixedUpdate() override {
        if (fixed++ == 0) gLog.push_back(label + ":fixed");
    }
    void OnUpdate() override {
        if (updates++ == 0) gLog.push_back(label + ":update");
        // The flag is cleared before the new object is made, so one request spawns one object and
        // later updates do not repeat it.
        if (spawnInUpdate) {
            spawnInUpdate = false;
            auto* o = GetEngine().CreateObject("Spawned");
            auto* r = o->AddComponent<Recorder>();
            r->label = "spawned";  // set after OnCreate/OnEnable ran with the default label
        }
    }
    void OnLateUpdate() override {
        if (lates++ == 0) gLog.push_back(label + ":late");
    }
    // Makes the label settable from scene text. The first test sees "a:create", so loaded fields
    // are in place before OnCreate runs; a component added from code still logs its creation under
    // the default "r".
    static void Register(TypeBuilder<Recorder>& t) { t.Field("label", &Recorder::label); }
};

struct Waiter : Component {
    std::vector<std::string> steps;
    Ref<SceneObject> other;
    float delay = 1.0f;
    Sequence running;
    // Runs as a coroutine: "begin" is recorded inside the call itself, "after-wait" once delay
    // seconds of game time have passed, and "next-frame" one frame later.
    Sequence WaitThenMark() {
        steps.push_back("begin");
        co_await WaitSeconds(delay);
        steps.push_back("after-wait");
        co_await NextFrame();
        steps.push_back("next-frame");
    }
    // Has no end of its own, so it runs until it is stopped or its object is hidden or destroyed.
    // It waits before it records, so n frames after the call give n ticks.
    Sequence Forever() {
        for (;;) {
            co_await NextFrame();
            steps.push_back("tick");
        }
    }
    static void Register(TypeBuilder<Waiter>& t) {
        t.Field("other", &Waiter::other).Field("delay", &Waiter::delay);
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        // The types must be known before a test loads scene text that names them.
        te->Types().Add<Recorder>("Recorder");
        te->Types().Add<Waiter>("Waiter");
    }
    test::TestEngine te;
};

TEST_F(EngineTest, SceneObjectsAreCreatedAndEnabledBeforeAnyStartAndStartsBeforeTicks) {
    te.LoadText("s", R"({"objects": [
        {"name": "A", "components": [{"type": "Recorder", "label": "a"}]},
        {"name": "B", "components": [{"type": "Recorder", "label": "b"}]}]})");
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable"}));
    gLog.clear();
    // 0.02 s is one fixed step, so a single frame is enough to see all phases. Each phase finishes
    // for both objects before the next one begins.
    te->Frame(0.02);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:start", "b:start", "a:fixed", "b:fixed", "a:update", "b:update",
                                              "a:late", "b:late"}));
}

TEST_F(EngineTest, PhysicsTicksRunOnAFixedStepOfGameTime) {
    auto* r = te->CreateObject("A")->AddComponent<Recorder>();
    // One second holds 50 steps of 0.02 s, so some of these 60 frames run no fixed tick at all.
    te.Frames(60, 1.0 / 60.0);  // one second
    EXPECT_EQ(r->fixed, 50);
    EXPECT_EQ(r->updates, 60);
    te.Frames(10, 0.1);  // slow frames: five steps each
    EXPECT_EQ(r->fixed, 100);
}

TEST_F(EngineTest, AnInactiveObjectGetsNoTicksAndIsCreatedWhenFirstShown) {
    te.LoadText("s", R"({"objects": [{"name": "Hidden", "active": false,
        "children": [{"name": "Inner", "components": [{"type": "Recorder", "label": "in"}]}]}]})");
    EXPECT_TRUE(gLog.empty());
    te.Frames(5);
    auto* inner = te->FindPath("Hidden/Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->ActiveInHierarchy());
    EXPECT_EQ(inner->GetComponent<Recorder>()->updates, 0);
    // Creation and enabling happen inside this call, as the log shows before another frame has
    // run.
    te->FindPath("Hidden")->SetActive(true);
    EXPECT_EQ(gLog, (std::vector<std::string>{"in:create", "in:enable"}));
    te.Frames(1);
    EXPECT_EQ(inner->GetComponent<Recorder>()->updates, 1);
    gLog.clear();
    te->FindPath("Hidden")->SetActive(false);
    te->FindPath("Hidden")->SetActive(true);
    EXPECT_EQ(gLog, (std::vector<std::string>{"in:disable", "in:enable"}));  // no second create or start
}

TEST_F(EngineTest, AnObjectCreatedDuringTheFrameTickStartsBeforeItsFirstTick) {
    auto* r = te->CreateObject("A")->AddComponent<Recorder>();
    r->label = "a";
    // Lets "a" start and tick once, so the log cleared below holds nothing of its own start.
    te.Frames(1);
    r->spawnInUpdate = true;
    gLog.clear();
    te.Frames(1);
    auto* spawned = te->FindByName("Spawned")->GetComponent<Recorder>();
    EXPECT_EQ(spawned->updates, 0);  // created during OnUpdate: its ticks begin next frame
    EXPECT_EQ(spawned->lates, 0);
    te.Frames(1);
    EXPECT_EQ(spawned->updates, 1);
    auto start = std::find(gLog.begin(), gLog.end(), "spawned:start");
    auto update = std::find(gLog.begin(), gLog.end(), "spawned:update");
    ASSERT_NE(start, gLog.end());
    // Both iterators point into the same log, so the smaller one is the earlier event.
    EXPECT_LT(start, update);
}

TEST_F(EngineTest, ASequenceRunsItsFirstStepInsideTheCallAndWaitsInGameTime) {
    auto* w = te->CreateObject("W")->AddComponent<Waiter>();
    w->WaitThenMark();
    EXPECT_EQ(w->steps, std::vector<std::string>{"begin"});
    // 59/60 s is still short of the one second wait.
    te.Frames(59, 1.0 / 60.0);
    EXPECT_EQ(w->steps.size(), 1u);
    te.Frames(1, 1.0 / 60.0);  // time reaches 1.0 s
    EXPECT_EQ(w->steps.size(), 2u);
    te.Frames(1);
    EXPECT_EQ(w->steps.back(), "next-frame");
    // A sequence that has run to its end is no longer counted by the scheduler.
    EXPECT_EQ(te->GetScheduler().RunningSequences(), 0u);
}

TEST_F(EngineTest, TimeScaleZeroFreezesPhysicsWaitsAndScheduledCallsButNotFrameWaits) {
    auto* o = te->CreateObject("W");
    auto* w = o->AddComponent<Waiter>();
    auto* r = o->AddComponent<Recorder>();
    int calls = 0;
    w->Invoke(0.5, [&] { ++calls; });
    w->delay = 0.5f;
    w->WaitThenMark();
    w->Forever();
    te->SetTimeScale(0.0);
    te.Frames(120);
    EXPECT_EQ(r->fixed, 0);
    EXPECT_EQ(te->DeltaTime(), 0.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(std::count(w->steps.begin(), w->steps.end(), "after-wait"), 0);
    // NextFrame counts frames and not seconds, so Forever goes on once per frame while the clock
    // stands still.
    EXPECT_EQ(std::count(w->steps.begin(), w->steps.end(), "tick"), 120);
    te->SetTimeScale(1.0);
    // The half-second waits pick up where the frozen clock left them. Without a period, Invoke
    // calls its function just once.
    te.Frames(31);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(std::count(w->steps.begin(), w->steps.end(), "after-wait"), 1);
}

TEST_F(EngineTest, RepeatingCallsRunFirstAfterTheDelayThenEveryPeriod) {
    auto* w = te->CreateObject("W")->AddComponent<Waiter>();
    std::vector<double> at;
    // The arguments are first delay, function and period: calls fall at 120, 420 and 720 s, and
    // the next would be at 1020, after the run ends. Each call waits for a frame of 0.1 s, hence
    // the 0.11 tolerance.
    w->Invoke(120.0, [&] { at.push_back(te->GetTime().time); }, 300.0);
    te.Run(1000.0, 0.1);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 120.0, 0.11);
    EXPECT_NEAR(at[1], 420.0, 0.11);
    EXPECT_NEAR(at[2], 720.0, 0.11);
}

TEST_F(EngineTest, SequencesEndWithTheirObjectAndCanBeStopped) {
    auto* o = te->CreateObject("W");
    auto* w = o->AddComponent<Waiter>();
    Sequence s = w->Forever();
    te.Frames(3);
    EXPECT_TRUE(s.IsRunning());
    s.Stop();
    EXPECT_FALSE(s.IsRunning());
    te.Frames(3);
    // Still the three ticks from before Stop, so the stopped sequence did not run in the frames
    // after it.
    EXPECT_EQ(w->steps.size(), 3u);

    Sequence t = w->Forever();
    o->SetActive(false);  // hiding the object ends its sequences
    EXPECT_FALSE(t.IsRunning());
    o->SetActive(true);
    Sequence u = w->Forever();
    te->Destroy(o);
    te.Frames(1);
    // Checked after a frame has passed, not right after Destroy, unlike the hidden object above,
    // whose sequence ends inside SetActive.
    EXPECT_FALSE(u.IsRunning());
    EXPECT_EQ(te->GetScheduler().RunningSequences(), 0u);
}

TEST_F(EngineTest, DestroyedObjectsReadAsNoneAndTakeTheirChildren) {
    auto* parent = te->CreateObject("P");
    auto* child = te->CreateObject("C", parent);
    child->AddComponent<Recorder>()->label = "c";
    // After the destruction only these Refs may be asked; the raw pointers would dangle.
    Ref<SceneObject> pRef(parent), cRef(child);
    Ref<Recorder> rRef(child->GetComponent<Recorder>());
    te->Destroy(parent, 4.7);
    // 4.6 s is just before the 4.7 s delay is over, and the 0.2 s further on lands just after it.
    te.Run(4.6, 0.1);
    EXPECT_TRUE(cRef);
    te.Run(0.2, 0.1);
    EXPECT_FALSE(pRef);
    EXPECT_FALSE(cRef);
    EXPECT_FALSE(rRef);
    EXPECT_EQ(te->FindByName("C"), nullptr);
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), "c:destroy"), gLog.end());
}

TEST_F(EngineTest, ACopyOfATemplateKeepsInnerReferencesInsideTheCopy) {
    te.LoadText("s", R"({"objects": [
        {"name": "Outside"},
        {"name": "Template", "components": [{"type": "Waiter", "other": "./Part", "delay": 2.5}],
         "children": [{"name": "Part", "components": [{"type": "Waiter", "other": "Outside"}]}]}]})");
    auto* tmpl = te->FindByName("Template");
    auto* copy = te->Instantiate(*tmpl, Vec3(1, 2, 3), FromEulerDegrees(Vec3(0, 90, 0)));
    ASSERT_NE(copy, tmpl);
    auto* w = copy->GetComponent<Waiter>();
    EXPECT_FLOAT_EQ(w->delay, 2.5f);
    // "./Part" was resolved inside the template, so the copy must point to its own Part. The
    // reference to Outside leaves the template and stays shared by both.
    EXPECT_EQ(w->other.Get(), copy->FindChild("Part"));
    EXPECT_EQ(copy->FindChild("Part")->GetComponent<Waiter>()->other.Get(), te->FindByName("Outside"));
    EXPECT_NEAR(copy->Position().x, 1.0f, 1e-5f);
    EXPECT_EQ(copy->Parent(), nullptr);
}

TEST_F(EngineTest, ASceneLoadRequestedDuringAFrameHappensAtItsEndAndKeepsSurvivors) {
    te->Scenes().AddSceneText("two", R"({"objects": [{"name": "InTwo"}]})");
    te.LoadText("one", R"({"objects": [{"name": "InOne"}, {"name": "Keeper"}]})");
    te->DontDestroyOnLoad(te->FindByName("Keeper"));
    // Only records the request; the objects of "one" can still be used until the frame is over.
    te->LoadScene("two");
    EXPECT_NE(te->FindByName("InOne"), nullptr);  // not yet
    te.Frames(1);
    EXPECT_EQ(te->ActiveSceneName(), "two");
    EXPECT_EQ(te->FindByName("InOne"), nullptr);
    EXPECT_NE(te->FindByName("InTwo"), nullptr);
    EXPECT_NE(te->FindByName("Keeper"), nullptr);
}

TEST_F(EngineTest, LoadingAnUnknownSceneKeepsTheCurrentOne) {
    te.LoadText("one", R"({"objects": [{"name": "InOne"}]})");
    te->LoadScene("SchoolSceneMenu");
    te.Frames(1);
    // An unknown name leaves both the active scene and its objects as they were.
    EXPECT_EQ(te->ActiveSceneName(), "one");
    EXPECT_NE(te->FindByName("InOne"), nullptr);
}

TEST(RandomTest, ASeedRepeatsAndRangesHoldTheirEnds) {
    Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.NextU32(), b.NextU32());
    Random r(7);
    int seen[4] = {};
    for (int i = 0; i < 4000; ++i) {
        float f = r.Range(1.1f, 5.2f);
        ASSERT_GE(f, 1.1f);
        ASSERT_LE(f, 5.2f);
        int k = r.Range(0, 4);
        // The int range excludes its upper end, which keeps k a valid index into seen; the float
        // range may return either end.
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 4);
        seen[k]++;
    }
    // Four equally likely values give about 1000 each in 4000 draws. The seed is fixed, so the
    // counts are the same on each run.
    for (int n : seen) EXPECT_GT(n, 800);
    // An empty int range returns its lower end.
    EXPECT_EQ(r.Range(3, 3), 3);
}

TEST(TransformTest, ParentingKeepsOrResetsTheWorldPose) {
    test::TestEngine te;
    auto* a = te->CreateObject("A");
    a->SetLocalPose(Vec3(10, 0, 0), FromEulerDegrees(Vec3(0, 90, 0)));
    auto* b = te->CreateObject("B");
    b->SetPosition(Vec3(10, 0, 1));
    // With true the world position is kept and the local one recomputed. The parent's 90 degree
    // turn about y maps local -x to world +z, so the offset (0, 0, 1) becomes local (-1, 0, 0).
    b->SetParent(a, true);
    EXPECT_NEAR(glm::distance(b->Position(), Vec3(10, 0, 1)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(b->LocalPosition(), Vec3(-1, 0, 0)), 0.0f, 1e-5f);
    a->SetPosition(Vec3(0, 0, 0));
    EXPECT_NEAR(glm::distance(b->Position(), Vec3(0, 0, 1)), 0.0f, 1e-5f);
    auto* c = te->CreateObject("C");
    c->SetLocalPosition(Vec3(1, 0, 0));
    // With false the local position is kept instead, so (1, 0, 0) turns into world (0, 0, -1)
    // under the rotated parent.
    c->SetParent(a, false);
    EXPECT_NEAR(glm::distance(c->Position(), Vec3(0, 0, -1)), 0.0f, 1e-5f);
    EXPECT_EQ(te->FindPath("A/C"), c);
    Vec3 e = ToEulerDegrees(FromEulerDegrees(Vec3(30, -45, 10)));
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, -45, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
}

}  // namespace
}  // namespace hh
