// Localised labels: the text for the stored language, refreshed every 3
// seconds of game time; an index outside 0..9 keeps the scene's text.
#include "game/flow/LocalScript.h"

#include "engine/ui/Text.h"
#include "game/flow/FlowFixture.h"

namespace hh::test {
namespace {

// Each field holds its own name, so a mix-up of the order shows.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Title", "components": [
      {"type": "Text", "text": "scene text"},
      {"type": "LocalScript", "textLanguage0": "t0", "textLanguage2": "t2", "textLanguage1": "t1",
       "textLanguage3": "t3", "textLanguage4": "t4", "textLanguage5": "t5", "textLanguage6": "t6",
       "textLanguage7": "t7", "textLanguage8": "t8", "textLanguage9": "t9"}]}]}]})";

// The tests drive the label only through the stored "Language" number and elapsed frames; none of
// them calls the script directly.
class LocalScriptTest : public FlowFixture {
protected:
    // Hides the Shown(path) that other tests inherit from FlowFixture, so inside this class the
    // name means the label's current text, not an object's visibility.
    std::string Shown() { return Get<Text>("Canvas/Title")->text; }
};

TEST_F(LocalScriptTest, ShowsTheTextOfTheStoredLanguage) {
    struct Case {
        int language;
        const char* text;
    } cases[] = {{0, "t0"}, {1, "t1"},          {2, "t2"},          {3, "t3"},
                 {9, "t9"}, {10, "scene text"}, {12, "scene text"}, {-1, "scene text"}};
    // The scene is loaded afresh for each case, which puts "scene text" back. Without that, index
    // 10 would still show the "t9" of the case before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Prefs().SetInt("Language", c.language);
        Load("Menu", kScene);
        te.Frames(1);
        EXPECT_EQ(Shown(), c.text);
    }
}

TEST_F(LocalScriptTest, TheFieldsAreDeclaredWithTwoBeforeOne) {
    const TypeInfo* type = te->Types().Find("LocalScript");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo& f : type->fields) names.push_back(f.name);
    std::vector<std::string> expected = {"textLanguage0", "textLanguage2", "textLanguage1", "textLanguage3",
                                         "textLanguage4", "textLanguage5", "textLanguage6", "textLanguage7",
                                         "textLanguage8", "textLanguage9", "label"};
    // Comparing whole vectors makes an added, missing or moved field fail, not just a swap of 1
    // and 2.
    EXPECT_EQ(names, expected);
}

TEST_F(LocalScriptTest, ANewLanguageShowsAtTheNextRefreshWithin3Seconds) {
    Load("Menu", kScene);
    te.Frames(1);
    EXPECT_EQ(Shown(), "t0");
    Prefs().SetInt("Language", 4);
    // 2.5 s is short of the 3 s period, so the old text must stand; 0.6 s more makes 3.1 s and
    // passes it.
    te.Run(2.5);
    EXPECT_EQ(Shown(), "t0");
    te.Run(0.6);
    EXPECT_EQ(Shown(), "t4");
}

TEST_F(LocalScriptTest, PausedTimeDelaysTheRefresh) {
    Load("Menu", kScene);
    te.Frames(1);
    Prefs().SetInt("Language", 5);
    te->SetTimeScale(0.0);
    te.Run(10.0);
    EXPECT_EQ(Shown(), "t0");
    te->SetTimeScale(1.0);
    // The ten paused seconds count for nothing, so the label still needs a full period of running
    // time.
    te.Run(3.1);
    EXPECT_EQ(Shown(), "t5");
}

TEST_F(LocalScriptTest, ALabelShownAgainRefreshesAtOnce) {
    Load("Menu", kScene);
    te.Frames(1);
    Obj("Canvas/Title")->SetActive(false);
    Prefs().SetInt("Language", 7);
    // Five seconds is longer than a refresh period, so "t0" here proves that a hidden label does
    // not refresh at all.
    te.Run(5.0);
    EXPECT_EQ(Shown(), "t0");
    Obj("Canvas/Title")->SetActive(true);
    te.Frames(1);
    EXPECT_EQ(Shown(), "t7");
}

TEST_F(LocalScriptTest, AnEmptyTranslationIsAnEmptyLabel) {
    Prefs().SetInt("Language", 6);
    Load("Menu", R"({"objects": [{"name": "L", "components": [{"type": "Text", "text": "x"},
        {"type": "LocalScript", "textLanguage0": "a"}]}]})");
    te.Frames(1);
    // Index 6 is in range but its field is absent from the scene, so "x" gives way to an empty
    // text; only an index out of range keeps the scene's text.
    EXPECT_EQ(Get<Text>("L")->text, "");
}

}  // namespace
}  // namespace hh::test
