#pragma once
// Scenes as data: the project's scene list and layers (project.json), scene
// files (<Name>.json) and prefabs (prefabs/<name>.json) under the content
// folder. Building a scene makes its objects detached from the engine, sets
// every field (references resolved), and refuses a malformed file with its
// file, line, object path and what is wrong. docs/levels.md has the format.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hh {

class Engine;
class SceneObject;
class JsonDoc;

struct BuiltScene {
    std::vector<std::unique_ptr<SceneObject>> roots;
    nlohmann::json settings;  // the scene's "settings" object (navigation, lighting, ...)
};

class SceneLibrary {
public:
    explicit SceneLibrary(Engine& engine);
    ~SceneLibrary();

    /// Reads project.json from the content folder: the scene list (its order is
    /// the scenes' places) and the layer names. False with a message if refused.
    bool LoadProject(std::string* error);
    /// The same from text (tests).
    bool LoadProjectText(std::string_view text, std::string_view fileLabel, std::string* error);

    const std::vector<std::string>& SceneList() const { return sceneList_; }
    /// Place in the scene list, or -1.
    int IndexOf(std::string_view name) const;
    /// A scene can be loaded when it is in the list or was added as text.
    bool Exists(std::string_view name) const;

    /// A scene or prefab given as text instead of a file (tests, tools).
    void AddSceneText(std::string name, std::string text);
    void AddPrefabText(std::string name, std::string text);

    std::optional<BuiltScene> Build(std::string_view name, std::string* error);
    std::optional<BuiltScene> BuildFromText(std::string_view text, std::string_view fileLabel, std::string* error);

    /// The settings of the scene that was loaded last.
    const nlohmann::json& ActiveSettings() const { return activeSettings_; }
    void SetActiveSettings(nlohmann::json s) { activeSettings_ = std::move(s); }

private:
    struct Prefab;
    const Prefab* FindPrefab(const std::string& name, std::string* error);
    std::optional<std::string> ReadContentFile(const std::filesystem::path& rel, std::string* error) const;

    Engine& engine_;
    std::vector<std::string> sceneList_;
    std::map<std::string, std::string, std::less<>> sceneTexts_;
    std::map<std::string, std::string, std::less<>> prefabTexts_;
    std::map<std::string, std::unique_ptr<Prefab>, std::less<>> prefabCache_;
    nlohmann::json activeSettings_ = nlohmann::json::object();
    friend class SceneBuilder;
};

}  // namespace hh
