#pragma once
// The store pages the menus open: the game's own page (to rate it) and the
// maker's page of other games. Their addresses are settings of the game.
namespace hh {

class Engine;

enum class StoreLink {
    GamePage,        // the game's page in the app store ("Rate")
    OtherGamesPage,  // the maker's other games
};

/// The setting that holds the link's address.
const char* StoreLinkSetting(StoreLink link);
/// Opens the link in the system's browser or store app; a failure is logged
/// and the game goes on.
void OpenStoreLink(Engine& engine, StoreLink link);

}  // namespace hh
