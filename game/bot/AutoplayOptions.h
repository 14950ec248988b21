#pragma once
// The command-line flags of the autoplay bot, taken out of the arguments
// before the runner reads the rest:
//   --autoplay                 the bot plays the start scene's level to the end
//   --autoplay-idle            the player stands still, touching nothing, until caught
//   --autoplay-limit SECONDS   game seconds before a run that has not succeeded
//                              gives up (default 600 playing, 300 idle)
#include <optional>
#include <string>
#include <vector>

namespace hh {

struct AutoplayOptions {
    enum class Mode { Off, Play, Idle };

    static constexpr double kPlayLimit = 600.0;  // game seconds
    static constexpr double kIdleLimit = 300.0;

    Mode mode = Mode::Off;
    double limitSeconds = 0.0;  // 0: the mode's default

    double Limit() const;

    /// Removes the autoplay flags from `args` and returns what they asked for (mode Off when there
    /// were none); nullopt, with the reason in `error`, for a bad value or both modes at once.
    static std::optional<AutoplayOptions> Extract(std::vector<std::string>& args, std::string* error);

    static std::string Usage();
};

}  // namespace hh
