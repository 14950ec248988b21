#pragma once
// Opening the game's web pages (store page, other games) in the system's
// browser or store app.
#include <string_view>

namespace hh {

class Engine;

/// Opens the address held by the setting `settingKey` ("storePageUrl",
/// "otherGamesUrl"). Headless runs only log it. False, with the reason logged,
/// when there are no settings, the key is unknown, the address is refused or
/// the opener cannot be started; the game goes on either way.
bool OpenUrl(Engine& engine, std::string_view settingKey);

}  // namespace hh
