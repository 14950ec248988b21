#include "game/flow/StoreLinks.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace hh {

const char* StoreLinkSetting(StoreLink link) {
    switch (link) {
        case StoreLink::GamePage: return "storePageUrl";
        case StoreLink::OtherGamesPage: return "otherGamesPageUrl";
    }
    return "storePageUrl";
}

void OpenStoreLink(Engine& engine, StoreLink link) {
    (void)engine;
    // Opening the address goes through the platform's OpenUrl once it is wired in.
    Log::Info(std::string("open the page of setting \"") + StoreLinkSetting(link) + "\"");
}

}  // namespace hh
