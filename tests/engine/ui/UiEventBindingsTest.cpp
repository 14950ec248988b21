// Scene bindings of widget events: checked when the scene loads, called by
// the widgets, copied with templates.
#include "engine/ui/UiEventBindings.h"

#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiFixture.h"

namespace hh::test {
namespace {

// Loads scenes whose widgets name an object, a component and a method to call, and checks both
// ends of that: what the loader refuses, and what reaches the Probe when the event fires. Targets
// and argument counts are checked at load, so a bad binding stops the whole scene; a wrong
// argument type shows only at the call. The tests fire events through Invoke or a setter, with no
// finger involved.
class UiEventBindingsTest : public UiFixture {
protected:
    /// A scene whose button's onClick is `binding`.
    static std::string WithClick(const std::string& binding) {
        // The binding text goes into the onClick list as it stands, so it has to be valid JSON by
        // itself.
        return R"({"objects": [
  {"name": "Logic", "components": [{"type": "Probe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Help", "components": [{"type": "Button", "onClick": [)" +
               binding + R"(]}]}]}]})";
    }
};

TEST_F(UiEventBindingsTest, ABindingToAMissingMethodRefusesTheSceneNamingIt) {
    std::string err;
    EXPECT_FALSE(
        TryLoad(WithClick(R"({"object": "Logic", "component": "Probe", "method": "OpenHelpWindw"})"), &err));
    EXPECT_NE(err.find("scene scene:"), std::string::npos) << err;  // the loader names the file and line
    EXPECT_NE(err.find("Canvas/Help"), std::string::npos) << err;
    EXPECT_NE(err.find("Button.onClick"), std::string::npos) << err;
    EXPECT_NE(err.find("no method \"OpenHelpWindw\""), std::string::npos) << err;
    EXPECT_NE(err.find("Hit"), std::string::npos) << err;  // the methods it does have
    // Asks the engine rather than Obj, which would fail the test on a missing object.
    EXPECT_EQ(te->FindPath("Canvas"), nullptr);            // nothing of the refused scene runs
}

TEST_F(UiEventBindingsTest, BadBindingsAreRefusedWithWhatIsWrong) {
    struct Case {
        const char* binding;
        const char* says;
    };
    // Hit takes no argument, SetLevel one and Pair two. A click carries no value, so SetLevel
    // without args has nothing to pass and is refused, while the other two are refused for a wrong
    // count. The last case is a string where an object belongs; the message then names the entry
    // by its place in the list, counted from 0.
    const Case cases[] = {
        {R"({"object": "Nobody", "component": "Probe", "method": "Hit"})", "no object at \"Nobody\""},
        {R"({"object": "Logic", "component": "Nothing", "method": "Hit"})",
         "unknown component type \"Nothing\""},
        {R"({"object": "Canvas", "component": "Probe", "method": "Hit"})", "has no Probe"},
        {R"({"object": "Logic", "component": "Probe", "method": "Hit", "args": [1]})", "takes 0 argument(s)"},
        {R"({"object": "Logic", "component": "Probe", "method": "SetLevel"})", "give \"args\""},
        {R"({"object": "Logic", "component": "Probe", "method": "Pair", "args": [1]})",
         "takes 2 argument(s)"},
        {R"({"object": "Logic", "component": "Probe", "method": "Hit", "when": 1})", "unknown key \"when\""},
        {R"({"object": "Logic", "method": "Hit"})", "\"component\""},
        {R"({"object": "Logic", "component": "Probe", "method": "Hit", "args": 3})",
         "\"args\" must be a list"},
        {R"("Hit")", "call 0"},
    };
    // The cases reuse one engine and one scene name, so a refused scene must not keep the next
    // from being read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        std::string err;
        EXPECT_FALSE(TryLoad(WithClick(c.binding), &err));
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST_F(UiEventBindingsTest, RelativeAndOwnObjectTargetsResolve) {
    std::string err;
    ASSERT_TRUE(TryLoad(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "Probe"}], "children": [
        {"name": "Own", "components": [{"type": "Probe"},
          {"type": "Button", "onClick": [{"component": "Probe", "method": "Hit"},
                                         {"object": "..", "component": "Probe", "method": "Hit"},
                                         {"object": "..", "component": "Probe", "method": "Hit"}]}]}]}]})",
                        &err))
        << err;
    // The first binding has no object and so means the button's own; ".." means its parent. The
    // two equal bindings are both called, which gives Canvas two hits and Own one.
    Get<Button>("Canvas/Own")->onClick.Invoke();
    EXPECT_EQ(Get<Probe>("Canvas/Own")->hits, 1);
    EXPECT_EQ(Get<Probe>("Canvas")->hits, 2);
}

TEST_F(UiEventBindingsTest, ValueEventsPassTheirValueToOneArgumentMethodsAndCallOthersWithout) {
    std::string err;
    ASSERT_TRUE(TryLoad(R"({"objects": [
      {"name": "Logic", "components": [{"type": "Probe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Volume", "components": [{"type": "Slider", "maxValue": 40,
          "onValueChanged": [{"object": "Logic", "component": "Probe", "method": "OnValue"},
                             {"object": "Logic", "component": "Probe", "method": "Hit"},
                             {"object": "Logic", "component": "Probe", "method": "SetLevel", "args": [7]}]}]},
        {"name": "Mute", "components": [{"type": "Toggle",
          "onValueChanged": [{"object": "Logic", "component": "Probe", "method": "OnFlag"}]}]}]}]})",
                        &err))
        << err;
    Probe* p = Get<Probe>("Logic");
    // One change calls all three bindings: OnValue takes one argument and has no args, so it gets
    // 12.5; Hit takes none and is called without; SetLevel keeps the 7 written in the scene
    // instead of the slider's value.
    Get<Slider>("Canvas/Volume")->SetValue(12.5f);
    EXPECT_EQ(p->valueCalls, 1);
    EXPECT_FLOAT_EQ(p->lastValue, 12.5f);
    EXPECT_EQ(p->hits, 1);
    EXPECT_EQ(p->level, 7);
    Get<Toggle>("Canvas/Mute")->SetIsOn(true);
    EXPECT_EQ(p->flagCalls, 1);
    EXPECT_TRUE(p->lastFlag);
}

TEST_F(UiEventBindingsTest, ATemplateCopyCallsItsOwnCopyOfATargetInsideIt) {
    std::string err;
    ASSERT_TRUE(TryLoad(R"({"objects": [
      {"name": "Outside", "components": [{"type": "Probe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Card", "components": [{"type": "Probe"}], "children": [
          {"name": "Go", "components": [{"type": "Button", "onClick": [
            {"object": "Canvas/Card", "component": "Probe", "method": "Hit"},
            {"object": "Outside", "component": "Probe", "method": "Hit"}]}]}]}]}]})",
                        &err))
        << err;
    SceneObject* card = Obj("Canvas/Card");
    // The first binding's target is inside the copied tree, so the copy's button must call the
    // copy's Probe even though the scene wrote the path Canvas/Card. Outside is not in the tree,
    // so the copy still calls the original there.
    SceneObject* copy = te->Instantiate(*card, Vec3(0.0f), Quat(1, 0, 0, 0), Obj("Canvas"));
    ASSERT_NE(copy, nullptr);
    copy->FindChild("Go")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(copy->GetComponent<Probe>()->hits, 1);
    EXPECT_EQ(card->GetComponent<Probe>()->hits, 0);
    EXPECT_EQ(Get<Probe>("Outside")->hits, 1);
}

TEST_F(UiEventBindingsTest, BindingsReadBackAsWrittenAndSkipDestroyedTargets) {
    std::string err;
    ASSERT_TRUE(TryLoad(
        WithClick(R"({"object": "Logic", "component": "Probe", "method": "SetLevel", "args": [3]})"), &err))
        << err;
    Button* b = Get<Button>("Canvas/Help");
    const FieldInfo* f = te->Types().Find("Button")->FindField("onClick");
    ASSERT_NE(f, nullptr);
    Json back = f->get(*b);
    EXPECT_EQ(back, Json::parse(
                        R"([{"object": "Logic", "component": "Probe", "method": "SetLevel", "args": [3]}])"));
    te->Destroy(Obj("Logic"));
    te.Frames(1);
    b->onClick.Invoke();  // the target is gone: nothing to call, nothing breaks
    // The binding stays in the list; only its call is skipped.
    EXPECT_EQ(b->onClick.bindings.Count(), 1u);
}

TEST_F(UiEventBindingsTest, AWrongArgumentTypeIsLoggedWhenCalledNotThrown) {
    std::string err;
    ASSERT_TRUE(TryLoad(
        WithClick(R"({"object": "Logic", "component": "Probe", "method": "SetLevel", "args": ["three"]})"),
        &err))
        << err;
    // Empties the log after the load, so the lines taken below come from the call.
    Log::TakeLines();
    Get<Button>("Canvas/Help")->onClick.Invoke();
    auto lines = Log::TakeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Probe.SetLevel"), std::string::npos) << lines.back();
    // The number of arguments was right, so the scene loaded; the string does not fit the int
    // parameter, so the method is not run and level keeps its 0.
    EXPECT_EQ(Get<Probe>("Logic")->level, 0);
}

}  // namespace
}  // namespace hh::test
