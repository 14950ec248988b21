/*
 * Takes the autoplay flags out of a command line and works out the game-time limit they imply.
 * Extract sorts the arguments into its own flags and a rest list, and moves that list back only
 * after every check has passed, so a failure leaves the caller's arguments as they were.
 */
#include "game/bot/AutoplayOptions.h"

#include <cmath>
#include <cstdlib>

namespace hh {

double AutoplayOptions::Limit() const {
    // Zero means no limit was given: Idle then gets 300, and every other mode, Off included, 600.
    if (limitSeconds > 0.0) return limitSeconds;
    return mode == Mode::Idle ? kIdleLimit : kPlayLimit;
}

std::optional<AutoplayOptions> AutoplayOptions::Extract(std::vector<std::string>& args, std::string* error) {
    AutoplayOptions o;
    auto fail = [&](std::string why) -> std::optional<AutoplayOptions> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    bool limitGiven = false;
    std::vector<std::string> rest;
    rest.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--autoplay" || a == "--autoplay-idle") {
            const Mode m = a == "--autoplay" ? Mode::Play : Mode::Idle;
            // Repeating the same flag is accepted; only a switch to the other mode fails.
            if (o.mode != Mode::Off && o.mode != m)
                return fail("--autoplay and --autoplay-idle cannot go together");
            o.mode = m;
        } else if (a == "--autoplay-limit") {
            if (i + 1 >= args.size()) return fail("--autoplay-limit needs game seconds");
            const std::string& v = args[++i];
            char* end = nullptr;
            const double s = std::strtod(v.c_str(), &end);
            // The whole text must be a number: "90s" stops at the s and is refused, while 86400
            // itself passes.
            if (v.empty() || !end || *end != '\0' || !std::isfinite(s) || s <= 0.0 || s > 86400.0)
                return fail("--autoplay-limit needs game seconds above 0 (at most a day)");
            o.limitSeconds = s;
            limitGiven = true;
        } else {
            rest.push_back(a);
        }
    }
    // Checked after the loop, so the limit may come before its mode flag.
    if (limitGiven && o.mode == Mode::Off)
        return fail("--autoplay-limit goes with --autoplay or --autoplay-idle");
    args = std::move(rest);
    return o;
}

std::string AutoplayOptions::Usage() {
    return "  --autoplay          the bot plays the level of --scene N (with --headless) and prints\n"
           "                      {\"level\",\"won\",\"caught\",\"seconds\",\"attempts\"}; exit 0 when won\n"
           "  --autoplay-idle     the player stands still until caught (exit 0 when he was)\n"
           "  --autoplay-limit S  game seconds before the run gives up (default 600; idle 300)\n";
}

}  // namespace hh
