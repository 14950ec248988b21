/*
 * Reads the game's settings from JSON files and command-line overrides, and checks each value
 * before it is used. One table ties a setting's JSON name to its kind and to the member that holds
 * it, and parsing, checking and lookup all go through it. Load layers the shipped file, an
 * optional second file and the flags, so a later source wins. A merge works on a copy and is taken
 * over only when the whole file is good, so a refused file changes nothing.
 */
#include "engine/platform/Settings.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/JsonDoc.h"

namespace hh {

namespace {

namespace fs = std::filesystem;

enum class Kind { Url, AppId, UnitId, GameId, File, Seconds, Fill };

// Exactly one of the two member pointers is set for text and time-out settings. `adsFill` has
// neither, as its member is of another type, so code that follows a pointer must deal with
// Kind::Fill first.
struct Key {
    const char* name;
    Kind kind;
    bool required;
    std::string Settings::*text;  // text settings
    double Settings::*seconds;    // time-outs
};

// A new setting needs a row here, or Merge refuses its name as unknown. `required` concerns only a
// file merged with requireAll, which must then contain the key.
const Key kKeys[] = {
    {"switchPageUrl", Kind::Url, true, &Settings::switchPageUrl, nullptr},
    {"storePageUrl", Kind::Url, true, &Settings::storePageUrl, nullptr},
    {"otherGamesUrl", Kind::Url, true, &Settings::otherGamesUrl, nullptr},
    {"mobileAdsAppId", Kind::AppId, true, &Settings::mobileAdsAppId, nullptr},
    {"videoGameId", Kind::GameId, true, &Settings::videoGameId, nullptr},
    {"bannerUnitId", Kind::UnitId, true, &Settings::bannerUnitId, nullptr},
    {"interstitialUnitId", Kind::UnitId, true, &Settings::interstitialUnitId, nullptr},
    {"switchPageCaFile", Kind::File, false, &Settings::switchPageCaFile, nullptr},
    {"switchPageConnectTimeout", Kind::Seconds, false, nullptr, &Settings::switchPageConnectTimeout},
    {"switchPageTotalTimeout", Kind::Seconds, false, nullptr, &Settings::switchPageTotalTimeout},
    {"adsFill", Kind::Fill, false, nullptr, nullptr},
};

constexpr double kMaxSeconds = 300.0;

const Key* FindKey(std::string_view name) {
    for (const Key& k : kKeys)
        if (name == k.name) return &k;
    return nullptr;
}

bool AllDigits(std::string_view s) {
    // Without this an empty part would pass the loop, and an id with no digits on one side of its
    // separator would be accepted.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "ca-app-pub-<digits><separator><digits>"
bool MobileAdsId(std::string_view s, char separator) {
    constexpr std::string_view kPrefix = "ca-app-pub-";
    if (s.substr(0, kPrefix.size()) != kPrefix) return false;
    s.remove_prefix(kPrefix.size());
    // For "ca-app-pub-12~34" the rest is "12~34", the separator is at 2 and the parts are "12" and
    // "34". A second separator falls into the last part and fails the digit test.
    const size_t at = s.find(separator);
    return at != std::string_view::npos && AllDigits(s.substr(0, at)) && AllDigits(s.substr(at + 1));
}

std::string CheckSeconds(double v) {
    // Written as a negated "inside" test so that NaN is refused too.
    if (!(v > 0.0 && v <= kMaxSeconds)) return "needs seconds above 0 and at most 300";
    return "";
}

}  // namespace

// Returns the reason for a refusal, or empty text if the value is good. It serves the files, the
// flags and the final check, so all give the same verdict on the same text.
std::string Settings::CheckValue(std::string_view key, std::string_view value) {
    const Key* k = FindKey(key);
    if (!k) return "unknown setting";
    switch (k->kind) {
        case Kind::Url: {
            if (value.empty()) return "needs an address";
            std::string why = WebRequest::CheckUrl(value);
            return why.empty() ? "" : "address refused (" + why + ")";
        }
        case Kind::AppId:
            return MobileAdsId(value, '~') ? "" : "needs an app id of the form ca-app-pub-<digits>~<digits>";
        case Kind::UnitId:
            return MobileAdsId(value, '/') ? ""
                                           : "needs an ad unit id of the form ca-app-pub-<digits>/<digits>";
        case Kind::GameId:
            return value.size() == 7 && AllDigits(value) ? "" : "needs a game id of exactly 7 decimal digits";
        case Kind::File: {
            // No file is a valid choice for this optional setting. A relative path is resolved
            // against the current folder, not that of the settings file.
            if (value.empty()) return "";
            std::error_code ec;
            if (!fs::is_regular_file(fs::path(std::string(value)), ec)) return "no such file";
            return "";
        }
        case Kind::Fill:
            return ParseAdsFill(value) ? "" : "needs \"fill\", \"nofill\" or \"fail\"";
        // Time-outs are numbers and are checked by CheckSeconds, so text for one is refused
        // whatever it says.
        case Kind::Seconds:
            return "needs a number of seconds";
    }
    return "";
}

bool Settings::Merge(std::string_view text, std::string_view fileName, bool requireAll, std::string* error) {
    auto fail = [&](std::string what) {
        if (error) *error = std::move(what);
        return false;
    };
    JsonError jsonError;
    std::optional<JsonDoc> doc = JsonDoc::Parse(text, &jsonError);
    if (!doc) return fail(FormatJsonError(fileName, jsonError));
    const nlohmann::json& root = doc->Root();
    if (!root.is_object())
        return fail(FormatJsonError(fileName, doc->ErrorAt("", "expected an object of settings")));

    // All changes go into this copy; each early return below drops it and leaves the current
    // settings whole.
    Settings next = *this;
    for (auto it = root.begin(); it != root.end(); ++it) {
        // The pointer lets the error name the place in the file. Building it through json_pointer
        // escapes a key that contains "/" or "~", which plain joining would turn into another
        // path.
        const std::string pointer = (nlohmann::json::json_pointer() / it.key()).to_string();
        auto refuse = [&](const std::string& why) {
            return fail(FormatJsonError(fileName, doc->ErrorAt(pointer, it.key() + ": " + why)));
        };
        const Key* k = FindKey(it.key());
        if (!k) return refuse("unknown setting");
        const nlohmann::json& v = it.value();
        if (k->kind == Kind::Seconds) {
            if (!v.is_number()) return refuse("needs a number of seconds");
            const double s = v.get<double>();
            if (std::string why = CheckSeconds(s); !why.empty()) return refuse(why);
            next.*(k->seconds) = s;
            continue;
        }
        if (!v.is_string()) return refuse("needs text");
        const std::string value = v.get<std::string>();
        if (std::string why = CheckValue(k->name, value); !why.empty()) return refuse(why);
        // CheckValue has just accepted this text with the same parser, so the result is there to
        // dereference.
        if (k->kind == Kind::Fill)
            next.adsFill = *ParseAdsFill(value);
        else
            next.*(k->text) = value;
    }
    // Looks for the keys in this file, not at the members' present values, so an earlier merge
    // cannot stand in for a missing key.
    if (requireAll)
        for (const Key& k : kKeys)
            if (k.required && !root.contains(k.name))
                return fail(FormatJsonError(fileName, doc->ErrorAt("", std::string(k.name) + ": missing")));
    *this = std::move(next);
    return true;
}

bool Settings::MergeFile(const fs::path& file, bool requireAll, std::string* error) {
    // A folder opens as a file on Linux and reads as empty, which would be reported as a JSON error.
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        if (error) *error = file.string() + ": is a folder, not a settings file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = file.string() + ": cannot read the settings file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Merge(text.str(), file.string(), requireAll, error);
}

bool Settings::Check(std::string* error) const {
    for (const Key& k : kKeys) {
        std::string why;
        // The fill mode is skipped: it is stored already parsed, and its row has no text member to
        // follow.
        if (k.kind == Kind::Seconds)
            why = CheckSeconds(this->*(k.seconds));
        else if (k.kind != Kind::Fill)
            why = CheckValue(k.name, this->*(k.text));
        if (!why.empty()) {
            if (error) *error = std::string("setting ") + k.name + ": " + why;
            return false;
        }
    }
    return true;
}

const std::string* Settings::Find(std::string_view key) const {
    const Key* k = FindKey(key);
    // The pointer leads into this object, so it is valid only as long as the settings live.
    // Time-outs and the fill mode give null, just like an unknown key.
    return k && k->text ? &(this->*(k->text)) : nullptr;
}

WebRequestOptions Settings::SwitchPageOptions() const {
    WebRequestOptions o;
    o.connectTimeout =
        std::chrono::milliseconds(static_cast<long long>(std::llround(switchPageConnectTimeout * 1000.0)));
    o.totalTimeout =
        std::chrono::milliseconds(static_cast<long long>(std::llround(switchPageTotalTimeout * 1000.0)));
    o.caFile = switchPageCaFile;
    return o;
}

std::optional<Settings> Settings::Load(const fs::path& shippedFile, const SettingsOverrides& overrides,
                                       std::string* error) {
    Settings s;
    // The shipped file must hold every required key; the override file may hold just the few that
    // it replaces.
    if (!s.MergeFile(shippedFile, true, error)) return std::nullopt;
    if (!overrides.file.empty() && !s.MergeFile(overrides.file, false, error)) return std::nullopt;
    // Checks a flag's value under its setting's rules, but names the flag in the error, as that is
    // what the user typed. Empty means not given and passes.
    auto flag = [&](const char* flagName, const char* key, const std::string& value) {
        if (value.empty()) return true;
        if (std::string why = CheckValue(key, value); !why.empty()) {
            if (error) *error = std::string(flagName) + " " + LogSafe(value) + ": " + key + ": " + why;
            return false;
        }
        return true;
    };
    if (!flag("--switch-url", "switchPageUrl", overrides.switchUrl) ||
        !flag("--ca-file", "switchPageCaFile", overrides.caFile) ||
        !flag("--ads-fill", "adsFill", overrides.adsFill))
        return std::nullopt;
    if (!overrides.switchUrl.empty()) s.switchPageUrl = overrides.switchUrl;
    if (!overrides.caFile.empty()) s.switchPageCaFile = overrides.caFile;
    if (!overrides.adsFill.empty()) s.adsFill = *ParseAdsFill(overrides.adsFill);
    // The last check sees the merged result, including time-outs that no file set and that still
    // have their defaults.
    if (!s.Check(error)) return std::nullopt;
    return s;
}

}  // namespace hh
