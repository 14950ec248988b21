/*
 * Gets from a controller's name to a parsed controller in three layers: Load consults the cache,
 * LoadFile checks the name and reads the text, and ParseText parses it. A null result passes back
 * up unchanged, with the message written by the layer that failed.
 */
#include "engine/anim/ControllerLibrary.h"

#include <fstream>
#include <sstream>

#include "engine/core/JsonDoc.h"

namespace hh {

namespace fs = std::filesystem;

std::shared_ptr<const AnimatorController> ControllerLibrary::ParseText(std::string_view text,
                                                                       std::string name,
                                                                       std::string_view label,
                                                                       std::string* error) {
    JsonError je;
    auto doc = JsonDoc::Parse(text, &je);
    if (!doc) {
        if (error) *error = FormatJsonError(label, je);
        return nullptr;
    }
    // doc lives only until this return, so the controller must not keep references into it.
    return AnimatorController::Parse(doc->Root(), std::move(name), label, &*doc, error);
}

std::shared_ptr<const AnimatorController> ControllerLibrary::LoadFile(const fs::path& contentDir,
                                                                      std::string_view name,
                                                                      std::string* error) {
    // Refuses separators and any "..", so "doors/big" and even "a..b" fail before a file is
    // opened.
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || name.find("..") != std::string_view::npos) {
        if (error)
            *error = std::string(name).insert(0, 1, '"') +
                     "\" is not a controller name (a file name in animations/)";
        return nullptr;
    }
    fs::path file = contentDir / "animations" / (std::string(name) + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error)
            *error = "no controller \"" + std::string(name) + "\": " + file.string() + " cannot be read";
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ParseText(ss.str(), std::string(name), file.string(), error);
}

std::shared_ptr<const AnimatorController> ControllerLibrary::Load(const fs::path& contentDir,
                                                                  std::string_view name, std::string* error) {
    // The folder is part of the key, so one name under two content folders gives two entries.
    std::string key = (contentDir / std::string(name)).string();
    // A hit never looks at the disk: an edited file is seen only after Clear().
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto c = LoadFile(contentDir, name, error);
    if (c) cache_[key] = c;
    return c;
}

}  // namespace hh
