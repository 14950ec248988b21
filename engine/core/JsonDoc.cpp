/*
 * Parses JSON with comments into an nlohmann value while recording the line and column of every
 * value, so that later checks can point at the place in the text. Parser walks the text once; each
 * value appends a node in document order, and each container, when it closes, stores how to reach
 * its children. Find then follows a JSON pointer through those nodes, without the text, and
 * settles for the nearest enclosing value when the path goes no further. Parsing stops at the
 * first error, and Parse hands out a document only if the whole text was accepted.
 */
#include "engine/core/JsonDoc.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

namespace hh {
namespace {

using Json = nlohmann::json;

// Bytes a string can hold as they are: printable ASCII other than '"' and '\'.
constexpr std::array<bool, 256> MakePlainTable() {
    // Bytes from 0x80 up stay false, which sends them through the UTF-8 check in ParseString. DEL
    // (0x7F) counts as plain, since JSON allows it unescaped.
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c) table[c] = c != '"' && c != '\\';
    return table;
}
constexpr std::array<bool, 256> kPlain = MakePlainTable();

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '$';
}
unsigned char Byte(const char* p) {
    return static_cast<unsigned char>(*p);
}

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0 when it is overlong, a
// surrogate, above U+10FFFF or cut short.
int Utf8SequenceLength(const char* p, const char* end) {
    // The range of the second byte depends on the lead: after E0 and F0 a low one would be
    // overlong, after ED a high one would be a surrogate, and after F4 a high one would pass
    // U+10FFFF. Leads below C2 are stray continuation bytes or overlong forms. The length test in
    // continuation comes before the read, so a sequence cut off by the end of the input is never
    // read past it.
    const std::ptrdiff_t avail = end - p;
    const auto continuation = [&](int i, unsigned lo, unsigned hi) {
        return i < avail && Byte(p + i) >= lo && Byte(p + i) <= hi;
    };
    const unsigned lead = Byte(p);
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return continuation(1, 0x80, 0xBF) ? 2 : 0;
    if (lead < 0xF0) {
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = lead == 0xED ? 0x9F : 0xBF;
        return continuation(1, lo, hi) && continuation(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead < 0xF5) {
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, lo, hi) && continuation(2, 0x80, 0xBF) && continuation(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Expects a code point up to U+10FFFF that is not a surrogate; ParseEscape sorts those out first.
// Each continuation byte carries six bits: U+20AC becomes E2 82 AC, from 2, 2 and 0x2C.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Hex(unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

// A key or word as it goes into a message: quoted, control characters escaped, long ones cut
// (a hostile key can be megabytes).
std::string Quote(std::string_view s, char quote = '"') {
    constexpr int kMaxShown = 48;  // code points
    std::string out(1, quote);
    int shown = 0;
    for (std::size_t i = 0; i < s.size(); ++shown) {
        if (shown == kMaxShown) {
            out += "...";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) {
            out += "\\u" + Hex(c, 4);
            ++i;
        } else if (c == static_cast<unsigned char>(quote) || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            const int n = Utf8SequenceLength(s.data() + i, s.data() + s.size());
            if (n == 0) {
                out += "\\x" + Hex(c, 2);
                ++i;
            } else {
                out.append(s.data() + i, static_cast<std::size_t>(n));
                i += static_cast<std::size_t>(n);
            }
        }
    }
    out += quote;
    return out;
}

// What a message says was found at `at`.
std::string Describe(const char* at, const char* end) {
    if (at >= end) return "end of input";
    const unsigned char c = Byte(at);
    if (c == '\n' || c == '\r') return "a line break";
    if (c < 0x20 || c == 0x7F) return "control character U+" + Hex(c, 4);
    if (c < 0x80) return Quote(std::string_view(at, 1), '\'');
    const int n = Utf8SequenceLength(at, end);
    if (n == 0) return "byte 0x" + Hex(c, 2) + " (not valid UTF-8)";
    return Quote(std::string_view(at, static_cast<std::size_t>(n)), '\'');
}

// Every value is parsed into a fresh null slot; building it there skips nlohmann's
// assign-by-swap, which costs a temporary and two destructor calls per value.
template <typename T>
void Put(Json& slot, T&& value) {
    // The slot's old value is destroyed without being looked at, so references into it must not be
    // kept across this call. References to the slot itself stay good, because the new value is
    // built at the same address.
    std::destroy_at(&slot);
    std::construct_at(&slot, std::forward<T>(value));
}

}  // namespace

// Recursive descent straight into nlohmann::json, recording a node per value as it goes. Depth is
// bounded by kMaxDepth, so recursion stays shallow whatever the input.
class JsonDoc::Parser {
public:
    Parser(std::string_view text, JsonDoc& doc)
        : p(text.data()), begin(text.data()), end(text.data() + text.size()), lineStart(p), doc(doc) {
        // Looked up once per parser, so the locale must not change while a parse is running.
        // ParseNumber needs it only for its strtod path.
        const char* dot = std::localeconv()->decimal_point;
        decimalPoint = dot != nullptr && dot[0] != '\0' ? dot[0] : '.';
    }

    bool Run() {
        // Key offsets, node indices and counts are narrowed to 32 bits and columns are ints, so
        // kMaxSize has to stay below 2 GiB. The check comes first, before anything is reserved.
        if (static_cast<std::size_t>(end - begin) > kMaxSize) {
            return Fail(p, "document is larger than " + std::to_string(kMaxSize >> 20) + " MiB");
        }
        if (end - p >= 3 && Byte(p) == 0xEF && Byte(p + 1) == 0xBB && Byte(p + 2) == 0xBF) {
            p += 3;
            lineStart = p;  // the mark is invisible in editors, so columns start after it
        }
        // Scenes run about 10-15 bytes per value; starting near that spares most regrowth copies.
        // Capped so a huge or mostly blank input does not reserve far more than it needs.
        constexpr std::size_t kMaxReserved = std::size_t{1} << 18;
        // A text of 1,200,000 bytes reserves 100,001 entries. The estimate affects speed only:
        // both vectors still grow when a text holds more values than expected.
        const std::size_t expectedValues = std::min(static_cast<std::size_t>(end - p) / 12 + 1, kMaxReserved);
        doc.nodes.reserve(expectedValues);
        doc.links.reserve(expectedValues);
        // The root's node is the first one added, which is why Find can start at nodes[0]. Blank
        // or comment-only input reaches ParseValue at the end of the text and fails there.
        if (!SkipSpace() || !ParseValue(doc.root)) return false;
        if (!SkipSpace()) return false;
        if (p != end) return Fail(p, "unexpected " + Describe(p, end) + " after the end of the document");
        return true;
    }

    JsonError error;

private:
    // Uses the current line, so `at` must lie on the line the parser has reached. For a place on
    // an earlier line, the caller saves line and lineStart beforehand and calls FailAt.
    bool Fail(const char* at, std::string message) { return FailAt(line, lineStart, at, std::move(message)); }

    bool FailAt(int atLine, const char* atLineStart, const char* at, std::string message) {
        error.line = atLine;
        error.column = 1;
        // Counts every byte that is not a UTF-8 continuation byte, so columns are code points.
        // Just after "é" in quotes at the start of a line, four bytes have passed but the column
        // is 4, not 5. The scan runs only on failure; nodes get their column from the running
        // count in Column().
        for (const char* c = atLineStart; c < at; ++c) error.column += (Byte(c) & 0xC0) != 0x80;
        error.message = std::move(message);
        return false;
    }

    // Call it after p has moved past the break, since p becomes the start of the new line. The
    // continuation count restarts with it; otherwise Column() would subtract bytes that belong to
    // earlier lines.
    void NewLine() {
        ++line;
        lineStart = p;
        lineContinuationBytes = 0;
    }

    // Column of p in code points: every byte before p on this line has been read, and the readers
    // of strings and comments (the only places multi-byte characters may be) count the UTF-8
    // continuation bytes they pass.
    int Column() const { return static_cast<int>(p - lineStart - lineContinuationBytes) + 1; }

    // Skips blanks, line breaks and comments, looping because they can follow each other in any
    // order. False means a malformed comment and the error is already set; reaching the end of the
    // input is a success, so callers test p against end before reading.
    bool SkipSpace() {
        for (;;) {
            while (p < end) {
                const char c = *p;
                if (c == ' ' || c == '\t') {
                    ++p;
                } else if (c == '\n') {
                    ++p;
                    NewLine();
                } else if (c == '\r') {
                    ++p;
                    // A CR LF pair is one line break, as is a lone CR. Without this step, Windows
                    // files would count two lines for each.
                    if (p < end && *p == '\n') ++p;
                    NewLine();
                } else {
                    break;
                }
            }
            if (p == end || *p != '/') return true;
            if (!SkipComment()) return false;
        }
    }

    // Comments hold any UTF-8 text but no control character other than tab: a stray NUL or invalid
    // byte means the file is damaged or not UTF-8, which the designer should hear about.
    bool CheckCommentByte() {
        const unsigned char c = Byte(p);
        if (c < 0x20) return Fail(p, "control character U+" + Hex(c, 4) + " in comment");
        if (c < 0x80) {
            ++p;
            return true;
        }
        const int n = Utf8SequenceLength(p, end);
        if (n == 0) return Fail(p, "invalid UTF-8 (byte 0x" + Hex(c, 2) + ") in comment");
        p += n;
        // A sequence of n bytes is one column, so n - 1 of them are taken off in Column(). A
        // two-byte é adds 1.
        lineContinuationBytes += n - 1;
        return true;
    }

    bool SkipComment() {
        const char* start = p;
        if (end - p < 2 || (p[1] != '/' && p[1] != '*')) {
            return Fail(p,
                        "expected '//' or '/*' to start a comment, found '/' then " + Describe(p + 1, end));
        }
        if (p[1] == '/') {
            // A line comment stops in front of the line break and leaves it to SkipSpace, which
            // counts the line. The end of the input also ends the comment without an error.
            p += 2;
            while (p < end && *p != '\n' && *p != '\r') {
                if (*p == '\t') {
                    ++p;
                } else if (!CheckCommentByte()) {
                    return false;
                }
            }
            return true;
        }
        // Saved because the comment may run over many lines. If it never closes, the message
        // should point at its opening rather than at the end of the file.
        const int startLine = line;
        const char* startLineStart = lineStart;
        p += 2;
        for (;;) {
            if (p == end)
                return FailAt(startLine, startLineStart, start, "unterminated comment: '/*' without '*/'");
            const char c = *p;
            if (c == '*' && end - p >= 2 && p[1] == '/') {
                p += 2;
                return true;
            }
            if (c == '\n') {
                ++p;
                NewLine();
            } else if (c == '\r') {
                ++p;
                if (p < end && *p == '\n') ++p;
                NewLine();
            } else if (c == '\t') {
                ++p;
            } else if (!CheckCommentByte()) {
                return false;
            }
        }
    }

    // Takes its position from p, so it has to be called while p is on the first character of the
    // value, and before any child is parsed so that parents precede their children. Callers keep
    // the returned index and not a reference, because the vector may move as it grows. The two
    // zeros are filled in by CloseContainer.
    std::uint32_t AddNode(Kind kind) {
        const auto index = static_cast<std::uint32_t>(doc.nodes.size());
        doc.nodes.push_back(Node{line, Column(), 0, 0, static_cast<std::uint32_t>(kind)});
        return index;
    }

    // Chooses the reader from the first character alone. `out` must be a null slot, since the word
    // null leaves it as it is. Every successful path adds exactly one node for the value itself,
    // plus those of its children; the node numbers predicted in ParseArray and ParseObject rely on
    // that.
    bool ParseValue(Json& out) {
        if (p == end) return Fail(p, "expected a value, found end of input");
        switch (*p) {
            case '{':
                return ParseObject(out);
            case '[':
                return ParseArray(out);
            case '"': {
                AddNode(Kind::Scalar);
                Put(out, Json::value_t::string);
                return ParseString(out.get_ref<Json::string_t&>());
            }
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                AddNode(Kind::Scalar);
                return ParseNumber(out);
            case '+':
                return Fail(p, "numbers cannot start with '+'");
            case '.':
                return Fail(p, "numbers need a digit before the decimal point");
            case '\'':
                return Fail(p, "strings need double quotes, not single quotes");
            default:
                break;
        }
        // The whole word is read before it is compared, so "true1" or "NaN" is reported as one
        // unknown word instead of a valid start followed by junk.
        if (!IsWordChar(*p)) return Fail(p, "expected a value, found " + Describe(p, end));
        AddNode(Kind::Scalar);
        const char* start = p;
        while (p < end && IsWordChar(*p)) ++p;
        const std::string_view word(start, static_cast<std::size_t>(p - start));
        if (word == "true" || word == "false" || word == "null") {
            if (word != "null") Put(out, word == "true");
            return true;
        }
        return Fail(start,
                    "unknown word " + Quote(word, '\'') +
                        "; expected a value (true, false, null, a number, or a string in double quotes)");
    }

    bool EnterContainer() {
        // Only CloseContainer lowers depth again. Failing paths leave it raised, which does no
        // harm because the parse ends with them.
        if (++depth > kMaxDepth) {
            return Fail(p, "nesting deeper than " + std::to_string(kMaxDepth) + " arrays/objects");
        }
        return true;
    }

    // Finishes the container whose children are the entries of pending from firstPending on. Inner
    // containers have removed theirs by now, so that tail holds direct children only. Links are
    // copied to doc.links in one block, which lets a node describe its children with just a start
    // and a count.
    void CloseContainer(std::uint32_t nodeIndex, std::size_t firstPending) {
        Node& node = doc.nodes[nodeIndex];
        const std::size_t count = pending.size() - firstPending;
        node.count = static_cast<std::uint32_t>(count);
        // True when no child brought nodes of its own, so the children lie right behind the array
        // and item i is node nodeIndex + 1 + i. Then no links are stored at all: [0.5, 1, 2] costs
        // four nodes and zero links. Empty containers as items also qualify, as they have nothing
        // inside to look up, and so does an empty array.
        if (static_cast<Kind>(node.kind) == Kind::Array && doc.nodes.size() == nodeIndex + 1 + count) {
            node.kind = static_cast<std::uint32_t>(Kind::ScalarArray);
        } else {
            node.firstLink = static_cast<std::uint32_t>(doc.links.size());
            doc.links.insert(doc.links.end(), pending.begin() + static_cast<std::ptrdiff_t>(firstPending),
                             pending.end());
        }
        pending.resize(firstPending);
        --depth;
    }

    bool ParseArray(Json& out) {
        if (!EnterContainer()) return false;
        const std::uint32_t nodeIndex = AddNode(Kind::Array);
        const std::size_t firstPending = pending.size();
        Put(out, Json::value_t::array);  // not Json::array(): that goes through initializer lists
        // The reference stays good during nested parses, since they work on other arrays and never
        // replace `out`.
        auto& items = out.get_ref<Json::array_t&>();
        ++p;
        if (!SkipSpace()) return false;
        if (p < end && *p == ']') {
            ++p;
            CloseContainer(nodeIndex, firstPending);
            return true;
        }
        items.reserve(kFirstArrayCapacity);
        for (;;) {
            // The next node index is noted before the item is parsed, because the item's own node
            // is the first one ParseValue adds. Looking at the size afterwards would be off by the
            // number of nodes nested in the item.
            pending.push_back(Link{0, 0, static_cast<std::uint32_t>(doc.nodes.size())});
            if (!ParseValue(items.emplace_back()) || !SkipSpace()) return false;
            if (p < end && *p == ']') {
                ++p;
                CloseContainer(nodeIndex, firstPending);
                return true;
            }
            if (p == end || *p != ',') {
                return Fail(p, "expected ',' or ']' after array item, found " + Describe(p, end));
            }
            // Skipping space may move on to later lines, so the comma's line is kept. In "[1,"
            // followed by "]" on the next line, the error still points at the comma.
            const int commaLine = line;
            const char* commaLineStart = lineStart;
            const char* comma = p++;
            if (!SkipSpace()) return false;
            if (p < end && *p == ']') {
                return FailAt(commaLine, commaLineStart, comma,
                              "trailing comma before ']' (JSON allows no ',' after the last item)");
            }
        }
    }

    bool ParseObject(Json& out) {
        if (!EnterContainer()) return false;
        const std::uint32_t nodeIndex = AddNode(Kind::Object);
        const std::size_t firstPending = pending.size();
        Put(out, Json::value_t::object);
        auto& members = out.get_ref<Json::object_t&>();
        ++p;
        if (!SkipSpace()) return false;
        if (p < end && *p == '}') {
            ++p;
            CloseContainer(nodeIndex, firstPending);
            return true;
        }
        for (;;) {
            if (p == end || *p != '"') {
                if (p < end && *p == '\'')
                    return Fail(p, "object keys need double quotes, not single quotes");
                return Fail(p, "expected '\"' to start an object key, found " + Describe(p, end));
            }
            const char* keyStart = p;
            key.clear();
            if (!ParseString(key)) return false;
            // Inserts a null slot for ParseValue to fill. The iterator stays valid meanwhile,
            // because nested objects insert into their own maps.
            const auto [at, inserted] = members.try_emplace(key);
            if (!inserted) {
                int firstLine = 0;
                // Runs only when there is a duplicate. The entries from firstPending on are the
                // members of this object, as closed children have already removed theirs, so an
                // equal key in a nested object cannot match.
                for (std::size_t i = firstPending; i < pending.size(); ++i) {
                    const Link& link = pending[i];
                    if (std::string_view(doc.keys).substr(link.keyOffset, link.keyLength) == key) {
                        firstLine = doc.nodes[link.node].line;
                    }
                }
                return Fail(keyStart, "duplicate key " + Quote(key) + " (first on line " +
                                          std::to_string(firstLine) + ")");
            }
            if (!SkipSpace()) return false;
            if (p == end || *p != ':') {
                return Fail(p, "expected ':' after object key " + Quote(key) + ", found " + Describe(p, end));
            }
            ++p;
            if (!SkipSpace()) return false;
            pending.push_back(Link{static_cast<std::uint32_t>(doc.keys.size()),
                                   static_cast<std::uint32_t>(key.size()),
                                   static_cast<std::uint32_t>(doc.nodes.size())});
            // The key must be stored before the value is parsed: a nested object reuses the shared
            // `key` buffer and overwrites it. The link above took its offset from the size of
            // doc.keys before this append.
            doc.keys += key;
            if (!ParseValue(at->second) || !SkipSpace()) return false;
            if (p < end && *p == '}') {
                ++p;
                SortMembers(firstPending);
                CloseContainer(nodeIndex, firstPending);
                return true;
            }
            if (p == end || *p != ',') {
                return Fail(p, "expected ',' or '}' after object member, found " + Describe(p, end));
            }
            const int commaLine = line;
            const char* commaLineStart = lineStart;
            const char* comma = p++;
            if (!SkipSpace()) return false;
            if (p < end && *p == '}') {
                return FailAt(commaLine, commaLineStart, comma,
                              "trailing comma before '}' (JSON allows no ',' after the last member)");
            }
        }
    }

    // Objects of up to kLinearMembers keep their source order and are scanned by Find; larger ones
    // are sorted here for its binary search. Both places must use the same limit and the same
    // comparison. It has to run before CloseContainer, which copies the links.
    void SortMembers(std::size_t firstPending) {
        if (pending.size() - firstPending <= kLinearMembers) return;
        const std::string_view keys = doc.keys;
        std::sort(pending.begin() + static_cast<std::ptrdiff_t>(firstPending), pending.end(),
                  [keys](const Link& a, const Link& b) {
                      return keys.substr(a.keyOffset, a.keyLength) < keys.substr(b.keyOffset, b.keyLength);
                  });
    }

    bool ParseHex4(const char* at, std::uint32_t& value) {
        // The length test keeps an escape cut off by the end of the input from being read past it.
        // `value` is meaningful only when the result is true; digits may be of either case.
        if (end - at < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = at[i];
            std::uint32_t digit;
            if (IsDigit(c)) {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
            value = value * 16 + digit;
        }
        return true;
    }

    // p is at '\'. Appends the decoded character.
    bool ParseEscape(std::string& out) {
        const char* escape = p;
        if (end - p < 2) return Fail(escape, "unterminated string: input ends inside an escape");
        switch (p[1]) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::uint32_t cp;
                if (!ParseHex4(p + 2, cp)) return Fail(escape, "expected 4 hex digits after '\\u'");
                // p moves past the first escape so that the checks below look at what follows it.
                // Errors still point at `escape`, where the pair began.
                p += 6;
                // A low half is legal only as the second of a pair, and the branch below consumes
                // it there, so meeting one here means it stands alone.
                if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return Fail(escape, "lone low surrogate \\u" + Hex(cp, 4) +
                                            " (it must follow a \\uD800-\\uDBFF escape)");
                }
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (end - p < 6 || p[0] != '\\' || p[1] != 'u' || !ParseHex4(p + 2, low) ||
                        low < 0xDC00 || low > 0xDFFF) {
                        return Fail(escape, "lone high surrogate \\u" + Hex(cp, 4) +
                                                " (it must be followed by a \\uDC00-\\uDFFF escape)");
                    }
                    p += 6;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, cp);
                return true;
            }
            default: {
                const unsigned char c = Byte(p + 1);
                const std::string what = c > 0x20 && c < 0x7F ? "'\\" + std::string(1, p[1]) + "'"
                                                              : "'\\' followed by " + Describe(p + 1, end);
                return Fail(escape, "invalid escape " + what +
                                        " in string (valid: \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\uXXXX)");
            }
        }
        p += 2;
        return true;
    }

    // p is at the opening '"'. Appends the decoded text to `out`.
    bool ParseString(std::string& out) {
        const char* open = p++;
        for (;;) {
            // Copies unescaped text in whole runs: the inner loop only checks bytes and moves p,
            // and the append below takes everything up to the next quote, escape or control
            // character. Multi-byte characters stay part of the run once they prove well formed.
            const char* run = p;
            while (p < end) {
                if (kPlain[Byte(p)]) {
                    ++p;
                } else if (Byte(p) >= 0x80) {
                    const int n = Utf8SequenceLength(p, end);
                    if (n == 0) return Fail(p, "invalid UTF-8 (byte 0x" + Hex(Byte(p), 2) + ") in string");
                    p += n;
                    lineContinuationBytes += n - 1;
                } else {
                    break;
                }
            }
            out.append(run, static_cast<std::size_t>(p - run));
            // Points at the opening quote. A raw line break is refused below, so no line can have
            // ended since and the current line is still the right one.
            if (p == end) return Fail(open, "unterminated string: no closing '\"' before the end of input");
            const char c = *p;
            if (c == '"') {
                ++p;
                return true;
            }
            if (c == '\\') {
                if (!ParseEscape(out)) return false;
            } else if (c == '\n' || c == '\r') {
                return Fail(p,
                            "line break inside a string (missing closing '\"'? write a line break as \\n)");
            } else {
                return Fail(p, "control character U+" + Hex(Byte(p), 4) + " in string (write it as \\u" +
                                   Hex(Byte(p), 4) + ")");
            }
        }
    }

    // Leaves p behind the number and picks the type from its spelling. Non-negative integers are
    // stored unsigned, negative ones signed, and anything with a point or exponent as a double: 5
    // is an integer, while 5.0 and 5e0 are doubles. Integers too large for 64 bits also become
    // doubles instead of failing.
    bool ParseNumber(Json& out) {
        const char* start = p;
        const bool negative = *p == '-';
        if (negative) ++p;
        if (p == end || !IsDigit(*p)) return Fail(p, "expected a digit after '-', found " + Describe(p, end));
        if (*p == '0' && end - p >= 2 && IsDigit(p[1])) {
            return Fail(start, "numbers cannot have leading zeros");
        }
        std::uint64_t magnitude = 0;  // the integer part, exact unless overflow
        bool overflow = false;
        for (; p < end && IsDigit(*p); ++p) {
            const auto digit = static_cast<std::uint64_t>(*p - '0');
            // Tests before multiplying whether magnitude * 10 + digit still fits. For
            // 18446744073709551615 the last step compares 1844674407370955161 with itself and
            // passes; a final 6 lowers the bound by one and sets the flag. The wrapped value is
            // not used after that, only the digits in the text.
            if (magnitude > (UINT64_MAX - digit) / 10) overflow = true;
            magnitude = magnitude * 10 + digit;
        }
        bool isFloat = false;
        std::uint64_t mantissa = magnitude;  // all digits, integer and fraction, while exact
        bool mantissaExact = !overflow;
        int exponent10 = 0;
        if (p < end && *p == '.') {
            ++p;
            if (p == end || !IsDigit(*p)) {
                return Fail(p, "expected a digit after the decimal point, found " + Describe(p, end));
            }
            for (; p < end && IsDigit(*p); ++p) {
                // Further digits are checked but no longer collected, and the cleared flag sends
                // the number to strtod, which reads them all from the text. Below the limit, one
                // more digit keeps the mantissa under 1e18, well inside 64 bits.
                if (mantissa >= kMantissaLimit) {
                    mantissaExact = false;
                    continue;
                }
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
                // Each fraction digit moves the point by one: -12.5 ends with mantissa 125 and
                // exponent10 -1, and the fast path computes 125 / 10 and then negates it.
                --exponent10;
            }
            isFloat = true;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            const bool negativeExponent = p < end && *p == '-';
            if (p < end && (*p == '+' || *p == '-')) ++p;
            if (p == end || !IsDigit(*p))
                return Fail(p, "expected a digit in the exponent, found " + Describe(p, end));
            int exponent = 0;
            // The cap keeps an endless run of digits from overflowing the int, as the largest
            // intermediate value is 10,000,009. Exponents that big fall outside the fast path
            // unless the mantissa is zero, and strtod reads the original digits.
            for (; p < end && IsDigit(*p); ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1'000'000);
            exponent10 += negativeExponent ? -exponent : exponent;
            isFloat = true;
        }
        if (!isFloat && !overflow) {
            constexpr std::uint64_t kMostNegative = std::uint64_t{1} << 63;  // magnitude of INT64_MIN
            if (!negative) {
                Put(out, magnitude);
                return true;
            }
            if (magnitude <= kMostNegative) {
                // INT64_MIN has its own case because its magnitude, 2^63, does not fit a signed
                // 64-bit integer and so cannot be converted first and negated after. Anything more
                // negative goes on to become a double.
                Put(out, magnitude == kMostNegative ? INT64_MIN : -static_cast<std::int64_t>(magnitude));
                return true;
            }
        }
        // Clinger's fast path: a mantissa below 2^53 and a power of ten up to 1e22 are both exact
        // doubles, so one multiply or divide rounds once, correctly -- the same double strtod gives.
        // It covers the numbers scenes are made of (0.7071, -12.5, 1e-3) at a fraction of the cost.
        if (kExactDoubleArithmetic && mantissaExact &&
            (mantissa == 0 ||
             (mantissa <= (std::uint64_t{1} << 53) && exponent10 >= -22 && exponent10 <= 22))) {
            double value = static_cast<double>(mantissa);
            // A zero mantissa is accepted with any exponent, so the power table must not be
            // indexed for it: 0e999 is simply 0. The sign is applied afterwards, which keeps -0.0
            // negative.
            if (mantissa != 0)
                value = exponent10 < 0 ? value / kPowersOf10[-exponent10] : value * kPowersOf10[exponent10];
            Put(out, negative ? -value : value);
            return true;
        }
        // strtod reads the C locale's decimal point; swap it in if the program changed locale.
        const std::string_view text(start, static_cast<std::size_t>(p - start));
        // strtod needs a terminating NUL, which a view into the document does not have, hence the
        // copy.
        number.assign(text);
        if (decimalPoint != '.') std::replace(number.begin(), number.end(), '.', decimalPoint);
        const double value = std::strtod(number.c_str(), nullptr);
        // Too large a number, such as 1e999, comes back as infinity and is refused, since JSON
        // cannot write one. Too small a number is accepted as whatever strtod rounds it to.
        if (!std::isfinite(value))
            return Fail(start, "number out of range: " + Quote(text, '\'') + " overflows a double");
        Put(out, value);
        return true;
    }

    // Most of a scene's arrays are vectors of 3 or 4 numbers: one allocation, no regrowth.
    static constexpr std::size_t kFirstArrayCapacity = 4;
    static constexpr bool kExactDoubleArithmetic = FLT_EVAL_METHOD == 0;      // not x87's extended precision
    static constexpr std::uint64_t kMantissaLimit = 100'000'000'000'000'000;  // 1e17: room for one more digit
    static constexpr double kPowersOf10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    const char* p;
    const char* begin;
    const char* end;
    int line = 1;
    const char* lineStart;
    int depth = 0;
    std::ptrdiff_t lineContinuationBytes = 0;  // on the current line, before p
    char decimalPoint = '.';
    JsonDoc& doc;
    std::string key;            // reused for every object key
    std::string number;         // reused for strtod's NUL-terminated copy
    std::vector<Link> pending;  // children of the containers being parsed, innermost last
};

std::optional<JsonDoc> JsonDoc::Parse(std::string_view text, JsonError* error) {
    try {
        JsonDoc doc;
        Parser parser(text, doc);
        // The parser holds a reference to doc, so doc is moved out only after Run has finished,
        // and a half-built document is dropped with the scope.
        if (parser.Run()) return std::optional<JsonDoc>(std::move(doc));
        if (error != nullptr) *error = std::move(parser.error);
    } catch (const std::bad_alloc&) {
        if (error != nullptr) *error = JsonError{0, 0, "out of memory while parsing"};
    } catch (const std::exception& e) {
        if (error != nullptr)
            *error = JsonError{0, 0, std::string("internal error while parsing: ") + e.what()};
    }
    return std::nullopt;
}

namespace {
// RFC 6901 token: "~0" is '~', "~1" is '/'; any other '~' makes the pointer unusable from here.
bool UnescapeToken(std::string_view raw, std::string& token) {
    token.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '~') {
            token += raw[i];
        } else if (i + 1 < raw.size() && (raw[i + 1] == '0' || raw[i + 1] == '1')) {
            // Escapes are decoded in a single pass from left to right, so "~01" gives "~1" and is
            // not decoded a second time into '/'.
            token += raw[++i] == '0' ? '~' : '/';
        } else {
            return false;
        }
    }
    return true;
}

// RFC 6901 array index: "0" or digits without a leading zero.
bool ParseIndex(std::string_view token, std::uint32_t count, std::uint32_t& index) {
    // Ten digits are enough for any 32-bit count and keep the sum far from overflowing 64 bits. An
    // empty token or the "-" that stands for the end of an array is no index here.
    if (token.empty() || token.size() > 10 || (token.size() > 1 && token[0] == '0')) return false;
    std::uint64_t value = 0;
    for (const char c : token) {
        if (!IsDigit(c)) return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value >= count) return false;
    index = static_cast<std::uint32_t>(value);
    return true;
}
}  // namespace

// Walks one token at a time and returns the deepest value it can reach, so a pointer to a missing
// member yields the object that lacks it. In {"a": [1, 2]}, "/a/1" goes from node 0 to the array
// at node 1 and then to node 1 + 1 + 1 = 3, while "/a/5" stops at the array. Null comes back only
// for a document without nodes or a pointer that is not empty and does not begin with '/'.
const JsonDoc::Node* JsonDoc::Find(std::string_view jsonPointer) const {
    if (nodes.empty()) return nullptr;
    const Node* node = &nodes[0];
    if (jsonPointer.empty()) return node;
    if (jsonPointer[0] != '/') return nullptr;
    std::string token;
    std::size_t pos = 1;
    for (;;) {
        const std::size_t slash = jsonPointer.find('/', pos);
        const std::string_view raw =
            jsonPointer.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        if (!UnescapeToken(raw, token)) return node;
        const Kind kind = static_cast<Kind>(node->kind);
        const Link* first = links.data() + node->firstLink;
        const Link* last = first + node->count;
        const Link* found = nullptr;
        std::uint32_t index = 0;
        if (kind == Kind::ScalarArray) {
            // The item is a scalar: whatever the pointer says after it, it is the nearest value.
            return ParseIndex(token, node->count, index) ? node + 1 + index : node;
        }
        if (kind == Kind::Object) {
            const std::string_view keyPool = keys;
            const auto keyOf = [&](const Link& link) {
                return keyPool.substr(link.keyOffset, link.keyLength);
            };
            // Must match the limit in SortMembers: smaller objects are not sorted, so a binary
            // search could miss their keys.
            if (node->count <= kLinearMembers) {
                const Link* at =
                    std::find_if(first, last, [&](const Link& link) { return keyOf(link) == token; });
                if (at != last) found = at;
            } else {
                const Link* at =
                    std::lower_bound(first, last, std::string_view(token),
                                     [&](const Link& link, std::string_view k) { return keyOf(link) < k; });
                // lower_bound gives the first key not less than the token, which may be a
                // different key, so equality still has to be checked.
                if (at != last && keyOf(*at) == token) found = at;
            }
        } else if (kind == Kind::Array) {
            if (ParseIndex(token, node->count, index)) found = first + index;
        }
        // Also the way out for scalars, which match none of the kinds above: a pointer that goes
        // on past a number or string ends at that value.
        if (found == nullptr) return node;
        node = &nodes[found->node];
        if (slash == std::string_view::npos) return node;
        pos = slash + 1;
    }
}

// Lines count from 1, so 0 means that no position is known. A path that does not exist gives the
// line of its nearest enclosing value.
int JsonDoc::LineOf(std::string_view jsonPointer) const {
    const Node* node = Find(jsonPointer);
    return node != nullptr ? node->line : 0;
}

int JsonDoc::LineOf(const nlohmann::json::json_pointer& pointer) const {
    // to_string escapes '~' and '/' inside the tokens, and Find decodes them again, so keys
    // holding those characters are still found.
    return LineOf(pointer.to_string());
}

// Meant for checks made after parsing: it ties a message to the value it concerns, and keeps the
// message without a position when the pointer is unusable.
JsonError JsonDoc::ErrorAt(std::string_view jsonPointer, std::string message) const {
    const Node* node = Find(jsonPointer);
    if (node == nullptr) return JsonError{0, 0, std::move(message)};
    return JsonError{node->line, node->column, std::move(message)};
}

std::string FormatJsonError(std::string_view file, const JsonError& error) {
    std::string out;
    if (!file.empty()) {
        out = file;
        if (error.line > 0) {
            out += ':' + std::to_string(error.line);
            if (error.column > 0) out += ':' + std::to_string(error.column);
        }
        out += ": ";
    } else if (error.line > 0) {
        out = "line " + std::to_string(error.line);
        if (error.column > 0) out += ", column " + std::to_string(error.column);
        out += ": ";
    }
    return out + error.message;
}

// Escapes one key for use in a pointer, the reverse of UnescapeToken: "a/b~c" becomes "a~1b~0c".
// Give it single keys and not whole pointers, or the separating slashes would be escaped too.
// Handling each character once keeps the '~' it adds from being escaped again.
std::string JsonPointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

}  // namespace hh
