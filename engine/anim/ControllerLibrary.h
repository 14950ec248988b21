#pragma once
// Controllers read from the content folder (animations/<name>.json), parsed
// once per engine and shared by every Animator that names them.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimatorController.h"

namespace hh {

class ControllerLibrary {
public:
    /// The controller <contentDir>/animations/<name>.json; null with a message
    /// naming the file (and line, state, transition) when missing or refused.
    /// Refusals are not remembered, so a fixed file is read again.
    std::shared_ptr<const AnimatorController> Load(const std::filesystem::path& contentDir,
                                                   std::string_view name, std::string* error);

    /// The same without a cache.
    static std::shared_ptr<const AnimatorController> LoadFile(const std::filesystem::path& contentDir,
                                                              std::string_view name, std::string* error);

    /// Parses controller text; `label` names it in messages.
    static std::shared_ptr<const AnimatorController> ParseText(std::string_view text, std::string name,
                                                               std::string_view label, std::string* error);

    void Clear() { cache_.clear(); }

private:
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache_;
};

}  // namespace hh
