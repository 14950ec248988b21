// UTF-8 to code points, with every kind of malformed input.
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include "engine/ui/Text.h"

namespace hh::test {
namespace {

// Runs DecodeUtf8 over well-formed and malformed bytes, then checks that Text::ToUtf16 puts in
// equally many U+FFFD for the same bad input. The table pairs each input with its exact code
// points, and the second test compares only counts.
struct Case {
    const char* what;
    std::string in;
    std::u32string want;
};

TEST(Utf8Test, DecodesAndReplacesEachBadSequenceOnce) {
    // A cut-off sequence costs one replacement and the next character survives: E2 80 followed by
    // z gives U+FFFD and z. C0 can never start a sequence, so C0 and AF are replaced separately,
    // while E0 80 AF is replaced as a whole. F4 90 80 80 would be 0x110000, one past the last code
    // point.
    const Case cases[] = {
        {"empty", "", U""},
        {"ASCII", "Key 1", U"Key 1"},
        {"two-byte Latin", "\xC5\xBC\xC3\xB3\xC5\x82w", U"żółw"},
        {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", U"При"},
        {"three bytes", "\xE2\x80\x94", U"\u2014"},
        {"four bytes", "\xF0\x9F\x94\x91", U"\U0001F511"},
        {"stray continuation", "a\x80z", U"a\uFFFDz"},
        {"cut off at the end", "a\xE2\x80", U"a\uFFFD"},
        {"cut off before ASCII", "\xE2\x80z", U"\uFFFDz"},
        {"overlong two-byte", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", U"\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD"},
        {"invalid lead byte", "\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.want) << c.what;
}

TEST(Utf8Test, AgreesWithTheTextWidgetOnHowManyReplacements) {
    // The widget's UTF-16 and the renderer's code points replace the same sequences.
    for (const char* s :
         {"a\x80z", "a\xE2\x80", "\xE2\x80z", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        const std::u32string cps = DecodeUtf8(s);
        const std::u16string units = Text::ToUtf16(s);
        EXPECT_EQ(std::count(cps.begin(), cps.end(), U'\uFFFD'),
                  std::count(units.begin(), units.end(), u'\uFFFD'))
            << s;
    }
}

}  // namespace
}  // namespace hh::test
