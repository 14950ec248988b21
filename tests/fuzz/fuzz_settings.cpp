// libFuzzer target: the settings reader on any text, as the shipped file (every key required) and
// as an override file. A refusal names the file and a line and changes nothing; what is accepted
// passes the same checks the game runs before it starts.
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzSupport.h"

namespace {

using hh::Settings;
using hh::fuzz::Check;

bool Same(const Settings& a, const Settings& b) {
    return a.switchPageUrl == b.switchPageUrl && a.storePageUrl == b.storePageUrl &&
           a.otherGamesUrl == b.otherGamesUrl && a.mobileAdsAppId == b.mobileAdsAppId &&
           a.videoGameId == b.videoGameId && a.bannerUnitId == b.bannerUnitId &&
           a.interstitialUnitId == b.interstitialUnitId && a.switchPageCaFile == b.switchPageCaFile &&
           a.switchPageConnectTimeout == b.switchPageConnectTimeout &&
           a.switchPageTotalTimeout == b.switchPageTotalTimeout && a.adsFill == b.adsFill;
}

void Read(std::string_view text, bool requireAll, const Settings& start) {
    Settings settings = start;
    std::string error;
    if (!settings.Merge(text, "settings.json", requireAll, &error)) {
        Check(error.starts_with("settings.json:"), "a refusal does not name the file and line:", error);
        Check(Same(settings, start), "a refused file changed the settings");
        return;
    }
    Check(settings.Check(&error), "accepted settings fail the start-up check:", error);
    const hh::WebRequestOptions options = settings.SwitchPageOptions();
    Check(options.connectTimeout.count() > 0 && options.totalTimeout.count() > 0,
          "accepted time-outs give a request no time");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Settings shipped = [] {
        std::string error;
        auto s = Settings::Load(hh::fuzz::ContentDir() / Settings::kFileName, {}, &error);
        Check(s.has_value(), "the shipped settings do not load:", error);
        return *s;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Read(text, true, Settings{});
    Read(text, false, shipped);
    return 0;
}
