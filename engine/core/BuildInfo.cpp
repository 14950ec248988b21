/*
 * Keeps the name and version strings in one place.
 */
#include "engine/core/BuildInfo.h"

namespace hh {
const char* GameName() { return "Hollow House"; }
const char* GameVersion() { return "0.1.0"; }
}  // namespace hh
