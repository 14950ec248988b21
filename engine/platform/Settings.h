#pragma once
// The game's settings: addresses and advertising identifiers that belong to
// the build, not to the player (those are preferences). Read at start from
// the content folder's settings.json, then an optional override file and
// command-line flags; every value is checked before the game runs, and a bad
// one is refused with its file, line and key.
//
// settings.json (comments allowed):
//   switchPageUrl       the remote switch page read at start-up (https; plain
//                       http only to the loopback host, for local tests)
//   storePageUrl        the game's own store page (rating)
//   otherGamesUrl       the store's page of the maker's other games
//   mobileAdsAppId      "ca-app-pub-<digits>~<digits>"
//   videoGameId         the video-ad SDK's game id: 7 decimal digits
//   bannerUnitId, interstitialUnitId   "ca-app-pub-<digits>/<digits>"
// and, optional:
//   switchPageCaFile    a PEM file of trusted certificates for the switch page
//   switchPageConnectTimeout, switchPageTotalTimeout   seconds, (0, 300]
//   adsFill             "fill", "nofill" or "fail" (the advertising stand-ins)
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ads/AdsFill.h"
#include "engine/net/WebRequest.h"

namespace hh {

/// What the command line adds over the shipped settings file (empty: nothing).
struct SettingsOverrides {
    std::filesystem::path file;  // --settings FILE: its keys replace the shipped ones
    std::string switchUrl;       // --switch-url URL
    std::string caFile;          // --ca-file FILE
    std::string adsFill;         // --ads-fill fill|nofill|fail
};

class Settings {
public:
    static constexpr const char* kFileName = "settings.json";

    std::string switchPageUrl;
    std::string storePageUrl;
    std::string otherGamesUrl;
    std::string mobileAdsAppId;
    std::string videoGameId;
    std::string bannerUnitId;
    std::string interstitialUnitId;
    std::string switchPageCaFile;            // empty: the system's certificate store
    double switchPageConnectTimeout = 10.0;  // seconds
    double switchPageTotalTimeout = 30.0;    // seconds
    AdsFill adsFill = AdsFill::Fill;

    /// The shipped file (every key required), then the overrides, then Check().
    static std::optional<Settings> Load(const std::filesystem::path& shippedFile,
                                        const SettingsOverrides& overrides, std::string* error);

    /// Reads settings text; the keys it has replace these values. `requireAll`: every
    /// required key must be there. Unknown keys, wrong types and bad values are refused
    /// with "<file>:<line>: <key>: <why>"; nothing changes on failure.
    bool Merge(std::string_view text, std::string_view fileName, bool requireAll, std::string* error);
    bool MergeFile(const std::filesystem::path& file, bool requireAll, std::string* error);

    /// Checks every value as Merge does; the message names the key.
    bool Check(std::string* error) const;

    /// A text setting by its key ("storePageUrl", ...), or null for an unknown key.
    const std::string* Find(std::string_view key) const;

    /// The request limits for the switch page: its time-outs and certificate file.
    WebRequestOptions SwitchPageOptions() const;

    /// Why `value` is no good for `key`, or "" when it is.
    static std::string CheckValue(std::string_view key, std::string_view value);
};

}  // namespace hh
