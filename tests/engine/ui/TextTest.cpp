// UTF-8 text given as UTF-16 code units.
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace hh {
namespace {

// Checks the conversion of UTF-8 bytes to UTF-16 code units, first through the static function and
// then through a widget's own text. Malformed input gives U+FFFD in place of the bad bytes rather
// than an error.
TEST(TextTest, Utf8BecomesUtf16CodeUnits) {
    struct Case {
        const char* what;
        std::string in;
        std::u16string out;
    };
    // The surrogate pair is U+1F511 less 0x10000, which is 0xF511: its top bits 0x3D go into
    // 0xD83D, its low ten bits 0x111 into 0xDD11.
    const Case cases[] = {
        {"ascii", "Play", u"Play"},
        {"two bytes", "Menü", u"Men\u00fc"},
        {"three bytes", "\xe2\x82\xac 5", u"\u20ac 5"},
        {"Cyrillic", "\xd0\x98\xd0\xb3\xd1\x80\xd0\xb0", u"\u0418\u0433\u0440\u0430"},
        {"four bytes: a surrogate pair", "\xf0\x9f\x94\x91", u"\xd83d\xdd11"},
        {"a stray continuation byte", "a\x80z", u"a\ufffdz"},
        {"a cut-off sequence", "a\xe2\x82", u"a\ufffd"},
        {"an overlong slash", "\xc0\xaf", u"\ufffd\ufffd"},
        {"an encoded surrogate", "\xed\xa0\x80", u"\ufffd"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text::ToUtf16(c.in), c.out) << c.what;
}

TEST(TextTest, TheWidgetGivesItsOwnText) {
    Text t;
    t.text = "Sch\xc3\xbc";
    EXPECT_EQ(t.Utf16(), u"Sch\u00fc");
}

}  // namespace
}  // namespace hh
