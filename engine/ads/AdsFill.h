#pragma once
// How the advertising stand-ins answer a load, so that every fallback of the
// game's advertising can be played on a machine without the real SDKs.
#include <optional>
#include <string_view>

namespace hh {

enum class AdsFill {
    Fill,    ///< every load completes after AdTiming::kLoadDelay
    NoFill,  ///< no load ever completes: nothing becomes loaded or ready
    Fail,    ///< every load fails after AdTiming::kLoadDelay
};

/// Real-time lengths of the stand-ins' test advertisements, in seconds.
struct AdTiming {
    static constexpr double kLoadDelay = 0.5;    ///< from a load request to loaded (or failed)
    static constexpr double kCloseDelay = 3.0;   ///< a full-screen ad offers its close button after this
    static constexpr double kVideoLength = 5.0;  ///< a video closed earlier counts as skipped
};

/// "fill", "nofill" or "fail"; nullopt for anything else.
inline std::optional<AdsFill> ParseAdsFill(std::string_view text) {
    if (text == "fill") return AdsFill::Fill;
    if (text == "nofill") return AdsFill::NoFill;
    if (text == "fail") return AdsFill::Fail;
    return std::nullopt;
}

inline const char* AdsFillName(AdsFill fill) {
    switch (fill) {
        case AdsFill::Fill:
            return "fill";
        case AdsFill::NoFill:
            return "nofill";
        case AdsFill::Fail:
            return "fail";
    }
    return "fill";
}

}  // namespace hh
