// libFuzzer target for JsonDoc; tools/fuzz.sh builds and runs it with the others.
// Besides crashes it checks JsonDoc against nlohmann::json::parse (comments on): whatever we accept,
// nlohmann accepts as the same tree; whatever we refuse, nlohmann refuses too unless ours is one of
// our deliberate extra refusals (duplicate key, nesting depth, bad comment text, a NUL byte
// anywhere: nlohmann takes one outside a string for the end of the input).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/JsonDoc.h"

namespace {

using Json = nlohmann::json;

void Check(bool ok, const char* what, const std::string& detail = "") {
    if (ok) return;
    std::fprintf(stderr, "fuzz_jsondoc: %s %s\n", what, detail.c_str());
    std::abort();
}

bool SameTypes(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
            if (x.key() != y.key() || !SameTypes(*x, *y)) return false;
        }
    } else if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!SameTypes(a[i], b[i])) return false;
        }
    }
    return true;
}

std::string EscapeToken(const std::string& key) {
    std::string out;
    for (const char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

// Byte offset of each line's start; LF, CRLF and a lone CR end a line, as JsonDoc counts them.
std::vector<std::size_t> LineStarts(std::string_view text) {
    std::vector<std::size_t> starts{0};
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") starts[0] = 3;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\n' || text[i] == '\r') starts.push_back(i + 1);
    }
    return starts;
}

// The first byte of the value at (line, column): columns count code points.
char CharAt(std::string_view text, const std::vector<std::size_t>& lineStarts, int line, int column) {
    std::size_t at = lineStarts[static_cast<std::size_t>(line - 1)];
    for (int c = 1; c < column; ++c) {
        Check(at < text.size(), "column past the end of the text");
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    Check(at < text.size(), "position past the end of the text");
    return text[at];
}

bool StartsValue(const Json& value, char c) {
    switch (value.type()) {
        case Json::value_t::object:
            return c == '{';
        case Json::value_t::array:
            return c == '[';
        case Json::value_t::string:
            return c == '"';
        case Json::value_t::boolean:
            return c == (value.get<bool>() ? 't' : 'f');
        case Json::value_t::null:
            return c == 'n';
        default:
            return c == '-' || (c >= '0' && c <= '9');
    }
}

// Every value's line and column point at the value's first character, and no child starts before
// its container.
void CheckLines(const hh::JsonDoc& doc, const Json& value, const std::string& pointer, int parentLine,
                std::string_view text, const std::vector<std::size_t>& lineStarts, int& budget) {
    if (--budget < 0) return;
    const int line = doc.LineOf(pointer);
    Check(line >= parentLine && static_cast<std::size_t>(line) <= lineStarts.size(), "line out of range at",
          pointer);
    const hh::JsonError at = doc.ErrorAt(pointer, "");
    Check(at.line == line && at.column >= 1, "ErrorAt disagrees with LineOf at", pointer);
    Check(StartsValue(value, CharAt(text, lineStarts, at.line, at.column)),
          "position is not the value's start at", pointer);
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            CheckLines(doc, *it, pointer + "/" + EscapeToken(it.key()), line, text, lineStarts, budget);
        }
    } else if (value.is_array()) {
        int previous = line;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string item = pointer + "/" + std::to_string(i);
            CheckLines(doc, value[i], item, line, text, lineStarts, budget);
            const int itemLine = doc.LineOf(item);
            Check(itemLine >= previous, "array items out of line order at", item);
            previous = itemLine;
        }
    }
}

int CountLines(std::string_view text) {
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    hh::JsonError error;
    const std::optional<hh::JsonDoc> doc = hh::JsonDoc::Parse(text, &error);
    const Json reference = Json::parse(text.begin(), text.end(), nullptr, false, true);
    const int lineCount = CountLines(text);

    if (!doc) {
        Check(error.line >= 1 && error.line <= lineCount, "error line out of range:", error.message);
        Check(error.column >= 1 && static_cast<std::size_t>(error.column) <= size + 1,
              "error column out of range:", error.message);
        Check(!error.message.empty(), "empty error message");
        if (!reference.is_discarded()) {
            // nlohmann also reads a NUL byte outside a string as the end of the input.
            const bool deliberate = text.find('\0') != std::string_view::npos ||
                                    error.message.find("duplicate key") != std::string::npos ||
                                    error.message.find("nesting deeper") != std::string::npos ||
                                    error.message.find("in comment") != std::string::npos;
            Check(deliberate, "refused what nlohmann accepts:", hh::FormatJsonError("", error));
        }
        return 0;
    }

    Check(!reference.is_discarded(), "accepted what nlohmann refuses");
    Check(doc->Root() == reference && SameTypes(doc->Root(), reference), "tree differs from nlohmann's");
    int budget = 20000;
    CheckLines(*doc, doc->Root(), "", 1, text, LineStarts(text), budget);

    // What we accept must be valid UTF-8 throughout (dump throws otherwise) and read back the same.
    std::string dumped;
    try {
        dumped = doc->Root().dump(1);
    } catch (const std::exception& e) {
        Check(false, "dump failed:", e.what());
    }
    const std::optional<hh::JsonDoc> again = hh::JsonDoc::Parse(dumped, nullptr);
    Check(again.has_value() && again->Root() == doc->Root(), "dump does not read back the same");
    return 0;
}
