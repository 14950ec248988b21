// The bot's hands that only say what fingers must do, and the "autoplay_fingers"
// op: said fingers, done through the `touch` op alone, turn and move the player
// as the hands meant within the next frame and tap what they named; and level 1
// is won by fingers alone with either control type, lifting fingers one by one
// as on a phone or all together as a browser test through CDP must.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <ostream>

#include "engine/input/Input.h"
#include "engine/platform/EngineSetup.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Slider.h"
#include "game/bot/AutoplayFingers.h"
#include "game/bot/BotHands.h"
#include "support/BotFixture.h"
#include "support/FingerDriver.h"

namespace hh::bottest {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kSensitivity = AutoPlayer::kFirstStartSensitivity;

class FingersFixture : public ::testing::Test {
protected:
    FingersFixture() : te(Options()) {
        RegisterGameTypes(te->Types());
        RegisterCoreAutomation(ops, kFrame);
        RegisterEngineAutomation(*te, ops);
        RegisterGameAutomation(*te, ops);
        ControlTypeScript::controlType = 0;
    }
    ~FingersFixture() override { ControlTypeScript::controlType = 0; }
    static test::TestEngineOptions Options() {
        test::TestEngineOptions o;
        o.seed = 1;
        o.contentDir = test::ContentDir();
        o.installSystems = true;
        return o;
    }

    /// The control type a player chose in the options window earlier (the stored "ContrType",
    /// which the level's ControlTypeScript reads when it starts).
    void ChooseControls(int type) { te->Prefs().SetInt("ContrType", type); }

    Json Op(const Json& request) {
        const Json reply = ops.Handle(*te, request);
        EXPECT_TRUE(reply.value("ok", false)) << request.dump() << " -> " << reply.dump();
        return reply;
    }
    void Screen(int width, int height) { Op(Json{{"op", "screen"}, {"width", width}, {"height", height}}); }
    void Step() { Op(Json{{"op", "step"}, {"frames", 1}}); }

    FirstPersonController* Player() {
        SceneObject* o = te->FindWithTag("Player");
        return o ? o->GetComponent<FirstPersonController>() : nullptr;
    }
    float Yaw() { return BotRoute::YawOf(te->FindWithTag("Player")->Forward()); }

    test::TestEngine te;
    AutomationOps ops;
};

// ---- what the hands say, done with fingers, is what they meant ----

struct SayCase {
    const char* name;
    int controlType;
    int width, height;  // screen pixels: the canvas scale is 1 only at 1280 x 720
    float yaw, pitch;   // degrees a frame asked of Look
    float forward, right;
};

void PrintTo(const SayCase& c, std::ostream* os) {
    *os << c.name;
}

class SaidFingersTest : public FingersFixture, public ::testing::WithParamInterface<SayCase> {};

TEST_P(SaidFingersTest, TurnAndMoveThePlayerAsTheHandsMeantFromTheNextFrame) {
    const SayCase& c = GetParam();
    ChooseControls(c.controlType);
    te->Prefs().SetFloat("Sensitivity", kSensitivity);
    te.LoadText("2", LevelScene(Join({WalledGround(), PlayerWithInterface(Vec3(0, 0, -5), 0)})));
    Screen(c.width, c.height);
    // The chosen set shows after the level's switch of control sets.
    te.Run(2.0 * ControlTypeScript::kSwitchStepSeconds + 0.1, kFrame);
    ASSERT_EQ(ControlTypeScript::controlType, c.controlType);
    FirstPersonController& p = *Player();
    ASSERT_FLOAT_EQ(p.m_MouseLook.xSensitivity, kSensitivity);

    BotHands hands(*te, BotHands::Mode::Say);
    hands.Look(p, c.yaw, c.pitch);
    hands.Move(c.forward, c.right);
    const float yaw0 = Yaw(), pitch0 = p.m_MouseLook.Pitch();
    // Said, not done: the next frame sees nothing of it.
    Step();
    EXPECT_FLOAT_EQ(Yaw(), yaw0);
    EXPECT_FLOAT_EQ(p.m_MouseLook.Pitch(), pitch0);
    Input& input = *Input::Of(*te);
    EXPECT_EQ(input.Virtual().GetAxis("Vertical"), 0.0f);

    // Done: the frame after the fingers turns the view by what was asked, and the movement
    // joystick reads the push, past its dead zone.
    FingerDriver driver(*te, ops, FingerDriver::Lifts::OneByOne);
    const BotFingers said = hands.TakeFingers();
    ASSERT_TRUE(said.move);
    ASSERT_EQ(c.controlType == 0, said.look.has_value());
    ASSERT_EQ(c.controlType != 0, said.lookStick.has_value());
    const Json answer{{"fingers", said.HeldJson()}, {"taps", said.TapsJson()}};
    for (int frame = 1; frame <= 2; ++frame) {
        driver.Apply(answer);
        Step();
        // Held: the second frame turns as much again.
        EXPECT_NEAR(BotRoute::AngleBetween(yaw0, Yaw()), c.yaw * frame, 0.05f) << "frame " << frame;
        EXPECT_NEAR(p.m_MouseLook.Pitch() - pitch0, c.pitch * frame, 0.05f) << "frame " << frame;
        EXPECT_NEAR(input.Virtual().GetAxis("Vertical"), c.forward, 0.01f);
        EXPECT_NEAR(input.Virtual().GetAxis("Horizontal"), c.right, 0.01f);
    }
    // Let go: no finger, no turn.
    hands.Idle();
    driver.Apply(Json{{"fingers", hands.TakeFingers().HeldJson()}, {"taps", Json::array()}});
    const float yaw2 = Yaw();
    Step();
    EXPECT_FLOAT_EQ(Yaw(), yaw2);
    EXPECT_EQ(input.Virtual().GetAxis("Vertical"), 0.0f);
    for (int i = 0; i < input.TouchCount(); ++i) EXPECT_TRUE(input.GetTouch(i).ended);
}

// Look joystick turns are at most the sensitivity's degrees a frame (4.9 here), so smaller asks.
INSTANTIATE_TEST_SUITE_P(
    Controls, SaidFingersTest,
    ::testing::Values(SayCase{"SwipeAtCanvasScaleOne", 0, 1280, 720, 10.0f, 4.0f, 1.0f, 0.0f},
                      SayCase{"SwipeOnAPhone", 0, 2532, 1170, -7.5f, -3.0f, 0.2f, 0.5f},
                      SayCase{"Joystick", 1, 844, 390, 3.0f, -2.0f, -0.5f, 0.5f}),
    [](const ::testing::TestParamInfo<SayCase>& info) { return std::string(info.param.name); });

TEST_F(FingersFixture, SaidTapsNameAWidgetAFingerCanReachAndLandOnIt) {
    te.LoadText("2", LevelScene(Join({WalledGround(), PlayerWithInterface(Vec3(0, 0, -5), 0)})));
    Screen(2532, 1170);
    Step();
    BotHands hands(*te, BotHands::Mode::Say);
    EXPECT_FALSE(hands.Tap(AutoPlayer::kDoorButton));  // no door in sight
    EXPECT_NE(hands.LastError().find("is hidden"), std::string::npos) << hands.LastError();
    EXPECT_FALSE(hands.Release(AutoPlayer::kDropButton));

    ASSERT_TRUE(hands.Tap("Canvas/OptionsButton"));
    BotFingers said = hands.TakeFingers();
    ASSERT_EQ(said.taps.size(), 1u);
    EXPECT_TRUE(hands.TakeFingers().taps.empty());                            // taken once
    EXPECT_FALSE(te->FindPath("Canvas/OptionsWindow")->ActiveInHierarchy());  // not done by saying
    FingerDriver driver(*te, ops, FingerDriver::Lifts::OneByOne);
    driver.Apply(Json{{"fingers", said.HeldJson()}, {"taps", said.TapsJson()}});
    Step();
    ASSERT_TRUE(te->FindPath("Canvas/OptionsWindow")->ActiveInHierarchy());

    // The window covers the middle of the screen (a button shown there for the test); its
    // slider takes a tap where the value lies.
    Op(Json{{"op", "set"}, {"path", "Canvas/DeactivateButton"}, {"field", "active"}, {"value", true}});
    EXPECT_FALSE(hands.Tap("Canvas/DeactivateButton"));
    EXPECT_NE(hands.LastError().find("covered by \"Canvas/OptionsWindow"), std::string::npos)
        << hands.LastError();
    const char* slider = "Canvas/OptionsWindow/SensitivitySlider";
    ASSERT_TRUE(hands.SetSlider(slider, 12.5f));
    said = hands.TakeFingers();
    driver.Apply(Json{{"fingers", said.HeldJson()}, {"taps", said.TapsJson()}});
    Step();
    EXPECT_NEAR(te->FindPath(slider)->GetComponent<Slider>()->Value(), 12.5f, 0.05f);
    EXPECT_NEAR(Player()->m_MouseLook.xSensitivity, 12.5f, 0.05f);

    // A press is a finger down now and up at its release; pressing twice is refused.
    ASSERT_TRUE(hands.Press("Canvas/OptionsWindow/CloseButton"));
    EXPECT_FALSE(hands.Press("Canvas/OptionsWindow/CloseButton"));
    ASSERT_TRUE(hands.Release("Canvas/OptionsWindow/CloseButton"));
    said = hands.TakeFingers();
    ASSERT_EQ(said.taps.size(), 2u);
    EXPECT_EQ(said.taps[0].phase, BotTap::Phase::Down);
    EXPECT_EQ(said.taps[1].phase, BotTap::Phase::Up);
    EXPECT_EQ(said.taps[0].at, said.taps[1].at);
    const Json list = said.TapsJson();
    EXPECT_EQ(list[0]["phase"], "down");
    EXPECT_EQ(list[1]["phase"], "up");
    EXPECT_EQ(list[0]["path"], "Canvas/OptionsWindow/CloseButton");
}

TEST_F(FingersFixture, TheOpDecidesOncePerFrameAndKeepsItsBotUntilTheSceneChanges) {
    te.LoadText("2", LevelScene(Join({WalledGround(), PlayerWithInterface(Vec3(0, 0, -5), 0)})));
    Step();
    // Fresh preferences: the bot's first move is the options button, said once.
    Json a = Op(Json{{"op", AutoplayFingers::kOp}});
    EXPECT_EQ(a["activity"], "setting the look sensitivity");
    EXPECT_EQ(a["done"], false);
    EXPECT_EQ(a["level"], 2);
    ASSERT_EQ(a["taps"].size(), 1u);
    EXPECT_EQ(a["taps"][0]["path"], "Canvas/OptionsButton");
    const Json rect = Op(Json{{"op", "widget"}, {"path", "Canvas/OptionsButton"}})["rect"];
    EXPECT_FLOAT_EQ(a["taps"][0]["at"][0].get<float>(), rect[0].get<float>() + 0.5f * rect[2].get<float>());
    EXPECT_FLOAT_EQ(a["taps"][0]["at"][1].get<float>(), rect[1].get<float>() + 0.5f * rect[3].get<float>());
    for (const char* f : {"move", "look", "run"}) EXPECT_TRUE(a["fingers"][f].is_null()) << f;
    // Asked again before a frame has run: the same bot, no new decisions, nothing to tap again.
    const Json again = Op(Json{{"op", AutoplayFingers::kOp}});
    EXPECT_TRUE(again["taps"].empty());
    EXPECT_EQ(again["frame"], a["frame"]);
    // The tap not done, the bot waits for the window it asked for, and does not tap again.
    Step();
    const Json next = Op(Json{{"op", AutoplayFingers::kOp}});
    EXPECT_TRUE(next["taps"].empty());
    EXPECT_EQ(next["frame"].get<long long>(), a["frame"].get<long long>() + 1);
    // Another scene: a new bot, which starts over.
    te.LoadText("3", LevelScene(Join({WalledGround(), PlayerWithInterface(Vec3(0, 0, -5), 0)})));
    Step();
    a = Op(Json{{"op", AutoplayFingers::kOp}});
    EXPECT_EQ(a["level"], 3);
    ASSERT_EQ(a["taps"].size(), 1u);
    EXPECT_EQ(a["taps"][0]["path"], "Canvas/OptionsButton");
    EXPECT_EQ(a["seconds"], 0.0);
}

TEST_F(FingersFixture, TheOpKeepsItsBotThroughTheRestartAfterACatch) {
    // No hiding place: the enemy catches the player, and the bot taps the restart button, which
    // loads the same level again. The same bot goes on and counts the second attempt.
    te->Prefs().SetFloat("Sensitivity", kSensitivity);
    te.LoadText("2", LevelScene(ChaseRoom(false)));
    FingerDriver driver(*te, ops, FingerDriver::Lifts::OneByOne);
    const SceneObject* first = te->FindWithTag("Player");
    Json answer;
    bool restartTapped = false;
    for (int frame = 0; frame < 30 * 60 && !(restartTapped && te->FindWithTag("Player") != first); ++frame) {
        Step();
        answer = Op(Json{{"op", AutoplayFingers::kOp}});
        for (const Json& t : answer["taps"])
            restartTapped = restartTapped || t["path"] == AutoPlayer::kRestartButton;
        driver.Apply(answer);
    }
    ASSERT_TRUE(restartTapped) << answer.dump();
    ASSERT_NE(te->FindWithTag("Player"), first);  // the level was loaded again
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        answer = Op(Json{{"op", AutoplayFingers::kOp}});
        driver.Apply(answer);
    }
    EXPECT_EQ(answer["attempts"], 2);
    EXPECT_EQ(answer["caught"], 1);
    EXPECT_GT(answer["seconds"].get<double>(), 1.0);  // counted from the first attempt's start
    EXPECT_FALSE(Player()->isCaught);
}

TEST_F(FingersFixture, SwipeFingersFollowTheBotsOwnHandsFrameForFrame) {
    // The same level played twice from the same seed, once by the bot's own hands and once by
    // fingers on a phone-sized screen: a finger a frame late (or a turn or a push mapped wrong)
    // would put the two players apart at the first turn. Both start with the sensitivity
    // stored, so neither needs the options window (a slider set by a tap is a hair off).
    test::TestEngine act(Options());
    RegisterGameTypes(act->Types());
    for (test::TestEngine* e : {&act, &te}) {
        (*e)->Prefs().SetFloat("Sensitivity", kSensitivity);
        std::string err;
        ASSERT_TRUE((*e)->LoadSceneNow("1", &err)) << err;
    }
    AutoplayOptions play;
    play.mode = AutoplayOptions::Mode::Play;
    AutoPlayer hands(*act, play);
    Screen(2532, 1170);
    FingerDriver driver(*te, ops, FingerDriver::Lifts::OneByOne);
    // To the first door: the walk to the key, turning at the house's corners.
    float turned = 0.0f;
    float lastYaw = 0.0f;
    const Vec3 start = te->FindWithTag("Player")->Position();
    for (int frame = 1; frame <= 135; ++frame) {
        act.Frames(1, kFrame);
        hands.Step();
        Step();
        const Json answer = Op(Json{{"op", AutoplayFingers::kOp}});
        driver.Apply(answer);
        ASSERT_EQ(answer["activity"], hands.Activity()) << "frame " << frame;
        const SceneObject* a = act->FindWithTag("Player");
        const SceneObject* f = te->FindWithTag("Player");
        ASSERT_LT(glm::distance(a->Position(), f->Position()), 0.01f) << "frame " << frame;
        const float yaw = BotRoute::YawOf(a->Forward());
        ASSERT_NEAR(BotRoute::AngleBetween(yaw, BotRoute::YawOf(f->Forward())), 0.0f, 0.1f)
            << "frame " << frame;
        if (frame > 1) turned += std::abs(BotRoute::AngleBetween(lastYaw, yaw));
        lastYaw = yaw;
    }
    EXPECT_GT(turned, 90.0f) << turned;  // the walk turned: a late finger would have shown
    EXPECT_GT(BotRoute::Flat(te->FindWithTag("Player")->Position(), start), 2.0f);
}

// ---- level 1 by fingers alone ----

struct LevelCase {
    const char* name;
    int controlType;
    int width, height;
    FingerDriver::Lifts lifts;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

class AutoplayFingersLevelTest : public FingersFixture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(AutoplayFingersLevelTest, WinsLevelOneThroughTheTouchOpAlone) {
    const LevelCase& c = GetParam();
    ChooseControls(c.controlType);
    std::string err;
    ASSERT_TRUE(te->LoadSceneNow("1", &err)) << err;
    Screen(c.width, c.height);
    FingerDriver driver(*te, ops, c.lifts);
    Json answer;
    std::string story;  // what the bot was about, change by change: where to look when it fails
    constexpr double kLimit = AutoplayOptions::kPlayLimit;
    // Game time stands still while a window is open: a cap on frames too.
    for (int frame = 0; frame < static_cast<int>(kLimit / kFrame) * 2; ++frame) {
        Step();
        const std::string was = answer.is_null() ? "" : answer["activity"].get<std::string>();
        answer = Op(Json{{"op", AutoplayFingers::kOp}});
        if (answer["activity"] != was)
            story += answer["seconds"].dump() + " s: " + answer["activity"].get<std::string>() + "\n";
        if (answer["done"].get<bool>() || answer["seconds"].get<double>() > kLimit) break;
        driver.Apply(answer);
    }
    std::cout << "[ fingers  ] " << c.name << ": " << answer["seconds"] << " s, " << answer["attempts"]
              << " attempt(s), " << answer["caught"] << " caught, " << driver.Touches() << " touches, "
              << driver.LiftsOfAll() << " lifts of every finger\n";
    RecordProperty("seconds", std::to_string(answer["seconds"].get<double>()));
    RecordProperty("attempts", answer["attempts"].get<int>());
    if (getenv("HH_FINGERS_STORY")) std::cout << story;
    ASSERT_TRUE(answer["won"].get<bool>()) << answer.dump() << "\n" << story;
    EXPECT_EQ(ControlTypeScript::controlType, c.controlType);
    EXPECT_TRUE(answer["done"].get<bool>());
    EXPECT_EQ(driver.PressesCut(), 0) << "a press let go of early by a lift of every finger";
    EXPECT_TRUE(te->FindPath(AutoPlayer::kLevelCompletePanel)->ActiveInHierarchy());
    EXPECT_TRUE(Player()->isLevelWon);
    EXPECT_NEAR(Player()->m_MouseLook.xSensitivity, kSensitivity, 0.01f);  // set by a finger on the slider
}

INSTANTIATE_TEST_SUITE_P(
    Level1, AutoplayFingersLevelTest,
    ::testing::Values(
        LevelCase{"SwipeOnAPhone", 0, 2532, 1170, FingerDriver::Lifts::OneByOne},
        LevelCase{"Joystick", 1, 1280, 720, FingerDriver::Lifts::OneByOne},
        LevelCase{"SwipeLiftingEveryFingerAtOnce", 0, 1688, 780, FingerDriver::Lifts::AllAtOnce},
        LevelCase{"JoystickLiftingEveryFingerAtOnce", 1, 1688, 780, FingerDriver::Lifts::AllAtOnce}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hh::bottest
