#pragma once

namespace hh {
/// The game's name and version, as shown in logs and the window title.
const char* GameName();
const char* GameVersion();
}  // namespace hh
