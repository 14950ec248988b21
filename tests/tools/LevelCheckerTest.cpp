// The level checker on small levels written here: a tiny two-room house with a loft over the back
// room, built once correctly (it passes) and then with one fault at a time (the checker names it).
#include "tools/LevelChecker.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/Log.h"
#include "support/TestEngine.h"

namespace hh {
namespace {

namespace fs = std::filesystem;

// The house: the front room A (x 0..6, z 0..6) where the player starts, the back room B (z 6..12)
// through a doorway at (3, 0, 6), an outside doorway at (3, 0, 12), and a loft over room B (floor at
// y 3) reached by sixteen steps along room A's east wall (x 4.8..6, rising towards +z).
std::string Stairs() {
    // Each step is a solid block standing on the ground, so its centre lies at half its height.
    // The rise of 0.1875 m stays below the bake's agentClimb of 0.3, which is what makes the
    // flight walkable.
    std::ostringstream s;
    s << R"({ "name": "Stairs", "children": [)";
    // Step 1 has its top at 0.1875 and its centre at z 0.8333; step 16 has its top at 3.0 and its
    // centre at z 5.8333, so it ends at z 6, level with the loft floor. The depth of 0.3334 is a
    // hair over the spacing of a third, which leaves no gap between steps.
    for (int i = 1; i <= 16; ++i) {
        const double top = 0.1875 * i;
        const double z = 0.6667 + (i - 0.5) / 3.0;
        s << (i > 1 ? "," : "") << R"({ "name": "Step", "position": [5.4, )" << top / 2 << ", " << z
          << R"(], "components": [{ "type": "BoxCollider", "size": [1.2, )" << top << R"(, 0.3334] }] })";
    }
    s << "] }";
    return s.str();
}

// Position and size are JSON arrays given as text and pasted in unchanged. Without a layer the
// field is left out, so the object keeps the default one.
std::string Box(const std::string& name, const std::string& position, const std::string& size,
                const std::string& layer = "") {
    return R"({ "name": ")" + name + R"(", "position": )" + position +
           (layer.empty() ? "" : R"(, "layer": ")" + layer + "\"") +
           R"(, "components": [{ "type": "BoxCollider", "size": )" + size + " }] }";
}

// Writes all ten language fields, such as "tasks 3" for textLanguage3. The missing one is written
// as an empty string and not left out, because an absent field would leave the prefab's own text
// in place.
std::string Translations(const std::string& what, const std::string& missing = "") {
    std::string s = R"({ "components": [{ "type": "LocalScript")";
    for (int i = 0; i < 10; ++i) {
        const std::string field = "textLanguage" + std::to_string(i);
        s += ", \"" + field + "\": \"" + (field == missing ? "" : what + " " + std::to_string(i)) + "\"";
    }
    return s + " }] }";
}

/// A level as parts, each a list of objects (JSON text); a test changes one part.
struct Level {
    // Also the scene's file name, and what the checker goes by when it decides which goal objects
    // the level needs.
    int number = 1;
    bool stairs = true;
    // Must not be empty: Text() puts a comma before it without a check, unlike exitDoor.
    std::string middleDoor = R"({ "prefab": "door", "name": "MiddleDoor", "position": [3, 0, 6] })";
    std::string exitDoor =
        R"({ "prefab": "lockeddoor", "name": "ExitDoor", "position": [3, 0, 12], "rotation": [0, 180, 0] })";
    std::string goals = R"({ "prefab": "key", "position": [1.5, 0.5, 10] })";
    std::string hiding = R"({ "prefab": "bed", "position": [1.0, 0.9, 3.0] })";
    std::string player = R"({ "prefab": "player", "position": [1, 0, 1] })";
    std::string
        playerComponents;  // FirstPersonController fields, e.g. "\"activationObject\": \"House/Radio\""
    // One point in room A, one in room B and one on the loft, so the rounds take in both floors.
    std::string patrolPoints = R"({ "name": "P1", "position": [3, 0, 2] },
                                  { "name": "P2", "position": [1.5, 0, 9] },
                                  { "name": "P3", "position": [4, 3, 8] })";
    std::string patrolNames = R"(["PatrolPoints/P1", "PatrolPoints/P2", "PatrolPoints/P3"])";
    // Text() replaces the word PATROL with patrolNames, so a test can change the enemy and his
    // list of points independently. A test that writes its own enemy keeps the word to keep the
    // list.
    std::string enemy =
        R"({ "prefab": "enemy", "position": [1, 3, 11], "components": [{ "type": "EnemyControl",
                             "patrolPoints": PATROL }] })";
    std::string uiComponents;  // extra components of the interface root
    std::string tasks = Translations("tasks");
    std::string help = Translations("help");
    // The first trigger spans y 0 to 2.8 over both rooms, the second y 3 to 5.8 over the loft, so
    // the two do not overlap.
    std::string floors = R"({ "name": "Floor1", "layer": "Zone", "position": [3, 1.4, 6], "components": [
                                { "type": "BoxCollider", "size": [6, 2.8, 12], "isTrigger": true },
                                { "type": "CurFloorScript", "floorNumber": 1 }] },
                            { "name": "Floor2", "layer": "Zone", "position": [3, 4.4, 9], "components": [
                                { "type": "BoxCollider", "size": [6, 2.8, 6], "isTrigger": true },
                                { "type": "CurFloorScript", "floorNumber": 2 }] })";
    std::string minimap = R"({ "prefab": "minimap" })";
    std::string extras;               // more root objects
    // Kept as text because it is pasted straight into the settings.
    std::string agentRadius = "0.3";  // metres, for the navigation bake

    // Joins the parts into one scene. The parts are not checked here, so broken JSON in one of
    // them shows up only when the scene is loaded.
    std::string Text() const {
        std::string enemyText = enemy;
        // An enemy part that is empty or lacks the word passes through as it is; 6 is the length
        // of "PATROL".
        if (auto at = enemyText.find("PATROL"); at != std::string::npos)
            enemyText.replace(at, 6, patrolNames);
        // The middle wall leaves two openings: the doorway at x 2.5 to 3.5, and x 4.8 to 6, which
        // the top of the stairs fills. With stairs switched off, that second opening is a way
        // between the rooms that avoids the middle door.
        std::vector<std::string> shell = {
            Box("Ground", "[3, -0.1, 6]", "[6.4, 0.2, 12.4]"),
            Box("SouthWall", "[3, 1.4, -0.1]", "[6.4, 2.8, 0.2]"),
            Box("WestWall", "[-0.1, 1.4, 6]", "[0.2, 2.8, 12]"),
            Box("EastWall", "[6.1, 1.4, 6]", "[0.2, 2.8, 12]"),
            Box("NorthWallWest", "[1.25, 1.4, 12.1]", "[2.5, 2.8, 0.2]"),
            Box("NorthWallEast", "[4.75, 1.4, 12.1]", "[2.5, 2.8, 0.2]"),
            Box("NorthLintel", "[3, 2.4, 12.1]", "[1, 0.8, 0.2]"),
            Box("MiddleWallWest", "[1.25, 1.4, 6]", "[2.5, 2.8, 0.2]"),
            Box("MiddleWallEast", "[4.15, 1.4, 6]", "[1.3, 2.8, 0.2]"),
            Box("MiddleLintel", "[3, 2.4, 6]", "[1, 0.8, 0.2]"),
            Box("LoftFloor", "[3, 2.9, 9]", "[6, 0.2, 6]"),
            Box("Table", "[4.5, 0.4, 9]", "[1.2, 0.8, 0.8]", "Furniture"),
        };
        // The nesting fixes the paths that the expected faults name, such as House/Shell/WestWall.
        std::string house = R"({ "name": "House", "children": [ { "name": "Shell", "children": [)";
        for (size_t i = 0; i < shell.size(); ++i) house += (i ? "," : "") + shell[i];
        house += "] }";
        if (stairs) house += "," + Stairs();
        house += "," + middleDoor;
        if (!exitDoor.empty()) house += "," + exitDoor;
        // A bare object, present in every level, for activationObject to point at.
        house += R"(, { "name": "Radio", "position": [5, 1, 11] })";
        house += "] }";

        std::string objects = house;
        // Skips empty parts, which is how a test removes an object by clearing its string without
        // leaving a stray comma.
        auto add = [&](const std::string& part) {
            if (!part.empty()) objects += ",\n" + part;
        };
        add(goals);
        add(hiding);
        // Cuts off the player's closing brace to append the components, so the part must end in
        // that brace and carry no components of its own. Controller fields go through
        // playerComponents instead.
        add(player.substr(0, player.size() - 1) + R"(, "components": [{ "type": "FirstPersonController")" +
            (playerComponents.empty() ? "" : ", " + playerComponents) + "}] }");
        add(R"({ "name": "PatrolPoints", "children": [)" + patrolPoints + "] }");
        add(enemyText);
        // The tasks and help parts are override values for the two text objects, so each must be a
        // whole JSON object.
        add(R"({ "prefab": "levelui", )" +
            (uiComponents.empty() ? "" : R"("components": [)" + uiComponents + "], ") +
            R"("overrides": { "TasksWindow/Text": )" + tasks + R"(, "HelpWindow/Text": )" + help + " } }");
        add(floors);
        add(minimap);
        add(extras);
        // Door leaves and padlocks are on excluded layers, so a closed door does not cut the baked
        // floor at its doorway. With a radius of 0.3, the 1 m doorways still leave a 0.4 m strip
        // to walk.
        return R"({ "settings": {
            "physics": { "ignoreLayerCollisions": [["Player", "Carried"]] },
            "navigation": { "agentRadius": )" +
               agentRadius + R"(, "cellSize": 0.15, "agentHeight": 1.8, "agentClimb": 0.3,
                            "agentMaxSlope": 45, "excludeLayers": ["DoorMainLayer", "LockLayer", "Pick", "Carried",
                                                                   "Zone", "Player", "Enemy"] } },
          "objects": [)" +
               objects + "] }";
    }
};

// Loot in room B and a home in room A take the place of the key. Clearing exitDoor leaves the
// outside doorway open, so this level has no padlock.
Level LootLevel() {
    Level l;
    l.number = 2;
    l.exitDoor.clear();
    l.goals =
        R"({ "prefab": "loot", "position": [1.5, 0.5, 10] }, { "prefab": "home", "position": [3.5, 0, 0.8] })";
    return l;
}

// The item is in room B and the zone in room A. The player's activationObject must also be set,
// here to the Radio that Text() adds.
Level ActivationLevel() {
    Level l;
    l.number = 5;
    l.exitDoor.clear();
    l.goals = R"({ "prefab": "activateitem", "position": [1.5, 0.5, 10] },
                 { "prefab": "activatezone", "position": [3.5, 0, 3] })";
    l.playerComponents = R"("activationObject": "House/Radio")";
    return l;
}

/// A content folder of the game's prefabs and animations with the project's layers and a scene list
/// of our own.
class ContentFolder {
public:
    // Copies the real prefabs, so these tests also depend on their content. The project file may
    // hold comments, which the parser is told to skip, and a syntax error in it throws. The listed
    // scenes are not created here; each must be added with Write().
    explicit ContentFolder(const std::vector<std::string>& scenes) {
        const fs::path real = test::ContentDir();
        fs::copy(real / "prefabs", dir_.Path() / "prefabs", fs::copy_options::recursive);
        fs::copy(real / "animations", dir_.Path() / "animations", fs::copy_options::recursive);
        std::ifstream in(real / "project.json");
        nlohmann::json project = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
        project["scenes"] = scenes;
        Write("project.json", project.dump());
    }
    void Write(const std::string& file, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a checker reads it.
        std::ofstream(dir_.Path() / file) << text;
    }
    const fs::path& Path() const { return dir_.Path(); }

private:
    test::TempDir dir_;
};

// Writes the level into a folder of its own and checks it there. The folder is deleted on return,
// so a caller gets the report but can no longer open the files.
LevelReport Check(const Level& level) {
    // Set here because these tests create no TestEngine, which would otherwise quieten the log.
    Log::SetQuiet(true);
    const std::string name = std::to_string(level.number);
    ContentFolder content({name});
    content.Write(name + ".json", level.Text());
    return LevelChecker(content.Path()).Check(name);
}

std::string AllLines(const LevelReport& r) {
    std::string s;
    for (const std::string& line : r.Lines()) s += line + "\n";
    return s;
}

// Both parts must match within the same fault, so the right text at the wrong object does not
// count. An empty path is found in every path and therefore leaves the object open.
bool Names(const LevelReport& r, const std::string& what, const std::string& path) {
    for (const LevelFault& f : r.faults)
        if (f.what.find(what) != std::string::npos && f.objectPath.find(path) != std::string::npos)
            return true;
    return false;
}

TEST(LevelCheckerTest, TheGoodLevelsPass) {
    // One level for each kind of goal. The fault cases below start from these three, so if one of
    // them fails here, its cases say little.
    for (const Level& level : {Level(), LootLevel(), ActivationLevel()}) {
        const LevelReport r = Check(level);
        EXPECT_TRUE(r.Passed()) << "level " << level.number << ":\n" << AllLines(r);
        // A level that passes still gives one line, its summary, so an empty list would be wrong
        // too.
        ASSERT_EQ(r.Lines().size(), 1u);
        EXPECT_NE(r.Lines()[0].find("/" + std::to_string(level.number) + ".json: passes: "),
                  std::string::npos)
            << r.Lines()[0];
    }
}

// One way to spoil a level and the fault it must cause. The level comes from a function, so it is
// built when its test runs and not while the table is set up.
struct FaultCase {
    const char* name;
    std::function<Level()> make;
    const char* what;  // a part of the fault's text
    const char* path;  // a part of the object path it names ("" for a fault about something missing)
    // Set to false where a single change breaks more than one rule.
    bool only = true;  // it is the level's only fault
};

// GoogleTest finds this by argument type, so it must stay in the same namespace as FaultCase.
// Without it, a failure message would show the struct's raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class LevelCheckerFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LevelCheckerFaultTest, NamesTheFault) {
    const FaultCase& c = GetParam();
    const LevelReport r = Check(c.make());
    EXPECT_TRUE(Names(r, c.what, c.path)) << "expected \"" << c.what << "\" at \"" << c.path << "\", got:\n"
                                          << AllLines(r);
    // Checked apart from the match above, so that a change which also sets off unrelated rules is
    // noticed.
    if (c.only) {
        EXPECT_EQ(r.faults.size(), 1u) << AllLines(r);
    }
}

// Each case changes as little as it can, so that the named fault has one cause. The names become
// test names and must be unique and free of spaces and punctuation.
const FaultCase kFaults[] = {
    {"MissingWidget",
     [] {
         Level l;
         // An explicit null clears the reference; leaving the field out would keep the prefab's.
         l.uiComponents = R"({ "type": "UIController", "keyIcon": null })";
         return l;
     },
     "UIController.keyIcon is not set", "Canvas"},
    {"MissingControlType",
     [] {
         Level l;
         l.uiComponents = R"({ "type": "ControlTypeScript", "swipeControls": null })";
         return l;
     },
     "ControlTypeScript.swipeControls is not set", "Canvas"},
    {"PatrolPointInsideAWall",
     [] {
         Level l;
         // The west wall fills x -0.2 to 0, so P2 stands in the middle of it.
         l.patrolPoints =
             R"({ "name": "P1", "position": [3, 0, 2] }, { "name": "P2", "position": [-0.1, 0, 9] },
                             { "name": "P3", "position": [4, 3, 8] })";
         return l;
     },
     "inside \"House/Shell/WestWall\"", "PatrolPoints/P2"},
    {"PatrolPointBetweenTwoHalvesOfAWall",
     [] {
         // The loft's west wall is built of two halves meeting at x 0.6; the point is on their seam.
         Level l;
         // The halves fill x 0.6 to 0.8 and x 0.4 to 0.6, so the point lies on a face of both and
         // strictly inside neither. The expected text stops at "LoftWall/" because either half may
         // be the one named.
         l.extras = R"({ "name": "LoftWall", "children": [
             { "name": "Inner", "position": [0.7, 4.4, 9], "components": [{ "type": "BoxCollider", "size": [0.2, 2.8, 6] }] },
             { "name": "Outer", "position": [0.5, 4.4, 9], "components": [{ "type": "BoxCollider", "size": [0.2, 2.8, 6] }] }
         ] })";
         l.patrolPoints =
             R"({ "name": "P1", "position": [3, 0, 2] }, { "name": "P2", "position": [1.5, 0, 9] },
                             { "name": "P3", "position": [0.6, 3, 8] })";
         return l;
     },
     "the patrol point is inside \"LoftWall/", "PatrolPoints/P3"},
    {"PatrolPointInsideFurniture",
     [] {
         Level l;
         // P2 is at the centre of the table, which covers x 3.9 to 5.1 and z 8.6 to 9.4.
         l.patrolPoints =
             R"({ "name": "P1", "position": [3, 0, 2] }, { "name": "P2", "position": [4.5, 0, 9] },
                             { "name": "P3", "position": [4, 3, 8] })";
         return l;
     },
     "inside \"House/Shell/Table\"", "PatrolPoints/P2"},
    {"PatrolPointOutsideTheHouse",
     [] {
         Level l;
         // The ground ends at x 6.2, so nothing lies below x 9.
         l.patrolPoints =
             R"({ "name": "P1", "position": [3, 0, 2] }, { "name": "P2", "position": [1.5, 0, 9] },
                             { "name": "P3", "position": [9, 0, 8] })";
         return l;
     },
     "the patrol point has no floor under it", "PatrolPoints/P3"},
    {"TooFewPatrolPoints",
     [] {
         Level l;
         // P2 still exists as an object; what counts is the enemy's list.
         l.patrolNames = R"(["PatrolPoints/P1", "PatrolPoints/P3"])";
         return l;
     },
     "2 patrol points; at least 3", "Enemy"},
    {"EmptyPatrolPoint",
     [] {
         Level l;
         // Three real points remain beside the null, so the rule on too few points stays quiet and
         // only the gap at index 1 is reported.
         l.patrolNames = R"(["PatrolPoints/P1", null, "PatrolPoints/P2", "PatrolPoints/P3"])";
         return l;
     },
     "patrolPoints[1] is empty", "Enemy"},
    {"TwoEnemies",
     [] {
         Level l;
         l.extras = R"({ "prefab": "enemy", "name": "Enemy2", "position": [4, 3, 11] })";
         return l;
     },
     "2 enemies", "Enemy2", false},
    {"NoEnemy",
     [] {
         Level l;
         l.enemy.clear();
         return l;
     },
     "no enemy", ""},
    {"GoalBehindALockedDoor",
     [] {
         // Based on the loot level because its goal lies in room B while the player starts in room
         // A, and the stairs close the only other opening between them.
         Level l = LootLevel();
         l.middleDoor =
             R"({ "prefab": "lockeddoor", "name": "MiddleDoor", "position": [3, 0, 6], "rotation": [0, 180, 0] })";
         return l;
     },
     // The enemy's patrol point behind that door is no fault: he opens locked doors.
     "the loot cannot be reached on foot from the player's start without passing a locked door", "Loot"},
    {"ExitBehindAnotherLockedDoor",
     [] {
         // A locked door without a padlock: a way for the enemy only.
         Level l;
         // The key moves into room A so that it can be reached itself; the fault then lies in the
         // walk from the key to the exit's padlock.
         l.goals = R"({ "prefab": "key", "position": [3.5, 0.5, 2.5] })";
         l.middleDoor = R"({ "prefab": "door", "name": "MiddleDoor", "position": [3, 0, 6],
             "overrides": { "Leaf": { "components": [{ "type": "DoorContrScript", "isUnlocked": false }] } } })";
         return l;
     },
     "a padlock of a locked door cannot be reached on foot from the key without passing a locked door",
     "House/ExitDoor/Leaf/Padlock"},
    {"KeyUpstairsWithNoStairs",
     [] {
         Level l;
         // The loft also holds a patrol point and the enemy, so losing the stairs can break more
         // than the key.
         l.stairs = false;
         l.goals = R"({ "prefab": "key", "position": [1.5, 3.5, 10] })";
         return l;
     },
     "the key cannot be reached on foot from the player's start", "Key", false},
    {"KeyOutsideTheHouse",
     [] {
         Level l;
         // The ground ends at z 12.2, short of z 14.
         l.goals = R"({ "prefab": "key", "position": [1.5, 0.5, 14] })";
         return l;
     },
     "\"Key\" has no floor under it", "Key"},
    {"NoKey",
     [] {
         Level l;
         l.goals.clear();
         return l;
     },
     "no object named \"Key\" (prefab \"key\"); level 1 needs it", ""},
    {"NoPadlockedDoor",
     [] {
         Level l;
         l.exitDoor =
             R"({ "prefab": "door", "name": "ExitDoor", "position": [3, 0, 12], "rotation": [0, 180, 0] })";
         return l;
     },
     "no padlocked door", ""},
    {"TwoPadlocksOnAKeyLevel",
     [] {
         Level l;
         // The key stays in room B, now behind this second padlocked door, so the count is not the
         // only rule broken.
         l.middleDoor =
             R"({ "prefab": "lockeddoor", "name": "MiddleDoor", "position": [3, 0, 6], "rotation": [0, 180, 0] })";
         return l;
     },
     "2 padlocks; opening any of them wins level 1", "House/MiddleDoor/Leaf/Padlock", false},
    {"TwoLoots",
     [] {
         Level l = LootLevel();
         // The index counts from zero, so Loot[1] is the second one.
         l.extras = R"({ "prefab": "loot", "position": [4, 0.5, 3] })";
         return l;
     },
     "a second object named \"Loot\"", "Loot[1]"},
    {"NoActivationZoneNorObject",
     [] {
         Level l = ActivationLevel();
         // The zone and the reference to the Radio are both gone, so each is a fault of its own.
         l.goals = R"({ "prefab": "activateitem", "position": [1.5, 0.5, 10] })";
         l.playerComponents.clear();
         return l;
     },
     "no object named \"ActivateObj\"", "", false},
    {"NoActivationObject",
     [] {
         Level l = ActivationLevel();
         // The Radio is still in the house; only the player's reference to it is missing.
         l.playerComponents.clear();
         return l;
     },
     "FirstPersonController.activationObject is not set", "Player"},
    {"DoorLeafNotTagged",
     [] {
         Level l;
         l.middleDoor =
             R"({ "prefab": "door", "name": "MiddleDoor", "position": [3, 0, 6], "overrides": { "Leaf": { "tag": "Untagged" } } })";
         return l;
     },
     "tagged \"Untagged\", not \"Door\"", "House/MiddleDoor/Leaf"},
    {"DoorWithoutEnemyTrigger",
     [] {
         Level l;
         // Built by hand instead of from the prefab, so that the trigger can be absent while the
         // leaf is otherwise right. The leaf's origin is at x 2.5 and its collider reaches from x
         // 2.51 to 3.49, filling the doorway.
         l.middleDoor = R"({ "name": "MiddleDoor", "position": [3, 0, 6], "children": [
             { "name": "Leaf", "tag": "Door", "layer": "DoorMainLayer", "position": [-0.5, 0, 0], "components": [
                 { "type": "BoxCollider", "center": [0.5, 1.0, 0], "size": [0.98, 2.0, 0.06] },
                 { "type": "DoorContrScript" } ] } ] })";
         return l;
     },
     "no EnemyOpenDoor on its frame", "House/MiddleDoor/Leaf"},
    {"PadlockOnAnOpenDoor",
     [] {
         Level l;
         l.exitDoor =
             R"({ "prefab": "lockeddoor", "name": "ExitDoor", "position": [3, 0, 12], "rotation": [0, 180, 0],
                           "overrides": { "Leaf": { "components": [{ "type": "DoorContrScript", "isUnlocked": true }] } } })";
         return l;
     },
     "not locked", "House/ExitDoor/Leaf/Padlock", false},
    {"NoUpperFloorTrigger",
     [] {
         Level l;
         // Keeps the lower trigger and drops the upper one, although the loft is still in use at y
         // 3.
         l.floors = R"({ "name": "Floor1", "layer": "Zone", "position": [3, 1.4, 6], "components": [
                           { "type": "BoxCollider", "size": [6, 2.8, 12], "isTrigger": true },
                           { "type": "CurFloorScript", "floorNumber": 1 }] })";
         return l;
     },
     "no floor trigger for floor 2", ""},
    {"NoMinimap",
     [] {
         Level l;
         l.minimap.clear();
         return l;
     },
     "no minimap camera", ""},
    {"NoHidingPlace",
     [] {
         Level l;
         l.hiding.clear();
         return l;
     },
     "no hiding place: a HidingCam", ""},
    {"HidingPlaceMisnamed",
     [] {
         Level l;
         // The bed in room A remains, so the level still has a hiding place and only the new one's
         // name is at fault.
         l.extras = R"({ "prefab": "bed", "name": "Cot", "position": [1.2, 0.9, 8] })";
         return l;
     },
     "named \"Cot\", not \"Bed\"", "Cot"},
    {"HidingPlaceFarFromTheGoal",
     [] {
         Level l = LootLevel();
         // The bed is right above the loot, but on foot it is far from the start: about 4.4 m to
         // the stairs, 6.1 m up them and 5.6 m across the loft, some 16 m against the limit of 13.
         l.hiding = R"({ "prefab": "bed", "position": [1.5, 3.9, 10] })";
         return l;
     },
     "no hiding place within 13.0 m on foot of the player's start", "Player", false},
    {"MissingTranslation",
     [] {
         Level l;
         // Only one language is emptied, so the fault must name exactly that one.
         l.help = Translations("help", "textLanguage1");
         return l;
     },
     "the help text has no Russian (textLanguage1)", "Canvas/HelpWindow/Text"},
    {"TasksTextLeftAsTheInterfaces",
     [] {
         Level l;
         // An override that leaves LocalScript alone, so the tasks text remains the one from the
         // interface prefab.
         l.tasks = R"({ "scale": 1 })";
         return l;
     },
     "the tasks text is the interface's own", "Canvas/TasksWindow/Text"},
    {"HelpTextSwitchedOff",
     [] {
         Level l;
         l.help = R"({ "components": [{ "type": "LocalScript", "enabled": false }] })";
         return l;
     },
     "the help text's LocalScript is switched off", "Canvas/HelpWindow/Text"},
    {"PlayerNotTagged",
     [] {
         Level l;
         l.player = R"({ "prefab": "player", "tag": "Untagged", "position": [1, 0, 1] })";
         return l;
     },
     "not tagged \"Player\"", "Player"},
    {"HoldPointOutsideTheCamera",
     [] {
         Level l;
         // The path starts at the player, which is why the fault names Player/Music.
         l.playerComponents = R"("holdPoint": "./Music")";
         return l;
     },
     "the hold point is not a child of the player's first child", "Player/Music"},
    {"EnemyStartsNearThePlayer",
     [] {
         Level l;
         // About 3.5 m from the player's start at (1, 0, 1), and in the same room, so other rules
         // on the enemy's start can fail as well.
         l.enemy = R"({ "prefab": "enemy", "position": [3.5, 0, 3.5], "rotation": [0, 180, 0],
                        "components": [{ "type": "EnemyControl", "patrolPoints": PATROL }] })";
         return l;
     },
     "on foot from the player; at least 12.0 m", "Enemy", false},
    {"EnemyStartsInSight",
     [] {
         // At the loft's front edge, 14 m away on foot, looking down into room A.
         Level l;
         // The walk of 14 m is over the minimum of 12, so distance is no fault here and sight is
         // the only one left.
         l.enemy = R"({ "prefab": "enemy", "position": [2, 3, 7.2],
                        "components": [{ "type": "EnemyControl", "patrolPoints": PATROL }] })";
         return l;
     },
     "the enemy starts in sight of the player's start", "Enemy"},
    {"NoPatrolPointSeesTheStart",
     [] {
         // All rounds in room B's west half, out of sight of room A's corner behind the middle wall and
         // its closed door; the enemy starts there too (so near that this is a fault of its own).
         Level l;
         l.patrolPoints =
             R"({ "name": "P1", "position": [1, 0, 8] }, { "name": "P2", "position": [1.5, 0, 10.5] },
                             { "name": "P3", "position": [2, 0, 7.5] })";
         l.enemy = R"({ "prefab": "enemy", "position": [1, 0, 11],
                        "components": [{ "type": "EnemyControl", "patrolPoints": PATROL }] })";
         return l;
     },
     "a player who stands still is never found", "Player", false},
    {"NoNavigationMesh",
     [] {
         // An agent too wide for any floor of the house: nothing is walkable.
         Level l;
         // The missing mesh must be the only fault: the checker does not go on to report each
         // object as unreachable.
         l.agentRadius = "7";
         return l;
     },
     "the level has no navigation mesh", ""},
    {"BrokenFile",
     [] {
         Level l;
         // The unknown component type stops the scene from loading, so this refusal is the whole
         // report.
         l.extras = R"({ "name": "Oops", "components": [{ "type": "NoSuchBehaviour" }] })";
         return l;
     },
     "refused: ", ""},
};

// The suffix of each test is the case's name, as in
// Faults/LevelCheckerFaultTest.NamesTheFault/NoKey, so one case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Faults, LevelCheckerFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& i) {
                             return std::string(i.param.name);
                         });

// No patrol point sees room A's corner, but the walk from room B up to the loft crosses room A.
TEST(LevelCheckerTest, TheEnemysWalkBetweenPatrolPointsCanFindAStandingPlayer) {
    // The first two points are those of room B's west half and the third is on the loft. The walk
    // between them leaves by the middle door and goes to the foot of the stairs near z 0.7, in
    // view of the start at (1, 0, 1). Moving P3 down into room B would bring back the fault that a
    // still player is never found.
    Level l;
    l.patrolPoints = R"({ "name": "P1", "position": [1, 0, 8] }, { "name": "P2", "position": [1.5, 0, 10.5] },
                        { "name": "P3", "position": [1, 3, 11] })";
    const LevelReport r = Check(l);
    EXPECT_TRUE(r.Passed()) << AllLines(r);
}

TEST(LevelCheckerTest, AFaultLineNamesTheFileTheObjectAndWhere) {
    // Filled in by hand, so the wording of the lines is tested without a level. The three faults
    // cover a path with a position, neither of them, and a path alone.
    LevelReport r;
    r.fileLabel = "scenes/7.json";
    r.faults.push_back({"the patrol point is inside \"House/Wall\"", "PatrolPoints/P3", Vec3(4, 0, 2.1f)});
    r.faults.push_back({"no minimap camera", "", std::nullopt});
    r.faults.push_back({"UIController.keyIcon is not set", "Canvas", std::nullopt});
    const std::vector<std::string> lines = r.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(
        lines[0],
        "scenes/7.json: the patrol point is inside \"House/Wall\", at PatrolPoints/P3 (4.00, 0.00, 2.10)");
    // Without a path the whole "at" part is left out, not printed empty.
    EXPECT_EQ(lines[1], "scenes/7.json: no minimap camera");
    EXPECT_EQ(lines[2], "scenes/7.json: UIController.keyIcon is not set, at Canvas");
}

TEST(LevelCheckerTest, TheReportIsLabelledWithTheContentFolderAndFile) {
    const LevelReport r = Check(Level());
    EXPECT_EQ(r.sceneName, "1");
    // "/1.json" is 7 characters long. The next check finds the first slash at that same place, so
    // just one folder name comes before it.
    EXPECT_EQ(r.fileLabel.substr(r.fileLabel.size() - 7), "/1.json");
    EXPECT_EQ(r.fileLabel.find('/'), r.fileLabel.size() - 7) << "only the folder's own name: " << r.fileLabel;
}

TEST(LevelCheckerTest, ListsTheLevelsOfTheSceneListInItsOrder) {
    // Neither names without a number, nor "0", "16" and "07x", count as levels. "2" stands before
    // "1" in the list so that sorting the result would fail the test.
    ContentFolder content({"Logo", "MainMenu", "2", "TestHouse", "1", "16", "0", "07x"});
    std::string err;
    const auto levels = LevelChecker(content.Path()).ListedLevels(&err);
    ASSERT_TRUE(levels) << err;
    EXPECT_EQ(*levels, (std::vector<std::string>{"2", "1"}));
}

TEST(LevelCheckerTest, AnUnreadableProjectIsAnError) {
    // The folder has no project file. Listing reports this through the error text, while Check()
    // turns it into a single fault, so its callers need only look at the report.
    test::TempDir empty;
    std::string err;
    EXPECT_FALSE(LevelChecker(empty.Path()).ListedLevels(&err));
    EXPECT_FALSE(err.empty());
    const LevelReport r = LevelChecker(empty.Path()).Check("3");
    ASSERT_EQ(r.faults.size(), 1u);
    EXPECT_NE(r.faults[0].what.find("project refused"), std::string::npos) << r.faults[0].what;
}

TEST(LevelCheckerTest, ASceneThatIsNotALevelIsRefused) {
    // No such scene file is written, so the refusal must come from the name alone.
    ContentFolder content({"TestHouse"});
    const LevelReport r = LevelChecker(content.Path()).Check("TestHouse");
    ASSERT_EQ(r.faults.size(), 1u);
    EXPECT_NE(r.faults[0].what.find("not a level number"), std::string::npos);
}

// The tool: a line per level, the fault named, and an exit status CI can use.
TEST(LevelCheckTool, PrintsEachLevelAndFailsOnAFault) {
    Level good;
    // This level's number is 2, so it must be written as 2.json for the checker to ask for the
    // right goals.
    Level faulty = LootLevel();
    faulty.minimap.clear();
    ContentFolder content({"Logo", "1", "2"});
    content.Write("1.json", good.Text());
    content.Write("2.json", faulty.Text());
    const fs::path out = content.Path() / "out.txt";
    // Runs the real program through the shell and returns its exit status and standard output; its
    // error output is thrown away. Each run overwrites the same file.
    auto run = [&](const std::string& args) {
        const std::string cmd =
            std::string(HH_LEVELCHECK) + " " + args + " > " + out.string() + " 2>/dev/null";
        const int status = std::system(cmd.c_str());
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        // std::system returns a wait status, not the exit code, so it must be unpacked. A program
        // ended by a signal gives -1, which matches none of the expected values.
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str());
    };
    const std::string folder = content.Path().filename().string();

    // With no level named, all listed levels are checked. "Logo" is skipped, hence "1 of 2" for a
    // list of three scenes, and the fault in one level does not keep the other from being
    // reported.
    const auto [allStatus, allText] = run("--content " + content.Path().string());
    EXPECT_EQ(allStatus, 1) << allText;
    EXPECT_NE(allText.find(folder + "/1.json: passes: key, then the padlocked exit"), std::string::npos)
        << allText;
    EXPECT_NE(allText.find(folder + "/2.json: no minimap camera"), std::string::npos) << allText;
    EXPECT_NE(allText.find("levelcheck: 1 of 2 levels refused"), std::string::npos) << allText;

    // Naming level 1 leaves the faulty level 2 out of both the output and the exit status.
    const auto [oneStatus, oneText] = run("--content " + content.Path().string() + " 1");
    EXPECT_EQ(oneStatus, 0) << oneText;
    EXPECT_EQ(oneText.find("2.json"), std::string::npos) << oneText;

    // Status 2 marks a run that could not check anything, as opposed to 1 for a level with faults:
    // an option without its value, an unknown option and a folder that does not exist.
    EXPECT_EQ(run("--content").first, 2);
    EXPECT_EQ(run("--no-such-option").first, 2);
    EXPECT_EQ(run("--content " + (content.Path() / "missing").string()).first, 2);
}

}  // namespace
}  // namespace hh
