#pragma once
// A strict JSON reader that remembers where each value starts, so scene and settings loaders can name
// the line of a fault, including faults they find after parsing (unknown component, wrong field type,
// dangling reference). nlohmann::json does not keep positions, hence our own parse into its type.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace hh {

/// Where and what. line and column are 1-based; 0 means unknown. Columns count Unicode code points
/// from the start of the line (a tab counts as one), as editors number them.
struct JsonError {
    int line = 0;
    int column = 0;
    std::string message;  // human text without the position, e.g. "expected ',' or '}' after object member"
};

/// A parsed JSON document and the position of every value in it.
///
/// Accepts RFC 8259 JSON plus `//` line comments and `/* */` block comments (designers annotate levels).
/// Refuses, with line and column: trailing commas, duplicate keys in one object, invalid UTF-8,
/// control characters in strings, lone UTF-16 surrogates in `\u` escapes, numbers JSON does not allow
/// (`+1`, `.5`, `01`, `NaN`) or that overflow a double, anything after the root value, and nesting
/// deeper than kMaxDepth. A leading UTF-8 byte order mark is skipped. LF, CRLF and a lone CR each end
/// a line.
///
/// Numbers: an integer without fraction or exponent stays an integer (number_unsigned when >= 0,
/// number_integer when negative) if it fits 64 bits, otherwise it becomes a double, as
/// nlohmann::json::parse does; decimals read as the same double strtod gives.
///
/// Cost: linear in the input; parsing recurses once per nesting level, so at most kMaxDepth
/// levels: about 150 KB of stack in an optimised build, 400 KB unoptimised.
class JsonDoc {
public:
    static constexpr int kMaxDepth = 256;                          // nested arrays/objects; deeper is refused
    static constexpr std::size_t kMaxSize = std::size_t{1} << 30;  // bytes; positions are 32-bit

    /// Parses UTF-8 text. On failure returns nullopt and, if `error` is not null, fills it in.
    /// Never throws (running out of memory is reported as an error).
    static std::optional<JsonDoc> Parse(std::string_view text, JsonError* error);

    const nlohmann::json& Root() const { return root; }

    /// Line of the value at a JSON pointer (RFC 6901, "/objects/3/components/0/staminaMax", with
    /// `~0` for '~' and `~1` for '/'), or of the nearest enclosing value when the pointer goes on
    /// past what exists (so a missing member names its object's line). "" is the root.
    /// 0 when the pointer is malformed (not empty and not starting with '/').
    int LineOf(std::string_view jsonPointer) const;
    int LineOf(const nlohmann::json::json_pointer& pointer) const;

    /// An error positioned at the value LineOf would name (line and column), for a loader's
    /// semantic checks: FormatJsonError(file, doc.ErrorAt("/objects/3", "unknown component 'Foo'")).
    JsonError ErrorAt(std::string_view jsonPointer, std::string message) const;

private:
    class Parser;  // defined in JsonDoc.cpp

    // ScalarArray: an array of scalars only; item i is nodes[self + 1 + i] and no links are kept
    // (number arrays such as positions are most of a scene's arrays).
    enum class Kind : std::uint32_t { Scalar, Array, ScalarArray, Object };
    struct Node {
        std::int32_t line;
        std::int32_t column;
        std::uint32_t firstLink;   // Array, Object: children are links[firstLink, firstLink + count)
        std::uint32_t count : 30;  // children; below 2^30 as the input is at most kMaxSize bytes
        std::uint32_t kind : 2;    // a Kind
    };
    // Objects up to this many members keep their links in document order and are searched
    // linearly; larger ones are sorted by key for binary search.
    static constexpr std::uint32_t kLinearMembers = 16;
    // One child of an array (in index order) or object (see kLinearMembers).
    struct Link {
        std::uint32_t keyOffset;  // into keys; objects only
        std::uint32_t keyLength;
        std::uint32_t node;
    };

    JsonDoc() = default;
    const Node* Find(std::string_view jsonPointer) const;  // deepest node the pointer reaches

    nlohmann::json root;
    std::vector<Node> nodes;  // nodes[0] is the root
    std::vector<Link> links;
    std::string keys;  // every object key, decoded, end to end
};

/// "scenes/1.json:12:5: expected ',' or '}' after object member"; the column (then the line) is left
/// out when 0. With an empty file name: "line 12, column 5: ...".
std::string FormatJsonError(std::string_view file, const JsonError& error);

/// One object key as a JSON pointer token ("a/b" → "a~1b", "~" → "~0"), for
/// building the pointers LineOf takes.
std::string JsonPointerToken(std::string_view key);

}  // namespace hh
