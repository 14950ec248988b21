// Every letter of every scene file has a glyph in the interface's font: the
// translations of all ten languages, labels, names. A letter the font lacks
// would show as a box.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/JsonDoc.h"
#include "engine/render/FontFace.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/core/Utf8.h"
#include "support/TestEngine.h"

namespace hh::test {
namespace {

// Covers the C0 range below 0x20, DEL and the C1 range up to 0x9F. These draw nothing, so a line
// break or tab inside a text needs no glyph; a space (0x20) is not among them and does need one.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::string CodePointName(char32_t c) {
    char buf[16];
    // Pads to at least four hex digits, so 'A' becomes U+0041 and longer code points simply grow.
    // The buffer has room to spare: two characters, at most eight digits and the terminator.
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

/// One message per string value with a letter the face lacks: where, the text, the letter.
void FindUncovered(const FontFace& face, const nlohmann::json& j, const std::string& where,
                   std::vector<std::string>& out) {
    // Walks the document depth first. Only string values are tested: object keys go into the path
    // but not through the font, and numbers, booleans and null match no branch and are passed
    // over.
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        for (char32_t c : DecodeUtf8(text))
            if (!IsControl(c) && !face.HasGlyph(c)) {
                out.push_back(where + ": \"" + text + "\" has " + CodePointName(c) +
                              ", which the font lacks");
                // Stops at the first missing letter, so a text in an uncovered script gives one
                // message instead of one per letter.
                break;
            }
    } else if (j.is_object()) {
        // The path grows by one step per level, with keys and array indexes joined the same way,
        // as in "sample.json/objects/0/components/0".
        for (const auto& [key, value] : j.items()) FindUncovered(face, value, where + "/" + key, out);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) FindUncovered(face, j[i], where + "/" + std::to_string(i), out);
    }
}

class GlyphCoverageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test asks an unloaded
        // face for glyphs.
        ASSERT_TRUE(face.Load(GlyphAtlas::kRegularFont, &error)) << error << " (install fonts-dejavu-core)";
    }
    FontFace face;
};

TEST_F(GlyphCoverageTest, TheGamesLanguagesAreAllInTheFont) {
    // A sample of every alphabet the ten languages use.
    const char* samples[] = {
        "ÀÂÄÇÉÈÊËÎÏÔŒÙÛÜŸàâäçéèêëîïôœùûüÿ«»",                                  // French
        "ÄÖÜäöüß„“",                                                           // German
        "ÁÉÍÑÓÚÜáéíñóúü¿¡",                                                    // Spanish
        "ÀÁÂÃÇÉÊÍÓÔÕÚàáâãçéêíóôõú",                                            // Portuguese
        "ÀÈÉÌÒÙàèéìòù",                                                        // Italian
        "ĄĆĘŁŃÓŚŹŻąćęłńóśźż",                                                  // Polish
        "ÇĞİÖŞÜçğıöşü",                                                        // Turkish
        "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя",  // Russian
        "ҐЄІЇґєії’",                                                           // Ukrainian
        "0123456789.,:;!?()-–—…%+/\"'",                                        // figures and punctuation
    };
    for (const char* s : samples)
        for (char32_t c : DecodeUtf8(s)) EXPECT_TRUE(face.HasGlyph(c)) << CodePointName(c) << " in " << s;
}

TEST_F(GlyphCoverageTest, TheCheckNamesTheFileTheTextAndTheLetter) {
    JsonError error;
    // Only the second of the two translations lies outside the font. "Sign", "LocalScript" and
    // "Exit" must pass silently, which the count of one below confirms.
    auto doc = JsonDoc::Parse(R"({"objects": [{"name": "Sign", "components": [
        {"type": "LocalScript", "textLanguage0": "Exit", "textLanguage9": "出口"}]}]})",
                              &error);
    ASSERT_TRUE(doc) << error.message;
    std::vector<std::string> problems;
    FindUncovered(face, doc->Root(), "sample.json", problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0],
              "sample.json/objects/0/components/0/textLanguage9: \"出口\" has U+51FA, which the font lacks");
}

TEST_F(GlyphCoverageTest, EveryTextInTheScenesHasItsGlyphs) {
    const std::filesystem::path root = ContentDir();
    // Checked first because the directory iterator would throw on a missing folder, which says
    // less than this failure.
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    std::vector<std::string> problems;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string name = std::filesystem::relative(entry.path(), root).generic_string();
        JsonError error;
        auto doc = JsonDoc::Parse(text.str(), &error);
        if (!doc) {
            // An unreadable file is recorded as a problem and the walk goes on, so one run reports
            // all the broken files and missing letters together.
            problems.push_back(name + ":" + std::to_string(error.line) +
                               ": cannot be read: " + error.message);
            continue;
        }
        FindUncovered(face, doc->Root(), name, problems);
    }
    // Without this, a content folder holding no JSON at all would pass, since the problem list
    // would be empty too.
    EXPECT_GT(files, 0);
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace hh::test
