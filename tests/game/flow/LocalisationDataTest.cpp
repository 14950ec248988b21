// The translations the game ships: every localised label of every scene and
// prefab holds ten texts, each in its language's alphabet and not a copy of
// the English; one English text reads the same in each language wherever it
// appears, and a level that rewrites a label rewrites it in all ten; every
// worded label of the in-level interface and the menus is localised; and
// every translation fits the box it is drawn in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/BuildInfo.h"
#include "engine/core/JsonDoc.h"
#include "engine/core/SceneLibrary.h"
#include "engine/core/SceneObject.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/flow/LoadGame.h"
#include "game/flow/LocalScript.h"
#include "game/flow/MainMenuScript.h"
#include "support/TestEngine.h"

namespace hh::test {
namespace {

constexpr int kRussian = 1;
constexpr int kUkrainian = 9;

// What each language button shows: the language's own name, by index.
const char* const kLanguageNames[LocalScript::kLanguageCount] = {
    "English",  "Русский",  "Español", "Português", "Deutsch",
    "Français", "Italiano", "Türkçe",  "Polski",    "Українська"};

// The interface files whose every worded label must be localised.
const char* const kInterfaceFiles[] = {"prefabs/levelui.json", "MainMenu.json", "Loading.json"};

bool IsLatinLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}
bool IsCyrillicLetter(char32_t c) {
    return c >= 0x400 && c <= 0x4FF;
}
bool HasLetter(const std::string& text) {
    for (char32_t c : DecodeUtf8(text))
        if (IsLatinLetter(c) || IsCyrillicLetter(c)) return true;
    return false;
}
bool HasAnyOf(const std::string& text, std::u32string_view letters) {
    for (char32_t c : DecodeUtf8(text))
        if (letters.find(c) != std::u32string_view::npos) return true;
    return false;
}

std::string LanguageName(int language) {
    return std::to_string(language) + " (" + kLanguageNames[language] + ")";
}

/// What is wrong with one label's translations, one message each; `where`
/// names the label. The English is the reference the others are held to.
std::vector<std::string> TranslationProblems(const LocalScript& script, const std::string& where) {
    std::vector<std::string> out;
    const std::string& english = *script.TextFor(0);
    if (english.empty()) out.push_back(where + ": no English text");
    const bool worded = HasLetter(english);
    int sameAsEnglish = 0;
    for (int language = 0; language < LocalScript::kLanguageCount; ++language) {
        const std::string& text = *script.TextFor(language);
        const std::string what = where + ": language " + LanguageName(language) + " \"" + text + "\"";
        if (text.empty()) {
            out.push_back(what + " is empty");
            continue;
        }
        if (language > 0 && text == english) ++sameAsEnglish;
        if (!worded) continue;
        bool latin = false, cyrillic = false;
        for (char32_t c : DecodeUtf8(text)) {
            latin = latin || IsLatinLetter(c);
            cyrillic = cyrillic || IsCyrillicLetter(c);
        }
        // A text in the wrong alphabet is a translation in the wrong field
        // (the fields run 0, 2, 1, 3...: an easy place to slip).
        const bool wantsCyrillic = language == kRussian || language == kUkrainian;
        if (wantsCyrillic && (latin || !cyrillic)) out.push_back(what + " is not written in Cyrillic");
        if (!wantsCyrillic && (cyrillic || !latin)) out.push_back(what + " is not written in Latin letters");
        // Letters only one of the two Cyrillic languages has tell them apart.
        if (language == kRussian && HasAnyOf(text, U"іїєґІЇЄҐ"))
            out.push_back(what + " has Ukrainian letters");
        if (language == kUkrainian && HasAnyOf(text, U"ыэъёЫЭЪЁ"))
            out.push_back(what + " has Russian letters");
    }
    // A few words are the same in many languages ("Menu"); most of a label's
    // languages matching the English means it was copied, not translated.
    if (worded && sameAsEnglish > (LocalScript::kLanguageCount - 1) / 2)
        out.push_back(where + ": " + std::to_string(sameAsEnglish) +
                      " of the 9 other languages are the English \"" + english + "\"");
    return out;
}

template <class Fn>
void ForEachObject(SceneObject& object, Fn&& fn) {
    fn(object);
    for (size_t i = 0; i < object.ChildCount(); ++i) ForEachObject(*object.Child(i), fn);
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// The scene files and prefabs under scenes/, as paths relative to it
/// ("MainMenu.json", "prefabs/door.json"); other data (the project, settings,
/// materials, animation clips) is left out.
std::vector<std::string> ShippedSceneFiles() {
    std::vector<std::string> out;
    const std::filesystem::path root = ContentDir();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        JsonError error;
        auto doc = JsonDoc::Parse(ReadFile(entry.path()), &error);
        const std::string rel = std::filesystem::relative(entry.path(), root).generic_string();
        if (!doc) {
            ADD_FAILURE() << rel << ":" << error.line << ": cannot be read: " << error.message;
            continue;
        }
        const nlohmann::json& j = doc->Root();
        const bool scene = j.is_object() && j.contains("objects");
        const bool prefab = j.is_object() && j.contains("prefab") && j.contains("object");
        if (scene || prefab) out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool IsPrefabFile(const std::string& rel) {
    return rel.rfind("prefabs/", 0) == 0;
}
std::string Stem(const std::string& rel) {
    return std::filesystem::path(rel).replace_extension().generic_string();
}
std::string PrefabName(const std::string& rel) {
    return std::filesystem::path(rel).stem().string();
}
/// A scene holding one use of a prefab, as a level places it: beside the
/// player, whom the interface's buttons call.
std::string PrefabUseText(const std::string& rel) {
    const std::string name = PrefabName(rel);
    return R"({"objects": [{"prefab": ")" + name + R"("})" +
           (name == "player" ? std::string() : R"(, {"prefab": "player"})") + "]}";
}

class LocalisationDataTest : public ::testing::Test {
protected:
    LocalisationDataTest() : te(Options()) {}
    static TestEngineOptions Options() {
        TestEngineOptions o;
        o.installSystems = true;
        o.contentDir = ContentDir();
        return o;
    }
    void SetUp() override { RegisterGameTypes(te->Types()); }

    /// A shipped scene or prefab built by the game's loader, detached.
    std::optional<BuiltScene> Build(const std::string& rel) {
        std::string error;
        std::optional<BuiltScene> built = IsPrefabFile(rel)
                                              ? te->Scenes().BuildFromText(PrefabUseText(rel), rel, &error)
                                              : te->Scenes().Build(Stem(rel), &error);
        EXPECT_TRUE(built) << rel << ": " << error;
        return built;
    }
    /// Loads a shipped scene or prefab as the running scene.
    bool Load(const std::string& rel) {
        std::string error, name = Stem(rel);
        if (IsPrefabFile(rel)) {
            name = "PrefabUse_" + PrefabName(rel);
            te->Scenes().AddSceneText(name, PrefabUseText(rel));
        }
        const bool ok = te->LoadSceneNow(name, &error);
        EXPECT_TRUE(ok) << rel << ": " << error;
        return ok;
    }

    TestEngine te;
};

// ---- the rule itself, on labels made for it ----

TEST_F(LocalisationDataTest, TheRuleFindsCopiesMixUpsAndGaps) {
    using Texts = std::vector<std::string>;  // by language index 0..9
    struct Case {
        const char* what;
        Texts texts;
        size_t problems;
    };
    const Texts good = {"Door",  "Дверь", "Puerta", "Porta", "Tür",
                        "Porte", "Porta", "Kapı",   "Drzwi", "Двері"};
    Texts english(10, "Door");
    english[kRussian] = "Дверь";
    english[kUkrainian] = "Двері";
    Texts swapped = good;
    std::swap(swapped[1], swapped[2]);
    // Words with letters of only one of the two.
    Texts crossed = {"Eat", "З’їсти", "Comer", "Comer", "Essen", "Manger", "Mangia", "Ye", "Zjedz", "Съесть"};
    Texts gap = good;
    gap[7] = "";
    const Case cases[] = {
        {"a sound label", good, 0},
        {"a few languages share the English word",
         {"Menu", "Меню", "Menú", "Menu", "Menü", "Menu", "Menu", "Menü", "Menu", "Меню"},
         0},
        {"no letters: nothing to translate", {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}, 0},
        {"the English copied into every Latin slot", english, 1},
        {"Russian and Spanish in each other's fields", swapped, 2},
        {"Russian and Ukrainian in each other's fields", crossed, 2},
        {"a language left empty", gap, 1},
    };
    for (const Case& c : cases) {
        LocalScript script;
        std::string* fields[] = {&script.textLanguage0, &script.textLanguage1, &script.textLanguage2,
                                 &script.textLanguage3, &script.textLanguage4, &script.textLanguage5,
                                 &script.textLanguage6, &script.textLanguage7, &script.textLanguage8,
                                 &script.textLanguage9};
        for (int i = 0; i < LocalScript::kLanguageCount; ++i) *fields[i] = c.texts[static_cast<size_t>(i)];
        const std::vector<std::string> problems = TranslationProblems(script, "Label");
        std::string all;
        for (const std::string& p : problems) all += "\n  " + p;
        EXPECT_EQ(problems.size(), c.problems) << c.what << all;
    }
}

// ---- the shipped data ----

TEST_F(LocalisationDataTest, EveryLocalisedLabelHasTenRealTranslations) {
    std::vector<std::string> files = ShippedSceneFiles();
    ASSERT_FALSE(files.empty());
    std::vector<std::string> problems;
    int labels = 0;
    for (const std::string& rel : files) {
        std::optional<BuiltScene> built = Build(rel);
        if (!built) continue;
        for (auto& root : built->roots)
            ForEachObject(*root, [&](SceneObject& o) {
                for (LocalScript* script : o.GetComponents<LocalScript>()) {
                    ++labels;
                    for (std::string& p : TranslationProblems(*script, rel + ": " + o.Path()))
                        problems.push_back(std::move(p));
                }
            });
    }
    EXPECT_GT(labels, 0) << "no localised label in any scene";
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(LocalisationDataTest, TheSameEnglishIsTranslatedTheSameEverywhere) {
    // "Options" on the menu and in a level, "Close" on every window: a player
    // sees one word for one thing in each language.
    struct Seen {
        std::vector<std::string> texts;
        std::string where;
    };
    std::map<std::string, Seen> byEnglish;
    int shared = 0;
    for (const std::string& rel : ShippedSceneFiles()) {
        std::optional<BuiltScene> built = Build(rel);
        if (!built) continue;
        for (auto& root : built->roots)
            ForEachObject(*root, [&](SceneObject& o) {
                for (LocalScript* script : o.GetComponents<LocalScript>()) {
                    std::vector<std::string> texts;
                    for (int i = 0; i < LocalScript::kLanguageCount; ++i)
                        texts.push_back(*script->TextFor(i));
                    const std::string where = rel + ": " + o.Path();
                    auto [it, added] = byEnglish.try_emplace(texts[0], Seen{texts, where});
                    if (added) continue;
                    ++shared;
                    for (int i = 1; i < LocalScript::kLanguageCount; ++i)
                        EXPECT_EQ(texts[static_cast<size_t>(i)], it->second.texts[static_cast<size_t>(i)])
                            << "\"" << texts[0] << "\" in " << LanguageName(i) << ": " << where << " and "
                            << it->second.where << " differ";
                }
            });
    }
    EXPECT_GT(shared, 0) << "no label shared between scenes: nothing was compared";
}

TEST_F(LocalisationDataTest, ALevelsOwnLabelTextIsGivenInEveryLanguage) {
    // A level gives its tasks and help by overriding the interface's labels;
    // one that changes the English but not, say, the Polish would show its
    // Polish players the interface's default text.
    std::optional<BuiltScene> prefab = Build("prefabs/levelui.json");
    ASSERT_TRUE(prefab);
    std::map<std::string, const LocalScript*> defaults;
    for (auto& root : prefab->roots)
        ForEachObject(*root, [&](SceneObject& o) {
            if (auto* script = o.GetComponent<LocalScript>()) defaults[o.Path()] = script;
        });
    ASSERT_FALSE(defaults.empty());
    for (const std::string& rel : ShippedSceneFiles()) {
        if (IsPrefabFile(rel)) continue;
        std::optional<BuiltScene> built = Build(rel);
        if (!built) continue;
        for (auto& root : built->roots)
            ForEachObject(*root, [&](SceneObject& o) {
                auto* script = o.GetComponent<LocalScript>();
                auto it = defaults.find(o.Path());
                if (!script || it == defaults.end() || script->textLanguage0 == it->second->textLanguage0)
                    return;
                for (int i = 1; i < LocalScript::kLanguageCount; ++i)
                    EXPECT_NE(*script->TextFor(i), *it->second->TextFor(i))
                        << rel << ": " << o.Path() << " has its own English \"" << script->textLanguage0
                        << "\" but the interface's default text in " << LanguageName(i);
            });
    }
}

TEST_F(LocalisationDataTest, EveryWordedLabelOfTheInterfaceIsLocalised) {
    for (const char* rel : kInterfaceFiles) {
        SCOPED_TRACE(rel);
        std::optional<BuiltScene> built = Build(rel);
        if (!built) continue;
        // The language buttons name each language in itself, whatever the
        // chosen one; they are checked below.
        std::set<const SceneObject*> languageLabels;
        for (auto& root : built->roots)
            ForEachObject(*root, [&](SceneObject& o) {
                if (auto* menu = o.GetComponent<MainMenuScript>())
                    for (const Ref<Button>& b : menu->languageButtons)
                        if (b) ForEachObject(b->Object(), [&](SceneObject& c) { languageLabels.insert(&c); });
            });
        int worded = 0;
        for (auto& root : built->roots)
            ForEachObject(*root, [&](SceneObject& o) {
                Text* text = o.GetComponent<Text>();
                if (!text || !HasLetter(text->text)) return;
                ++worded;
                // The game's name is the same in every language.
                if (text->text == GameName() || languageLabels.count(&o)) return;
                EXPECT_NE(o.GetComponent<LocalScript>(), nullptr)
                    << o.Path() << " shows \"" << text->text << "\" in English only";
            });
        EXPECT_GT(worded, 0);
    }
}

TEST_F(LocalisationDataTest, TheLanguageButtonsShowEachLanguagesOwnName) {
    std::optional<BuiltScene> built = Build("MainMenu.json");
    ASSERT_TRUE(built);
    MainMenuScript* menu = nullptr;
    for (auto& root : built->roots)
        ForEachObject(*root, [&](SceneObject& o) {
            if (!menu) menu = o.GetComponent<MainMenuScript>();
        });
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->languageButtons.size(), static_cast<size_t>(LocalScript::kLanguageCount));
    for (int i = 0; i < LocalScript::kLanguageCount; ++i) {
        const Ref<Button>& button = menu->languageButtons[static_cast<size_t>(i)];
        ASSERT_TRUE(button) << "language button " << i;
        std::vector<Text*> texts;
        button->Object().GetComponentsInChildren(texts, true);
        ASSERT_EQ(texts.size(), 1u) << "language button " << i;
        EXPECT_EQ(texts[0]->text, kLanguageNames[i]) << "language button " << i;
        EXPECT_EQ(texts[0]->Object().GetComponent<LocalScript>(), nullptr)
            << "language button " << i << " would change its name with the language";
    }
}

TEST_F(LocalisationDataTest, TheLoadingSceneHasAtLeastFiveLocalisedHints) {
    std::optional<BuiltScene> built = Build("Loading.json");
    ASSERT_TRUE(built);
    LoadGame* loader = nullptr;
    for (auto& root : built->roots)
        ForEachObject(*root, [&](SceneObject& o) {
            if (!loader) loader = o.GetComponent<LoadGame>();
        });
    ASSERT_NE(loader, nullptr);
    EXPECT_GE(loader->hints.size(), 5u);
    std::set<const SceneObject*> distinct;
    std::set<std::string> english;
    for (const Ref<SceneObject>& hint : loader->hints) {
        ASSERT_TRUE(hint);
        distinct.insert(hint.Get());
        std::vector<LocalScript*> scripts;
        hint->GetComponentsInChildren(scripts, true);
        ASSERT_EQ(scripts.size(), 1u) << hint->Path();
        EXPECT_NE(scripts[0]->Object().GetComponent<Text>(), nullptr) << hint->Path();
        english.insert(scripts[0]->textLanguage0);
    }
    EXPECT_EQ(distinct.size(), loader->hints.size()) << "a hint is listed twice";
    EXPECT_EQ(english.size(), loader->hints.size()) << "two hints say the same";
}

TEST_F(LocalisationDataTest, EveryTranslationFitsItsBox) {
    GlyphAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.LoadDefaultFonts(&error)) << error << " (install fonts-dejavu-core)";
    UiSystem* ui = UiSystem::Of(*te);
    ASSERT_NE(ui, nullptr);
    // A 16:9 phone is the narrowest screen the game lays out for.
    ui->SetScreenSize(1280, 720);
    // The interface, and every scene that gives a label texts of its own
    // (a level's tasks and help).
    std::vector<std::string> files(std::begin(kInterfaceFiles), std::end(kInterfaceFiles));
    for (const std::string& rel : ShippedSceneFiles())
        if (!IsPrefabFile(rel) && std::find(files.begin(), files.end(), rel) == files.end() &&
            ReadFile(ContentDir() / rel).find("\"LocalScript\"") != std::string::npos)
            files.push_back(rel);
    for (const std::string& rel : files) {
        SCOPED_TRACE(rel);
        if (!Load(rel)) continue;
        // Every window and button shown at once, so each label is laid out.
        for (auto& root : te->Roots()) ForEachObject(*root, [](SceneObject& o) { o.SetActive(true); });
        ui->UpdateLayout();
        int checked = 0;
        for (auto& root : te->Roots())
            ForEachObject(*root, [&](SceneObject& o) {
                Text* text = o.GetComponent<Text>();
                LocalScript* script = o.GetComponent<LocalScript>();
                if (!text || !script) return;
                ++checked;
                const Rect box = text->ScreenRect();
                TextLayout::Settings settings;
                settings.pixels = text->FontPixels();
                settings.anchor = text->alignment;
                settings.weight = text->bold ? FontWeight::Bold : FontWeight::Regular;
                for (int language = 0; language < LocalScript::kLanguageCount; ++language) {
                    const std::string& s = *script->TextFor(language);
                    const std::string what = o.Path() + " in " + LanguageName(language) + ": \"" + s + "\"";
                    TextLayout layout;
                    settings.wrap = true;
                    layout.Build(atlas, s, box, settings);
                    // Half a pixel for rounding; more would show as text past the box.
                    EXPECT_LE(layout.Bounds().h, box.h + 0.5f)
                        << what << " needs " << layout.LineCount() << " lines, " << layout.Bounds().h
                        << " px, in a box " << box.w << " x " << box.h << " px";
                    // A word wider than the box would be broken between letters.
                    std::istringstream words(s);
                    std::string word;
                    settings.wrap = false;
                    while (words >> word) {
                        TextLayout one;
                        one.Build(atlas, word, Rect{0, 0, 0, 0}, settings);
                        EXPECT_LE(one.LineWidth(0), box.w + 0.5f)
                            << what << ": \"" << word << "\" is " << one.LineWidth(0) << " px wide, the box "
                            << box.w << " px";
                    }
                }
            });
        EXPECT_GT(checked, 0);
    }
}

}  // namespace
}  // namespace hh::test
