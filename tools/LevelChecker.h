#pragma once
// The level checker: loads a level scene with the real engine, headless (the
// game's types, Bullet, the navigation bake), and names every fault that would
// break the level for the player, the enemy or the interface: a missing or
// misnamed object, an unset reference, a goal off the navigation mesh or out of
// reach on foot, a patrol point inside a wall, a label without its ten
// translations. docs/levels.md ("Making a level") lists what a level holds.
//
// Nothing is run: the scene is checked as loaded, before its first frame, so
// doors are closed and every object stands where the file puts it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace hh {

/// One fault: what is wrong and, where it belongs to an object, which one.
struct LevelFault {
    std::string what;
    std::string objectPath;        // empty when the fault is about something missing
    std::optional<Vec3> position;  // world metres: the object's, or the point found faulty
};

/// The outcome of checking one level.
struct LevelReport {
    std::string sceneName;  // "7"
    std::string fileLabel;  // "scenes/7.json": the content folder's name and the file
    std::vector<LevelFault> faults;
    std::string summary;  // what the level holds, for the line printed when it passes

    bool Passed() const { return faults.empty(); }
    /// "scenes/7.json: <what>, at <object path> (x, y, z)"
    std::string FaultLine(const LevelFault& fault) const;
    /// One line per fault, or the one summary line when the level passes.
    std::vector<std::string> Lines() const;
};

class LevelChecker {
public:
    // A patrol point or goal is on the mesh when the nearest walkable point is this close to the floor
    // under it, metres: horizontally, the player's capsule radius and a goal volume's half size
    // (0.35 + 0.25); vertically, a floor point on furniture still counts from the floor beside it.
    static constexpr float kOnMeshHorizontal = 0.6f;
    static constexpr float kOnMeshVertical = 1.2f;
    // Heights above an object's floor point that must be clear of walls and furniture, metres: knee
    // and head height of someone standing there.
    static constexpr float kClearLow = 0.5f;
    static constexpr float kClearHigh = 1.5f;
    // How far in front of a padlock the player stands to open it, metres (his reach is 2.5 m).
    static constexpr float kPadlockFront = 0.8f;
    // Fairness: the enemy starts at least this far from the player on foot, metres, and a hiding place
    // is at most this far on foot from the start and from every goal ("about 12 m": measured to the
    // hiding zone's centre, which lies up to a metre inside the zone).
    static constexpr float kEnemyStartDistance = 12.0f;
    static constexpr float kHidingReach = 13.0f;

    /// `contentDir` is a scenes folder: project.json, the level files, prefabs/, animations/.
    explicit LevelChecker(std::filesystem::path contentDir);

    /// The scenes of the project's list whose name is a level number 1 to 15, in list order;
    /// nullopt with the reason when project.json is refused.
    std::optional<std::vector<std::string>> ListedLevels(std::string* error) const;

    /// Loads the scene and checks it. A file the loader refuses is one fault with the loader's message.
    LevelReport Check(const std::string& sceneName) const;

private:
    std::filesystem::path contentDir_;
};

}  // namespace hh
