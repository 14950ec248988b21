#pragma once
// Counting the advertising stand-ins' recorded calls.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hh {

/// How many of `calls` are `call` or start with `call` and a space.
inline std::size_t CountAdCalls(const std::vector<std::string>& calls, std::string_view call) {
    std::size_t n = 0;
    for (const std::string& c : calls)
        if (c.size() >= call.size() && std::string_view(c).substr(0, call.size()) == call &&
            (c.size() == call.size() || c[call.size()] == ' '))
            ++n;
    return n;
}

}  // namespace hh
