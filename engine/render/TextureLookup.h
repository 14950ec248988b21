#pragma once
#include <functional>
#include <string_view>

namespace hh {

/// The GL texture of a named render target ("minimap"); 0 when there is none.
using TextureLookup = std::function<unsigned int(std::string_view name)>;

}  // namespace hh
