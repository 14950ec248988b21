/*
 * Checks a strict JSON parser that allows comments and remembers where each value stands in the
 * text. Accepted documents are compared with nlohmann's own parse, down to number types and the
 * bits of doubles. Refused ones must give an exact line, column and reason. Later tests take JSON
 * pointers back to positions through LineOf and ErrorAt, first against hand-counted lines and then
 * by walking whole trees and looking at the character each position lands on. ParseOrFail feeds
 * most tests that expect a valid document.
 */
#include "engine/core/JsonDoc.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace hh {
namespace {

using Json = nlohmann::json;
using namespace std::string_literals;

// Same value and, unlike Json's operator==, the same number types (an integer must not become a
// double, an unsigned must not become signed).
void ExpectSameTree(const Json& actual, const Json& expected, const std::string& path = "") {
    // The three number kinds share the type name "number", so this check gives a readable message
    // for a plain mismatch and the next one tells integer, unsigned and double apart.
    ASSERT_EQ(actual.type_name(), std::string(expected.type_name())) << "at '" << path << "'";
    ASSERT_EQ(actual.type(), expected.type()) << "at '" << path << "'";
    if (expected.is_object()) {
        ASSERT_EQ(actual.size(), expected.size()) << "at '" << path << "'";
        // Walking both objects side by side works because nlohmann's default object keeps its keys
        // sorted and the sizes were found equal just above.
        for (auto a = actual.begin(), e = expected.begin(); e != expected.end(); ++a, ++e) {
            ASSERT_EQ(a.key(), e.key()) << "at '" << path << "'";
            // An ASSERT leaves only the call it is in, so a mismatch in one child ends that branch
            // while its siblings are still compared.
            ExpectSameTree(*a, *e, path + "/" + e.key());
        }
    } else if (expected.is_array()) {
        ASSERT_EQ(actual.size(), expected.size()) << "at '" << path << "'";
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ExpectSameTree(actual[i], expected[i], path + "/" + std::to_string(i));
        }
    } else {
        EXPECT_EQ(actual, expected) << "at '" << path << "'";
    }
}

// Returns the document or records a failure that shows the text. ASSERT macros need a void
// function, so it uses ADD_FAILURE and hands back a null document, which lets the caller run on
// without crashing.
JsonDoc ParseOrFail(std::string_view text) {
    JsonError error;
    std::optional<JsonDoc> doc = JsonDoc::Parse(text, &error);
    if (!doc) {
        ADD_FAILURE() << "refused: " << FormatJsonError("", error) << "\n" << text;
        return *JsonDoc::Parse("null", nullptr);
    }
    return std::move(*doc);
}

// ---------------------------------------------------------------------------------------------
// Valid documents: the tree must equal nlohmann's own parse, number types included.

TEST(JsonDocTest, ValidDocumentsMatchNlohmannParse) {
    // No case here holds a real comment, since Json::parse refuses comments by default. The
    // integers sit on both sides of the 64-bit limits, where the type changes to double.
    const std::vector<std::string> cases = {
        "0",
        "-0",
        "7",
        "-7",
        "123456789012",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "99999999999999999999999999",
        "1.5",
        "-0.0",
        "1e2",
        "1E+2",
        "1e-2",
        "2.5e-3",
        "-1.25E10",
        "1e-400",
        "0.1",
        "123.456e7",
        "5e-324",
        "1.7976931348623157e308",
        "true",
        "false",
        "null",
        R"("")",
        R"("plain text")",
        R"("\" \\ \/ \b \f \n \r \t")",
        R"("\u0000")",
        R"("\u00e9\u20AC")",
        R"("\uD83D\uDE00")",
        R"("\ud83d\ude00 lower-case hex")",
        "\"raw \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
        "\"DEL \x7F is not a control character\"",
        R"("// not a comment /* either */")",
        "[]",
        "{}",
        "[[],{}]",
        R"({"": 0})",
        "\t\r\n 1 \r\n",
        "[1,2,3]",
        "[ 1 , 2 , 3 ]",
        R"({"a/b": {"m~n": [true, false, null]}})",
        R"({"b": 1, "a": 2, "c": {"z": [], "y": {}}})",
        R"([{"name": "Door", "components": [{"type": "Lock", "code": 1234, "open": false}]}])",
        R"({"deep": [[[[[[[[[[1]]]]]]]]]]})",
        R"(["mixed", 1, -2, 3.5, true, null, {"k": "v"}, []])",
        "\xEF\xBB\xBF{\"bom\": true}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const JsonDoc doc = ParseOrFail(text);
        ExpectSameTree(doc.Root(), Json::parse(text));
    }
}

TEST(JsonDocTest, NumbersKeepTheirKind) {
    struct Case {
        const char* text;
        Json::value_t type;
    };
    // A fraction or an exponent makes a double even when the value is whole, and a minus sign
    // makes a fitting integer signed.
    const Case cases[] = {
        {"0", Json::value_t::number_unsigned},
        {"18446744073709551615", Json::value_t::number_unsigned},
        {"18446744073709551616", Json::value_t::number_float},  // past 64 bits, as nlohmann does
        {"-1", Json::value_t::number_integer},
        {"-9223372036854775808", Json::value_t::number_integer},
        {"-9223372036854775809", Json::value_t::number_float},
        {"1.0", Json::value_t::number_float},
        {"1e0", Json::value_t::number_float},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseOrFail(c.text).Root().type(), c.type);
    }
    // The type alone would not reveal a wrong digit, so the extreme values are compared as well.
    EXPECT_EQ(ParseOrFail("18446744073709551615").Root().get<std::uint64_t>(), UINT64_MAX);
    EXPECT_EQ(ParseOrFail("-9223372036854775808").Root().get<std::int64_t>(), INT64_MIN);
    EXPECT_EQ(ParseOrFail("1e-400").Root().get<double>(), 0.0);  // underflow reads as zero
    EXPECT_EQ(ParseOrFail("0.1").Root().get<double>(), 0.1);
}

// Decimals are converted without strtod where that is exact; the result must be the very same double.
TEST(JsonDocTest, DecimalsReadAsTheSameDoubleAsStrtod) {
    // The cases lie around the limits of exact conversion. 1e22 is the largest power of ten that a
    // double holds exactly and 1e23 is the first it cannot; 9007199254740993 is 2^53 + 1, the
    // first whole number a double has to round. The rest include the smallest and largest doubles
    // and zeros with a sign or a large exponent.
    std::vector<std::string> texts = {
        "0.1",
        "0.2",
        "0.30000000000000004",
        "1e22",
        "1e23",
        "1e-22",
        "1e-23",
        "9007199254740992.0",
        "9007199254740993.0",
        "9007199254740993e-5",
        "123456789012345678e-5",
        "0.1e-22",
        "4.9e-324",
        "2.2250738585072011e-308",
        "1.7976931348623157e308",
        "-0.0e5",
        "0e999",
        "0.000000000000000000000000001",
        "100000000000000000000000.5",
        "0.7071",
        "-12.5",
        "3.14159265358979323846264338327950288",
    };
    std::uint64_t state = 12345;  // fixed seed: the same numbers every run
    const auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // Uses the high bits because the low bits of a generator that wraps at 2^64 repeat after
        // short cycles; the lowest one merely alternates.
        return state >> 33;
    };
    // A count of 0 gives an empty string, which the integer part below relies on for one-digit
    // numbers.
    const auto digits = [&](std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) out += static_cast<char>('0' + next() % 10);
        return out;
    };
    for (int i = 0; i < 3000; ++i) {
        // Up to 21 integer digits and 20 fraction digits: both sides of the 2^53 mantissa limit.
        std::string text = next() % 2 ? "-" : "";
        // The integer part is either a lone "0" or begins with 1 to 9, because JSON refuses
        // leading zeros and the text must be valid for both parsers.
        text +=
            next() % 8 == 0 ? std::string("0") : static_cast<char>('1' + next() % 9) + digits(next() % 21);
        if (next() % 2) {  // appended piece by piece: GCC 12 -O3 falsely warns on "literal" + string
            text += '.';
            // At least one digit, since a bare decimal point is refused.
            text += digits(1 + next() % 20);
        }
        if (next() % 2) {
            text += 'e';
            // Exponents run from -35 to 34. The cast comes before the subtraction because next()
            // is unsigned and would wrap below zero.
            text += std::to_string(static_cast<int>(next() % 70) - 35);
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        JsonError error;
        const std::optional<JsonDoc> doc = JsonDoc::Parse(text, &error);
        ASSERT_TRUE(doc) << text << ": " << error.message;
        const Json expected = Json::parse(text);
        ASSERT_EQ(doc->Root().type(), expected.type()) << text;
        if (expected.is_number_float()) {
            const double a = doc->Root().get<double>();
            const double b = expected.get<double>();
            // Compares the bits, because == treats 0.0 and -0.0 as equal and would hide a lost
            // sign.
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << text << ": " << a << " vs " << b;
        } else {
            EXPECT_EQ(doc->Root(), expected) << text;
        }
    }
}

TEST(JsonDocTest, UnicodeEscapesDecodeToUtf8) {
    struct Case {
        const char* text;
        std::string expected;
    };
    // A surrogate pair carries 10 bits in each half: for D83D DE00, 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600. The case with an escaped NUL needs the s suffix on its expected text, or the
    // string would end after "a".
    const Case cases[] = {
        {R"("\u0041")", "A"},
        {R"("\u00e9")", "\xC3\xA9"},
        {R"("\u20AC")", "\xE2\x82\xAC"},
        {R"("\uFFFF")", "\xEF\xBF\xBF"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},  // U+1F600 from a surrogate pair
        {R"("\uD800\uDC00")", "\xF0\x90\x80\x80"},  // lowest pair: U+10000
        {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},  // highest pair: U+10FFFF
        {R"("a\u0000b")", "a\0b"s},
        {R"("x\ty\\z\/")", "x\ty\\z/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseOrFail(c.text).Root().get<std::string>(), c.expected);
    }
}

TEST(JsonDocTest, CommentsAreWhitespace) {
    struct Case {
        std::string withComments;
        const char* without;
    };
    // Each commented text must give the same tree as its plain twin. The cases cover a line
    // comment that ends at a lone CR or at the end of input, a block comment made only of stars,
    // and "* /", which does not close a block because of the space.
    const Case cases[] = {
        {"// level one\n{\"a\": 1}", R"({"a": 1})"},
        {"{\"a\": /* designer note */ 1}", R"({"a": 1})"},
        {"{\"a\": 1 // trailing note, no newline at the end\n}", R"({"a": 1})"},
        {"[1, 2] // no newline at the end", "[1, 2]"},
        {"/* several\n   lines */ [/**/1/***/, /* * / */ 2]", "[1, 2]"},
        {"[1 // one\r\n, 2 // two\r, 3]", "[1, 2, 3]"},
        {"// \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80\n\t[true]", "[true]"},
        {"/* // */ null", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withComments);
        ExpectSameTree(ParseOrFail(c.withComments).Root(), Json::parse(c.without));
    }
}

// ---------------------------------------------------------------------------------------------
// Refused documents: where (line, column in code points) and what.

struct BadCase {
    const char* name;
    std::string text;
    int line;
    int column;
    const char* messagePart;
};

class JsonDocRefuses : public testing::TestWithParam<BadCase> {};

TEST_P(JsonDocRefuses, WithLineColumnAndReason) {
    const BadCase& c = GetParam();
    JsonError error;
    EXPECT_FALSE(JsonDoc::Parse(c.text, &error).has_value());
    EXPECT_EQ(error.line, c.line) << error.message;
    EXPECT_EQ(error.column, c.column) << error.message;
    // Looks for a part of the message only, so a case can leave out wording it does not care
    // about.
    EXPECT_NE(error.message.find(c.messagePart), std::string::npos) << error.message;
}

// The expected positions follow fixed rules. A trailing comma is reported at the comma and not at
// the closer, even with a comment between: in "[1,2,]" that is column 5. An unterminated string or
// comment is reported at its start, a bad escape at its backslash and a duplicate key at its
// second appearance, compared after escapes are decoded. Columns start at 1 and count code points,
// so a tab or a four-byte character is one column, and a leading byte order mark is none.
const BadCase kBadCases[] = {
    {"Empty", "", 1, 1, "expected a value, found end of input"},
    {"OnlySpace", "  \n  ", 2, 3, "expected a value, found end of input"},
    {"MissingCommaInObject", "{\n  \"a\": 1\n  \"b\": 2\n}", 3, 3,
     "expected ',' or '}' after object member, found '\"'"},
    {"MissingCommaInArray", "[1 2]", 1, 4, "expected ',' or ']' after array item, found '2'"},
    {"UnclosedObject", "{\"a\": 1", 1, 8, "expected ',' or '}' after object member, found end of input"},
    {"UnclosedArray", "[1,", 1, 4, "expected a value, found end of input"},
    {"TrailingCommaInObject", "{\"a\": 1,\n}", 1, 8, "trailing comma before '}'"},
    {"TrailingCommaInArray", "[1,2,]", 1, 5, "trailing comma before ']'"},
    {"TrailingCommaOverComment", "[1, // last\n]", 1, 3, "trailing comma before ']'"},
    {"EmptyArrayItem", "[1,,2]", 1, 4, "expected a value, found ','"},
    {"CommaOnlyObject", "{,}", 1, 2, "expected '\"' to start an object key, found ','"},
    {"MissingValue", "{\"a\":}", 1, 6, "expected a value, found '}'"},
    {"CloserAtRoot", "]", 1, 1, "expected a value, found ']'"},
    {"UnquotedKey", "{a: 1}", 1, 2, "expected '\"' to start an object key, found 'a'"},
    {"SingleQuotedKey", "{'a': 1}", 1, 2, "single quotes"},
    {"SingleQuotedValue", "['a']", 1, 2, "single quotes"},
    {"MissingColon", "{\"a\" 1}", 1, 6, "expected ':' after object key \"a\", found '1'"},
    {"LeadingZero", "[01]", 1, 2, "leading zeros"},
    {"NegativeLeadingZero", "[-012]", 1, 2, "leading zeros"},
    {"PlusSign", "[+1]", 1, 2, "cannot start with '+'"},
    {"NoIntegerPart", "[.5]", 1, 2, "digit before the decimal point"},
    {"NoFraction", "[1.]", 1, 4, "expected a digit after the decimal point"},
    {"NoExponentDigits", "[1e+]", 1, 5, "expected a digit in the exponent"},
    {"LoneMinus", "[-]", 1, 3, "expected a digit after '-'"},
    {"NaN", "[NaN]", 1, 2, "unknown word 'NaN'"},
    {"NegativeInfinity", "[-Infinity]", 1, 3, "expected a digit after '-'"},
    {"TruncatedLiteral", "[tru]", 1, 2, "unknown word 'tru'"},
    {"LiteralRunOn", "truex", 1, 1, "unknown word 'truex'"},
    {"CapitalisedLiteral", "[True]", 1, 2, "unknown word 'True'"},
    {"DoubleOverflow", "[1e400]", 1, 2, "number out of range"},
    {"NegativeDoubleOverflow", "{\"x\": -2e308}", 1, 7, "number out of range"},
    {"UnterminatedString", "[\"abc", 1, 2, "unterminated string"},
    {"LineBreakInString", "[\"ab\ncd\"]", 1, 5, "line break inside a string"},
    {"ControlCharInString", "[\"a\x01\"]", 1, 4, "control character U+0001 in string"},
    {"RawTabInString", "[\"a\tb\"]", 1, 4, "control character U+0009 in string"},
    {"NulInString", "[\"a\0\"]"s, 1, 4, "control character U+0000 in string"},
    {"ControlCharInKey", "{\"a\x1F\": 1}", 1, 4, "control character U+001F"},
    {"InvalidEscape", "[\"a\\x\"]", 1, 4, "invalid escape '\\x'"},
    {"ShortUnicodeEscape", "[\"\\u12\"]", 1, 3, "expected 4 hex digits after '\\u'"},
    {"NonHexUnicodeEscape", "[\"\\u12G4\"]", 1, 3, "expected 4 hex digits"},
    {"LoneHighSurrogate", "[\"\\uD83D\"]", 1, 3, "lone high surrogate \\uD83D"},
    {"HighSurrogateThenLetter", "[\"\\uD83Dx\"]", 1, 3, "lone high surrogate"},
    {"HighSurrogateThenNonLow", "[\"\\uD83D\\u0041\"]", 1, 3, "lone high surrogate"},
    {"TwoHighSurrogates", "[\"\\uD83D\\uD83D\"]", 1, 3, "lone high surrogate"},
    {"LoneLowSurrogate", "[\"ok \\uDE00\"]", 1, 6, "lone low surrogate \\uDE00"},
    {"StrayContinuationByte", "[\"a\x80\"]", 1, 4, "invalid UTF-8 (byte 0x80) in string"},
    {"OverlongSlash", "[\"\xC0\xAF\"]", 1, 3, "invalid UTF-8"},
    {"OverlongThreeByte", "[\"\xE0\x80\xAF\"]", 1, 3, "invalid UTF-8"},
    {"EncodedSurrogate", "[\"\xED\xA0\x80\"]", 1, 3, "invalid UTF-8"},
    {"AboveUnicodeRange", "[\"\xF4\x90\x80\x80\"]", 1, 3, "invalid UTF-8"},
    {"TruncatedSequence", "[\"\xE2\x82\"]", 1, 3, "invalid UTF-8"},
    {"SequenceCutByEnd", "[\"\xE2\x82", 1, 3, "invalid UTF-8"},
    {"Latin1Byte", "{\"caf\xE9\": 1}", 1, 6, "invalid UTF-8 (byte 0xE9)"},
    {"NonAsciiOutsideString", "[\xC3\xA9]", 1, 2, "expected a value, found '\xC3\xA9'"},
    {"TrailingGarbage", "{} x", 1, 4, "unexpected 'x' after the end of the document"},
    {"TwoRoots", "1 2", 1, 3, "after the end of the document"},
    {"NulAfterRoot", "7095516\0\0}"s, 1, 8,
     "unexpected control character U+0000 after the end"},  // fuzzing: nlohmann stops at a NUL
    {"ControlCharAtRoot", "\x01", 1, 1, "expected a value, found control character U+0001"},
    {"UnterminatedBlockComment", "[1, /* note\n 2]", 1, 5, "unterminated comment"},
    {"LoneSlash", "[1 / 2]", 1, 4, "expected '//' or '/*'"},
    {"SlashAtEnd", "1 /", 1, 3, "expected '//' or '/*'"},
    {"NulInComment", "// a\0b\n1"s, 1, 5, "control character U+0000 in comment"},
    {"InvalidUtf8InComment", "/* \xFF */ 1", 1, 4, "invalid UTF-8 (byte 0xFF) in comment"},
    {"DuplicateKey", "{\n  \"name\": \"a\",\n  \"name\": \"b\"\n}", 3, 3,
     "duplicate key \"name\" (first on line 2)"},
    {"DuplicateKeyByEscape", "{\"a\": 1, \"\\u0061\": 2}", 1, 10, "duplicate key \"a\""},
    {"DuplicateKeyNested", "{\"o\": [{\"x\": 1,\n\n \"y\": 2, \"x\": 3}]}", 3, 10,
     "duplicate key \"x\" (first on line 1)"},
    {"ColumnCountsCodePoints", "{\"\xC3\xA9\xF0\x9F\x98\x80\": x}", 1, 8, "unknown word 'x'"},
    {"TabIsOneColumn", "\t\t[1 2]", 1, 6, "expected ',' or ']'"},
    {"CrLfLines", "[1,\r\n2,\r\n]", 2, 2, "trailing comma"},
    {"LoneCrLines", "[1,\r2 3]", 2, 3, "expected ',' or ']'"},
    {"AfterLineComments", "// c\n// d\n[1 2]", 3, 4, "expected ',' or ']'"},
    {"AfterBlockComment", "/* a\nb\nc */ [1 2]", 3, 9, "expected ',' or ']'"},
    {"ByteOrderMarkNotAColumn", "\xEF\xBB\xBF[1 2]", 1, 4, "expected ',' or ']'"},
    {"SecondByteOrderMark", "\xEF\xBB\xBF\xEF\xBB\xBF[]", 1, 1, "expected a value, found '\xEF\xBB\xBF'"},
};

// The names must be unique and free of punctuation, or gtest refuses to register the suite.
INSTANTIATE_TEST_SUITE_P(JsonDoc, JsonDocRefuses, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// The error output is optional: a null pointer changes nothing about what is accepted.
TEST(JsonDocTest, ParseWithoutErrorOutputStillRefuses) {
    EXPECT_FALSE(JsonDoc::Parse("[", nullptr).has_value());
    EXPECT_TRUE(JsonDoc::Parse("[]", nullptr).has_value());
}

TEST(JsonDocTest, LongKeysAreCutInMessages) {
    const std::string key(5000, 'k');
    JsonError error;
    // The message quotes the key it complains about, so without a cut it would be more than 5000
    // characters long.
    ASSERT_FALSE(JsonDoc::Parse("{\"" + key + "\": 1, \"" + key + "\": 2}", &error));
    EXPECT_NE(error.message.find("duplicate key \"kkkk"), std::string::npos);
    EXPECT_LT(error.message.size(), 200u);
}

// Duplicates count within one object only, so neighbours in an object or an array may use the same
// key.
TEST(JsonDocTest, SameKeyInDifferentObjectsIsFine) {
    const JsonDoc doc = ParseOrFail(R"({"a": {"x": 1}, "b": {"x": 2}, "c": [{"x": 3}, {"x": 4}]})");
    EXPECT_EQ(doc.Root()["c"][1]["x"], 4);
}

// ---------------------------------------------------------------------------------------------
// Depth limit: refused with a message, never a stack overflow.

std::string Nested(int depth, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "0";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(JsonDocTest, NestingUpToTheLimitParses) {
    // The limit itself is still allowed: exactly kMaxDepth containers may be open at once.
    EXPECT_TRUE(JsonDoc::Parse(Nested(JsonDoc::kMaxDepth, "[", "]"), nullptr));
    EXPECT_TRUE(JsonDoc::Parse(Nested(JsonDoc::kMaxDepth, "{\"a\":", "}"), nullptr));
}

TEST(JsonDocTest, NestingPastTheLimitIsRefused) {
    struct Case {
        std::string text;
        int column;
    };
    // The error stands at the first opener past the limit. An array level takes one column, so
    // opener 257 is in column 257; an object level takes the five characters of {"a": and puts it
    // at 5 * 256 + 1 = 1281. In the mixed case 200 brackets and 56 objects use up the limit, so
    // the next brace is at 200 + 280 + 1 = 481.
    const Case cases[] = {
        {Nested(JsonDoc::kMaxDepth + 1, "[", "]"), JsonDoc::kMaxDepth + 1},
        {Nested(JsonDoc::kMaxDepth + 1, "{\"a\":", "}"), 5 * JsonDoc::kMaxDepth + 1},
        {std::string(1'000'000, '['), JsonDoc::kMaxDepth + 1},
        {Nested(200, "[", "]").substr(0, 200) + Nested(100, "{\"a\":", "}"), 5 * 56 + 201},
    };
    for (const Case& c : cases) {
        JsonError error;
        EXPECT_FALSE(JsonDoc::Parse(c.text, &error));
        EXPECT_EQ(error.line, 1);
        EXPECT_EQ(error.column, c.column);
        // The number is spelled out here, so a change to kMaxDepth needs a change to this text.
        EXPECT_NE(error.message.find("nesting deeper than 256"), std::string::npos) << error.message;
    }
}

// ---------------------------------------------------------------------------------------------
// Lines of values.

// Line numbers are in the right-hand margin of each line, after the JSON text.
const char* const kScene = R"({
  "name": "Level 1",
  "objects": [
    {
      "name": "Door",
      // the lock is set in the inspector
      "components": [
        { "type": "Door", "open": false },
        {
          "type": "Lock",
          "code":
             1234
        }
      ]
    },
    { "name": "Shelf", "a/b": { "m~n": 7 }, "n": [1,
                                                  2] },
    /* three
       lines */ "last"
  ]
})";

TEST(JsonDocTest, LineOfNamesTheValuesLine) {
    const JsonDoc doc = ParseOrFail(kScene);
    struct Case {
        const char* pointer;
        int line;
    };
    const Case cases[] = {
        {"", 1},
        {"/name", 2},
        {"/objects", 3},
        {"/objects/0", 4},
        {"/objects/0/name", 5},
        {"/objects/0/components", 7},
        {"/objects/0/components/0", 8},
        {"/objects/0/components/0/open", 8},
        {"/objects/0/components/1", 9},
        {"/objects/0/components/1/type", 10},
        {"/objects/0/components/1/code", 12},  // where the value starts, not its key
        {"/objects/1", 16},
        {"/objects/1/a~1b", 16},
        {"/objects/1/a~1b/m~0n", 16},
        {"/objects/1/n/0", 16},
        {"/objects/1/n/1", 17},
        {"/objects/2", 19},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc.LineOf(c.pointer), c.line) << c.pointer;
    }
}

TEST(JsonDocTest, LineOfFallsBackToTheNearestEnclosingValue) {
    const JsonDoc doc = ParseOrFail(kScene);
    struct Case {
        const char* pointer;
        int line;
    };
    const Case cases[] = {
        {"/objects/0/components/1/staminaMax", 9},    // a missing member names its object
        {"/objects/0/components/1/code/deeper", 12},  // a scalar has no children
        {"/objects/0/components/2", 7},               // past the end
        {"/objects/0/components/-", 7},               // "-" is never an existing item
        {"/objects/0/components/01", 7},              // leading zero is not an index
        {"/objects/0/components/1x", 7},
        {"/objects/0/components/", 7},
        {"/objects/0/components/99999999999", 7},
        {"/objects/1/a/b", 16},       // '/' inside a key must be written ~1
        {"/objects/1/a~1b/m~n", 16},  // '~' must be written ~0
        {"/objects/1/a~2b", 16},      // bad escape stops the walk
        {"/objects/1/n~", 16},
        {"/nothing/at/all", 1},
        {"/", 1},  // the key "" does not exist here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc.LineOf(c.pointer), c.line) << c.pointer;
    }
}

TEST(JsonDocTest, LineOfInAnObjectWithManyMembers) {
    // Past a handful of members the lookup switches to a sorted search; keys arrive unsorted.
    std::string text = "{\n";
    // 17 and 40 share no factor, so (i * 17) % 40 gives each number from 0 to 39 once and out of
    // order: 0, 17, 34, 11 and so on. No key is repeated, which the parser would refuse.
    for (int i = 0; i < 40; ++i) {
        text +=
            "\"k" + std::to_string((i * 17) % 40) + "\": " + std::to_string(i) + (i + 1 < 40 ? ",\n" : "\n");
    }
    text += "}";
    const JsonDoc doc = ParseOrFail(text);
    for (int i = 0; i < 40; ++i) {
        const std::string key = "/k" + std::to_string((i * 17) % 40);
        EXPECT_EQ(doc.LineOf(key), i + 2) << key;
        EXPECT_EQ(doc.LineOf(key + "/deeper"), i + 2) << key;
    }
    // Misses after, between and before the sorted keys all fall back to the object. "k" is a
    // prefix of each key here, so a match on the prefix alone would show up.
    EXPECT_EQ(doc.LineOf("/k40"), 1);
    EXPECT_EQ(doc.LineOf("/k"), 1);
    EXPECT_EQ(doc.LineOf("/"), 1);
}

// A pointer is either empty or starts with '/'. Anything else gives 0, which cannot be mistaken
// for a real line because lines start at 1.
TEST(JsonDocTest, LineOfMalformedPointerIsUnknown) {
    const JsonDoc doc = ParseOrFail(kScene);
    EXPECT_EQ(doc.LineOf("objects/0"), 0);
    EXPECT_EQ(doc.LineOf("#/objects"), 0);
}

TEST(JsonDocTest, LineOfEmptyKeyAndJsonPointerOverload) {
    const JsonDoc doc = ParseOrFail("{\n\"\": {\n\"\": [\n0,\n1]}, \"a/b~\": \n\n true}");
    // Each '/' starts a new token, even an empty one: "/" names the key "", "//" the key "" inside
    // that, and "///1" the second item of the array found there.
    EXPECT_EQ(doc.LineOf("/"), 2);
    EXPECT_EQ(doc.LineOf("//"), 3);
    EXPECT_EQ(doc.LineOf("///1"), 5);
    EXPECT_EQ(doc.LineOf(Json::json_pointer("///0")), 4);
    EXPECT_EQ(doc.LineOf(Json::json_pointer("/a~1b~0")), 7);
    const JsonDoc scene = ParseOrFail(kScene);
    EXPECT_EQ(scene.LineOf(Json::json_pointer("/objects/0/components/1/code")), 12);
    EXPECT_EQ(scene.LineOf(Json::json_pointer("/objects/1/a~1b/m~0n")), 16);
    EXPECT_EQ(scene.LineOf(Json::json_pointer("/objects/0/components/1/missing")), 9);
}

TEST(JsonDocTest, LinesAfterCrLfAndLoneCr) {
    const JsonDoc doc = ParseOrFail("[\r\n1,\r2,\n3, /* a\r\nb\rc\n */ 4]");
    EXPECT_EQ(doc.LineOf("/0"), 2);
    EXPECT_EQ(doc.LineOf("/1"), 3);
    EXPECT_EQ(doc.LineOf("/2"), 4);
    EXPECT_EQ(doc.LineOf("/3"), 7);
}

// Walks every value and checks that its recorded line and column land on its first character.
void ExpectPositionsAtValueStarts(const JsonDoc& doc, std::string_view text) {
    std::vector<std::size_t> lineStarts{
        text.substr(0, 3) == "\xEF\xBB\xBF" ? 3u : 0u};  // columns start after a BOM
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Steps onto the LF of a CR LF pair, so the pair adds one line start, placed after both
        // characters.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\n' || text[i] == '\r') lineStarts.push_back(i + 1);
    }
    // A lambda cannot call itself by name, so it is handed itself as the first argument.
    const auto visit = [&](const auto& self, const Json& value, const std::string& pointer) -> void {
        // ErrorAt is used with an empty message because it gives the column as well, where LineOf
        // gives only the line.
        const JsonError at = doc.ErrorAt(pointer, "");
        ASSERT_GE(at.line, 1) << pointer;
        ASSERT_LE(static_cast<std::size_t>(at.line), lineStarts.size()) << pointer;
        std::size_t offset = lineStarts[static_cast<std::size_t>(at.line - 1)];
        for (int column = 1; column < at.column; ++column) {
            ++offset;
            // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so one column
            // moves one whole code point: two bytes for é, four for an emoji.
            while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
                ++offset;
        }
        ASSERT_LT(offset, text.size()) << pointer;
        const char first = text[offset];
        switch (value.type()) {
            case Json::value_t::object:
                EXPECT_EQ(first, '{') << pointer;
                break;
            case Json::value_t::array:
                EXPECT_EQ(first, '[') << pointer;
                break;
            case Json::value_t::string:
                EXPECT_EQ(first, '"') << pointer;
                break;
            case Json::value_t::boolean:
                EXPECT_EQ(first, value.get<bool>() ? 't' : 'f') << pointer;
                break;
            case Json::value_t::null:
                EXPECT_EQ(first, 'n') << pointer;
                break;
            default:
                // Only the number types are left here, and JSON numbers begin with a minus sign or
                // a digit.
                EXPECT_TRUE(first == '-' || (first >= '0' && first <= '9')) << pointer << ": " << first;
        }
        if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it) {
                std::string token;
                // Escapes character by character, so the '~' put in for a '/' is not escaped a
                // second time: the key "a/b" becomes "a~1b".
                for (const char c : it.key()) token += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
                self(self, *it, pointer + "/" + token);
            }
        } else if (value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i)
                self(self, value[i], pointer + "/" + std::to_string(i));
        }
    };
    visit(visit, doc.Root(), "");
}

TEST(JsonDocTest, EveryValuesPositionIsItsFirstCharacter) {
    // Together the texts mix a byte order mark, multi-byte characters before values on the same
    // line, all three kinds of line break, tabs and empty containers.
    const std::string texts[] = {
        kScene,
        "\xEF\xBB\xBF[1, /* \xC3\xA9\xC3\xA9 */ {\"\xF0\x9F\x98\x80\": [true, null]}, \"\xE2\x82\xAC\", -5]",
        "{\"a\":\r\n [1,\r2,\n3], \"b\" : // c\xC3\xA9\n false}",
        "\t[\t\"x\",\t{\"y\":\t\"\\u00e9\", \"z\": [[], {}, 0.5e3]}]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ExpectPositionsAtValueStarts(ParseOrFail(text), text);
    }
}

TEST(JsonDocTest, ErrorAtGivesLineAndColumnOfTheValue) {
    const JsonDoc doc = ParseOrFail(kScene);
    const JsonError error = doc.ErrorAt("/objects/0/components/1/code", "expected a string");
    EXPECT_EQ(error.line, 12);
    EXPECT_EQ(error.column, 14);
    EXPECT_EQ(FormatJsonError("scenes/1.json", error), "scenes/1.json:12:14: expected a string");
    EXPECT_EQ(doc.ErrorAt("/objects/1/n/1", "x").column, 51);
    EXPECT_EQ(doc.ErrorAt("/objects/2", "x").column, 17);
    // A member that does not exist is reported at the brace of the object that should hold it, so
    // a message about a missing field still leads to the right component.
    const JsonError missing = doc.ErrorAt("/objects/0/components/1/staminaMax", "missing field");
    EXPECT_EQ(missing.line, 9);
    EXPECT_EQ(missing.column, 9);
    const JsonError malformed = doc.ErrorAt("objects", "bad pointer");
    EXPECT_EQ(malformed.line, 0);
    EXPECT_EQ(FormatJsonError("scenes/1.json", malformed), "scenes/1.json: bad pointer");
}

TEST(JsonDocTest, ColumnsOnOneLongLine) {
    // Minified scenes are one line; columns of later values must still be exact.
    std::string text = "[";
    // Each item is a quote, one two-byte letter and a quote, with a comma between items, so it
    // takes 4 columns but 5 bytes. Item 999 therefore starts at column 2 + 999 * 4 = 3998, and
    // counting bytes would give a different answer.
    for (int i = 0; i < 1000; ++i) text += (i ? ",\"\xC3\xA9\"" : "\"\xC3\xA9\"");
    text += "]";
    const JsonDoc doc = ParseOrFail(text);
    EXPECT_EQ(doc.ErrorAt("/0", "").column, 2);
    EXPECT_EQ(doc.ErrorAt("/999", "").column, 2 + 999 * 4);
    EXPECT_EQ(doc.LineOf("/999"), 1);
}

TEST(JsonDocTest, CopiedDocKeepsItsLines) {
    std::optional<JsonDoc> original = JsonDoc::Parse(kScene, nullptr);
    ASSERT_TRUE(original);
    const JsonDoc copy = *original;
    // Destroys the original first, so the checks below work only if the copy does not depend on
    // the original's data.
    original.reset();
    EXPECT_EQ(copy.LineOf("/objects/1/a~1b/m~0n"), 16);
    EXPECT_EQ(copy.Root()["objects"][1]["a/b"]["m~n"], 7);
}

// A scene the size the game's largest levels reach: 2,000 objects, one per few lines.
TEST(JsonDocTest, LargeSceneMatchesAndKnowsEveryObjectsLine) {
    std::string text = "{\n  \"objects\": [\n";
    std::vector<int> objectLines;
    int line = 3;
    for (int i = 0; i < 2000; ++i) {
        objectLines.push_back(line);
        text += "    {\"name\": \"Crate " + std::to_string(i) +
                "\", \"active\": " + (i % 3 ? "true" : "false") + ",\n     \"transform\": {\"position\": [" +
                std::to_string(i) + ".5, 0, -" + std::to_string(i) +
                "]},\n     \"components\": [{\"type\": \"Collider\", \"size\": [1, 1, 1]}]}" +
                (i + 1 < 2000 ? ",\n" : "\n");
        line += 3;
    }
    text += "  ]\n}\n";
    const JsonDoc doc = ParseOrFail(text);
    ExpectSameTree(doc.Root(), Json::parse(text));
    ExpectPositionsAtValueStarts(doc, text);
    // Samples both ends and a few between. Within an object the position array is one line further
    // down and the collider size two.
    for (int i : {0, 1, 2, 999, 1998, 1999}) {
        const std::string object = "/objects/" + std::to_string(i);
        EXPECT_EQ(doc.LineOf(object), objectLines[static_cast<std::size_t>(i)]) << object;
        EXPECT_EQ(doc.LineOf(object + "/transform/position/2"), objectLines[static_cast<std::size_t>(i)] + 1);
        EXPECT_EQ(doc.LineOf(object + "/components/0/size/2"), objectLines[static_cast<std::size_t>(i)] + 2);
    }
    // One past the last index, so the answer is the line of the array.
    EXPECT_EQ(doc.LineOf("/objects/2000"), 2);
}

// ---------------------------------------------------------------------------------------------
// Messages.

TEST(JsonDocTest, FormatJsonError) {
    struct Case {
        const char* file;
        JsonError error;
        const char* expected;
    };
    const Case cases[] = {
        {"scenes/1.json", {12, 5, "expected ',' or '}'"}, "scenes/1.json:12:5: expected ',' or '}'"},
        {"scenes/1.json", {12, 0, "unknown component"}, "scenes/1.json:12: unknown component"},
        {"scenes/1.json", {0, 0, "cannot open"}, "scenes/1.json: cannot open"},
        {"", {12, 5, "expected ','"}, "line 12, column 5: expected ','"},
        {"", {3, 0, "dangling reference"}, "line 3: dangling reference"},
        {"", {0, 0, "out of memory"}, "out of memory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatJsonError(c.file, c.error), c.expected);
    }
}

// Joins the two halves: the position that Parse fills in is printed unchanged as file:line:column.
TEST(JsonDocTest, ParseErrorFormatsAsFileLineColumn) {
    JsonError error;
    ASSERT_FALSE(JsonDoc::Parse("{\n  \"a\": 1\n  \"b\": 2\n}", &error));
    EXPECT_EQ(FormatJsonError("scenes/1.json", error),
              "scenes/1.json:3:3: expected ',' or '}' after object member, found '\"'");
}

}  // namespace
}  // namespace hh
