/*
 * Looks up a web address by its setting key, checks it and hands it to the system's opener. The
 * result is false for each refusal or failed start, with a warning logged, so callers need not log
 * again.
 */
#include "engine/platform/OpenUrl.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/SettingsSystem.h"

namespace hh {

bool OpenUrl(Engine& engine, std::string_view settingKey) {
    SettingsSystem* settings = SettingsSystem::Of(engine);
    const std::string key(settingKey);
    if (!settings) {
        Log::Warn("cannot open \"" + key + "\": the game has no settings");
        return false;
    }
    const std::string* url = settings->Get().Find(settingKey);
    if (!url) {
        Log::Warn("cannot open \"" + key + "\": no such setting");
        return false;
    }
    // Checked at load already; checked again as the settings may be changed at run time.
    if (std::string why = WebRequest::CheckUrl(*url); !why.empty()) {
        Log::Warn("cannot open " + key + " " + LogSafe(*url) + ": " + why);
        return false;
    }
    // Logging alone counts as success here, so the caller takes the same path as when a page
    // opens.
    if (!settings->LaunchesOpener()) {
        Log::Info("open " + key + ": " + LogSafe(*url));
        return true;
    }
    std::string error;
    // The address is passed on unchanged; LogSafe is applied only to the logged copy.
    if (!settings->Opener().Open(*url, &error)) {
        Log::Warn("cannot open " + key + ": " + error);
        return false;
    }
    Log::Info("opened " + key + ": " + LogSafe(*url));
    return true;
}

}  // namespace hh
