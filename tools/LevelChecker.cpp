/*
 * Loads one level into a headless engine of its own and gathers whatever would keep it from being
 * played, won or fair as faults in a LevelReport. Inspection does the work: it first turns the
 * static colliders and the locked doors into geometry, then checks the objects, which fills the
 * members for player, enemy, padlocks and hiding places, and last walks the navigation mesh with
 * what was found. Later checks read what earlier ones stored and stay quiet where it is absent, so
 * the order inside Run matters. A fault doesn't stop the run, so one pass names as many as it can.
 * The report ends as one line per fault, or a single line with the summary.
 */
#include "tools/LevelChecker.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/EngineSetup.h"
#include "engine/platform/Runner.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameTypes.h"
#include "game/controls_ads/ControlTypeScript.h"
#include "game/enemy/CurFloorScript.h"
#include "game/enemy/EnemyControl.h"
#include "game/enemy/EnemyOpenDoor.h"
#include "game/enemy/MinimapCameraScript.h"
#include "game/flow/LocalScript.h"
#include "game/flow/UIController.h"
#include "game/player/FirstPersonController.h"
#include "game/player/HidingCam.h"
#include "game/world/DoorContrScript.h"
#include "game/world/LockControl.h"
#include "game/world/SoundContr.h"

namespace hh {

namespace fs = std::filesystem;

namespace {

constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
// ListedLevels and Check accept the same range, both ends included. The message in Check spells
// out "1 to 15", so it has to change together with these two, and a new level also needs its place
// in the switch of GoalSteps.
constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 15;
// The floor ray starts this far above an object's origin, so an origin exactly on the floor finds it.
constexpr float kFloorRayLift = 0.1f;
// Metres. As the ray starts 0.1 m above the origin, an object more than 49.9 m above the nearest
// floor is reported as having none.
constexpr float kFloorRayLength = 50.0f;
// The enemy's sight rays start this far above his feet (EnemyControl::kEyeHeight).
constexpr float kSightHeight = EnemyControl::kEyeHeight;

// Indexed by language number, the same index that LocalScript::TextFor takes: 0 is English, 4 is
// German. A larger kLanguageCount without a name added here would leave null pointers at the end,
// which CheckTexts would turn into std::string.
const char* const kLanguageNames[LocalScript::kLanguageCount] = {
    "English", "Russian", "Spanish", "Portuguese", "German",
    "French",  "Italian", "Turkish", "Polish",     "Ukrainian"};

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// One decimal, for messages. The comparisons use the unrounded value, so a distance of 9.97 m
// against a limit of 10 m is a fault that prints as "10.0 m".
std::string Metres(float m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f m", static_cast<double>(m));
    return buf;
}

// Distance on the ground plane; height is left out. Two points straight above each other on
// different floors are 0 apart, so StandPointAt compares the heights separately.
float Horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Sums the straight pieces between corners. A path with no corner or a single one gives 0, which
// looks like a very short way; callers therefore test `complete` before they trust the length.
float PathLength(const NavPath& p) {
    float sum = 0.0f;
    for (size_t i = 1; i < p.corners.size(); ++i) sum += glm::length(p.corners[i] - p.corners[i - 1]);
    return sum;
}

// The first enabled trigger collider, or null. Whether the object itself is active is another
// question, which GoalObject and CheckHidingPlaces ask separately so that each gets its own
// message.
const Collider* TriggerOf(const SceneObject& o) {
    for (Collider* c : o.GetComponents<Collider>())
        if (c->isTrigger && c->IsEnabled()) return c;
    return nullptr;
}

// The first enabled collider that is not a trigger, or null. CollectLockedDoorways and PlayerMesh
// both take a leaf's shape from here, so the two describe the same wall.
const Collider* SolidOf(const SceneObject& o) {
    for (Collider* c : o.GetComponents<Collider>())
        if (!c->isTrigger && c->IsEnabled()) return c;
    return nullptr;
}

/// A throw-away preference folder, so that checking never reads or writes a player's settings.
class ScratchPrefs {
public:
    ScratchPrefs() {
        // Shared by all instances in the process. The process id keeps two checkers running side
        // by side apart, the counter keeps two instances in one process apart, and being atomic it
        // does so across threads too.
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("hh-levelcheck-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::error_code ec;
        // Process ids are reused, so a folder left by a run that was killed may carry this very
        // name; its old settings must not leak into the check. The error_code overloads report
        // through `ec` instead of throwing a filesystem error, which matters most in the
        // destructor.
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_, ec);
        store_ = std::make_unique<PreferenceStore>(dir_);
    }
    ~ScratchPrefs() {
        // The store goes first, so that its destructor still finds the folder; removing the folder
        // before it could let the store write into a place that is gone.
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Each instance owns its folder and deletes it at the end; a copy would delete it under the
    // other one.
    ScratchPrefs(const ScratchPrefs&) = delete;
    ScratchPrefs& operator=(const ScratchPrefs&) = delete;
    PreferenceStore& Store() { return *store_; }

private:
    fs::path dir_;
    std::unique_ptr<PreferenceStore> store_;
};

/// A static box of the level (a wall, a floor, furniture): what the navigation bake is made of.
struct SolidBox {
    // Borrowed from the engine's scene, and used to name the piece in a fault.
    const SceneObject* object;
    Vec3 center;
    Quat rotation;
    Vec3 halfExtents;

    /// Whether `p` lies more than `inset` metres inside the box (a negative inset reaches outside it).
    bool Contains(Vec3 p, float inset) const {
        // Brings the point into the box's own frame, where the box is aligned with the axes and
        // one comparison per axis is enough. With a half extent of 0.1 and an inset of 0.01, a
        // point counts up to 0.09 from the centre; with an inset of -0.0001 it counts up to
        // 0.1001, so a point exactly on the face is in. A box thinner than twice the inset
        // contains nothing.
        const Vec3 local = glm::inverse(rotation) * (p - center);
        return std::abs(local.x) < halfExtents.x - inset && std::abs(local.y) < halfExtents.y - inset &&
               std::abs(local.z) < halfExtents.z - inset;
    }
};

/// One place of a step of the level's route: where the player must stand, and what for.
struct RoutePlace {
    // CheckRoute sets this to null when nobody can stand at the place; such an entry is then
    // passed over.
    const SceneObject* object;
    // Zero until CheckRoute has found the floor point, so it means nothing before that.
    Vec3 stand;
};

struct RouteStep {
    std::string what;                // "the key", "the way home"
    // Empty when the goal object does not exist. The step stays in the route all the same, and
    // CheckRoute ends there.
    std::vector<RoutePlace> places;  // any one of them will do (several padlocked exits)
};

/// The checks of one loaded level, collecting faults into its report.
class Inspection {
public:
    Inspection(Engine& engine, LevelReport& report, int level)
        : engine_(engine), report_(report), level_(level) {}

    void Run() {
        physics_ = PhysicsSystem::Of(engine_);
        // No frame runs between loading the level and checking it, so the physics world is brought
        // up to date by hand before StandPointAt and InSight cast rays into it.
        if (physics_) physics_->Sync();
        if (NavSystem* nav = NavSystem::Of(engine_)) mesh_ = nav->Mesh();
        // Both collections come before the checks: floorMask_ and solids_ are needed by
        // StandPointAt, lockedDoorways_ by PlayerPath.
        CollectSolids();
        CollectLockedDoorways();

        // The order carries data. GoalSteps reads fpc_ from CheckPlayer and padlocks_ from
        // CheckPadlocks, CheckTexts reads canvas_ from CheckInterface, and the mesh checks further
        // down read enemy_, patrol_ and hiding_.
        CheckPlayer();
        CheckInterface();
        CheckEnemy();
        CheckDoors();
        CheckPadlocks();
        CheckFloors();
        CheckMinimap();
        CheckHidingPlaces();
        std::vector<RouteStep> route = GoalSteps();
        CheckTexts();

        if (!mesh_) {
            std::string err;
            NavSystem* nav = NavSystem::Of(engine_);
            // Baked once more just to get the reason as text for the message. mesh_ stays null, so
            // the checks that walk the mesh are skipped whatever this call returns.
            if (nav) nav->Bake(&err);
            Fault("the level has no navigation mesh" + (err.empty() ? std::string() : ": " + err));
        } else if (physics_) {
            // These three build on each other: the first stores enemyStart_ and patrolStands_, the
            // second playerStart_ and goalStands_, and CheckFairness measures between them. They
            // use mesh_ and physics_ without a test of their own, which is why both are tested
            // here.
            CheckEnemyOnMesh();
            CheckRoute(route);
            CheckFairness();
        }
        // Written even when there are faults, but LevelReport::Lines prints it only for a level
        // without any.
        Summarise();
    }

private:
    // ---- faults ----

    void Fault(std::string what) { report_.faults.push_back(LevelFault{std::move(what), {}, std::nullopt}); }
    // Gives the object's origin as the place. A check that knows a more telling point, such as the
    // floor under the object, calls FaultAt itself.
    void Fault(std::string what, const SceneObject& at) {
        // Interface objects have no place in the house worth printing.
        if (at.Layer() == Layer("UI") || at.GetComponentInParent<UIController>())
            report_.faults.push_back(LevelFault{std::move(what), at.Path(), std::nullopt});
        else
            FaultAt(std::move(what), at, at.Position());
    }
    void FaultAt(std::string what, const SceneObject& at, Vec3 p) {
        report_.faults.push_back(LevelFault{std::move(what), at.Path(), p});
    }

    int Layer(const char* name) const { return engine_.LayerByName(name); }
    // The mask bit of a layer: layer 3 gives 8. A name the project doesn't know gives 0, which
    // adds nothing to a mask and avoids a shift by a negative number.
    uint32_t Bit(const char* name) const {
        const int l = Layer(name);
        return l >= 0 ? 1u << l : 0u;
    }

    // ---- the player ----

    void CheckPlayer() {
        // The flag asks for inactive objects too; without them an inactive player would be
        // reported as missing instead of inactive.
        const std::vector<SceneObject*> tagged = engine_.FindAllWithTag("Player", true);
        const std::vector<SceneObject*> named = engine_.FindAllByName("Player", true);
        // The player is the first object that has both the name and the tag. If there is none, the
        // messages below tell apart a wrong name, a wrong tag and no player at all; player_ and
        // fpc_ then stay null, and the route and fairness checks are skipped.
        for (SceneObject* o : named)
            if (o->CompareTag("Player")) {
                player_ = o;
                break;
            }
        if (!player_) {
            if (!tagged.empty())
                Fault("the object tagged \"Player\" is not named \"Player\" (the minimap finds him by name)",
                      *tagged.front());
            else if (!named.empty())
                Fault("the object named \"Player\" is not tagged \"Player\" (the enemy finds him by tag)",
                      *named.front());
            else
                Fault("no player: the object named and tagged \"Player\" (prefab \"player\")");
            return;
        }
        // Tag and name are gone through separately, so a complete second player, with both, is
        // named twice, while an object that shares just one of them is named once for that one.
        for (SceneObject* o : tagged)
            if (o != player_) Fault("a second object tagged \"Player\"", *o);
        for (SceneObject* o : named)
            if (o != player_) Fault("a second object named \"Player\"", *o);
        if (!player_->ActiveInHierarchy()) Fault("the player is inactive", *player_);
        if (player_->Layer() != Layer("Player")) Fault("the player is not on the layer \"Player\"", *player_);

        fpc_ = player_->GetComponent<FirstPersonController>();
        for (FirstPersonController* other : engine_.FindComponents<FirstPersonController>(true))
            if (other != fpc_) Fault("a second FirstPersonController", other->Object());
        if (!fpc_) {
            Fault("\"Player\" has no FirstPersonController", *player_);
            return;
        }
        // Null when the player has no children. The hold point is compared with this object below,
        // and only if it exists, so that a player without children gets one fault here and not a
        // second about the parent.
        SceneObject* camera = player_->Child(0);
        if (!camera)
            Fault("\"Player\" has no children: his first child is the camera object with the hold point",
                  *player_);
        if (!fpc_->holdPoint)
            Fault("FirstPersonController.holdPoint is not set", *player_);
        else if (camera && fpc_->holdPoint->Parent() != camera)
            Fault("the hold point is not a child of the player's first child " + Quoted(camera->Path()) +
                      " (the camera object)",
                  *fpc_->holdPoint);
        if (!player_->GetComponentInChildren<SoundContr>())
            Fault("no active SoundContr on the player or a child: the level music never plays", *player_);
    }

    // ---- the interface ----

    void CheckReferences(const Component& c, std::initializer_list<std::string_view> optional) {
        // Works from the registered type's field list, so a reference field added to the component
        // later is checked without a change here, unless its name goes into `optional`. A
        // component whose type is not registered is passed over without a fault.
        const TypeInfo* type = engine_.Types().FindFor(c);
        if (!type) return;
        for (const FieldInfo* f : type->AllFields()) {
            // Fields of other kinds, such as numbers and texts, have no "not set" state to look
            // for. The comparison goes through std::string and so compares the text.
            if (f->typeName != std::string("object") && f->typeName != std::string("component")) continue;
            if (std::find(optional.begin(), optional.end(), f->name) != optional.end()) continue;
            // The getter hands the value back as JSON, where an unset reference reads as null.
            if (f->get(c).is_null()) Fault(type->name + "." + f->name + " is not set", c.Object());
        }
    }

    void CheckInterface() {
        const std::vector<SceneObject*> canvases = engine_.FindAllByName("Canvas", true);
        if (canvases.empty()) {
            Fault("no interface: the object named \"Canvas\" with UIController (prefab \"levelui\")");
            return;
        }
        canvas_ = canvases.front();
        // Starts at 1 because the first one is the canvas that the rest of the checks use; each
        // further one is a fault of its own.
        for (size_t i = 1; i < canvases.size(); ++i)
            Fault("a second object named \"Canvas\" (the player takes the first)", *canvases[i]);
        if (!canvas_->ActiveInHierarchy()) Fault("the interface \"Canvas\" is inactive", *canvas_);
        UIController* ui = canvas_->GetComponent<UIController>();
        if (!ui)
            Fault("\"Canvas\" has no UIController", *canvas_);
        else
            // The template and its spawn point are optional; the last two are looked up on the first frame.
            CheckReferences(*ui, {"spawnTemplate", "spawnPoint", "controlTypeScript", "player"});
        for (UIController* other : engine_.FindComponents<UIController>(true))
            if (other != ui) Fault("a second UIController", other->Object());
        // The empty list means that no reference of this component is optional.
        if (ControlTypeScript* cts = canvas_->GetComponent<ControlTypeScript>())
            CheckReferences(*cts, {});
        else
            Fault("\"Canvas\" has no ControlTypeScript beside its UIController", *canvas_);
    }

    void CheckTexts() {
        if (!canvas_) return;
        // Paths below the canvas, with the word that the messages use for each. Each label gets at
        // most one fault, since every branch in the loop that finds one goes on to the next label
        // and the last test closes the loop.
        const std::pair<const char*, const char*> labels[] = {{"TasksWindow/Text", "tasks"},
                                                              {"HelpWindow/Text", "help"}};
        for (const auto& [path, what] : labels) {
            SceneObject* o = canvas_->FindChild(path);
            if (!o) {
                Fault(std::string("no ") + what + " text \"Canvas/" + path + "\"", *canvas_);
                continue;
            }
            LocalScript* ls = o->GetComponent<LocalScript>();
            if (!ls) {
                Fault(std::string("the ") + what +
                          " text has no LocalScript with this level's ten translations",
                      *o);
                continue;
            }
            if (!ls->IsEnabled()) {
                Fault(std::string("the ") + what + " text's LocalScript is switched off", *o);
                continue;
            }
            // DefaultLabel may be null when the interface prefab can't be built; then there is
            // nothing to compare with and the label goes on to the test for missing translations.
            // Comparing first means that an untouched label is reported as such, and not for gaps
            // in the prefab's own texts.
            if (const LocalScript* standard = DefaultLabel(path); standard && SameTexts(*ls, *standard)) {
                Fault(std::string("the ") + what +
                          " text is the interface's own; say what to do in this level (override it with a "
                          "LocalScript)",
                      *o);
                continue;
            }
            // Collects the gaps into one message instead of up to ten faults. With texts 0 and 4
            // empty it reads "English (textLanguage0), German (textLanguage4)". A null text and an
            // empty one count alike.
            std::string missing;
            for (int i = 0; i < LocalScript::kLanguageCount; ++i) {
                const std::string* t = ls->TextFor(i);
                if (t && !t->empty()) continue;
                missing += (missing.empty() ? "" : ", ") + std::string(kLanguageNames[i]) + " (textLanguage" +
                           std::to_string(i) + ")";
            }
            if (!missing.empty()) Fault(std::string("the ") + what + " text has no " + missing, *o);
        }
    }

    // One differing language is enough to make the label the level's own. A level that overrides
    // just the English text therefore passes this comparison.
    static bool SameTexts(const LocalScript& a, const LocalScript& b) {
        for (int i = 0; i < LocalScript::kLanguageCount; ++i)
            if (*a.TextFor(i) != *b.TextFor(i)) return false;
        return true;
    }

    /// The label at `path` under the interface prefab as it comes, before a level's overrides; null when
    /// the prefab cannot be built or has none there.
    const LocalScript* DefaultLabel(const char* path) {
        // A flag of its own, because a null result can't tell "not tried" from "failed". Without
        // it a prefab that can't be built would be built again for the second label.
        if (!defaultInterfaceTried_) {
            defaultInterfaceTried_ = true;
            std::string err;
            // The prefab is built alone from a one-object scene text, so no override of the level
            // touches it. The result is kept in a member because the returned label points into
            // it.
            defaultInterface_ = engine_.Scenes().BuildFromText(
                R"({ "objects": [ { "prefab": "levelui" } ] })", "the interface prefab", &err);
        }
        if (!defaultInterface_ || defaultInterface_->roots.empty()) return nullptr;
        const SceneObject* o = defaultInterface_->roots.front()->FindChild(path);
        return o ? o->GetComponent<LocalScript>() : nullptr;
    }

    // ---- the enemy ----

    void CheckEnemy() {
        const std::vector<EnemyControl*> enemies = engine_.FindComponents<EnemyControl>(true);
        if (enemies.empty()) {
            Fault("no enemy: an EnemyControl (prefab \"enemy\")");
            return;
        }
        // Each of them gets the fault, the first included, since nothing tells which one is too
        // many. The first is then checked further like a single enemy.
        if (enemies.size() > 1)
            for (EnemyControl* e : enemies)
                Fault(std::to_string(enemies.size()) + " enemies (EnemyControl); a level has exactly one",
                      e->Object());
        enemy_ = enemies.front();
        SceneObject& o = enemy_->Object();
        if (!o.ActiveInHierarchy()) Fault("the enemy is inactive", o);
        if (!o.CompareTag("Enemy"))
            Fault("the enemy is not tagged \"Enemy\": doors and floors do not notice it", o);
        if (!o.GetComponent<NavAgent>()) Fault("the enemy has no NavAgent beside its EnemyControl", o);
        // Empty slots are named by their index and left out of patrol_. With four slots and one
        // empty, three points remain: the minimum below is met, but the empty slot is still a
        // fault.
        for (size_t i = 0; i < enemy_->patrolPoints.size(); ++i) {
            if (SceneObject* p = enemy_->patrolPoints[i].Get())
                patrol_.push_back(p);
            else
                Fault("EnemyControl.patrolPoints[" + std::to_string(i) + "] is empty", o);
        }
        if (patrol_.size() < 3)
            Fault("the enemy has " + std::to_string(patrol_.size()) + " patrol points; at least 3", o);
    }

    // Finds where the enemy and his patrol points stand, then keeps in patrolStands_ just those
    // points he can walk to. The points are looked at before the early return, so their own faults
    // are named even if his start is unusable.
    void CheckEnemyOnMesh() {
        if (!enemy_) return;
        SceneObject& o = enemy_->Object();
        const std::optional<Vec3> start = StandPoint(o, "the enemy's start");
        std::vector<std::optional<Vec3>> points;
        // Runs parallel to patrol_: a point without a place to stand keeps its slot as nullopt, so
        // index i means the same object in both lists.
        for (SceneObject* p : patrol_) points.push_back(StandPoint(*p, "the patrol point"));
        if (!start) return;
        enemyStart_ = start;
        for (size_t i = 0; i < patrol_.size(); ++i) {
            if (!points[i]) continue;
            // Asked without the locked doorways, unlike PlayerPath: a locked door does not stop
            // the enemy.
            if (!mesh_->FindPath(*start, *points[i]).complete)
                FaultAt("the enemy cannot walk to the patrol point from his start", *patrol_[i], *points[i]);
            else
                patrolStands_.push_back({patrol_[i], *points[i]});
        }
    }

    // ---- doors and padlocks ----

    void CheckDoors() {
        const int doorLayer = Layer("DoorMainLayer");
        for (DoorContrScript* d : engine_.FindComponents<DoorContrScript>(true)) {
            SceneObject& leaf = d->Object();
            // The search includes inactive doors, so the summary counts them as well.
            ++doorCount_;
            if (!d->isUnlocked) ++lockedDoorCount_;
            if (!leaf.CompareTag("Door"))
                Fault("the door leaf is tagged " + Quoted(leaf.Tag()) +
                          ", not \"Door\": the player's ray passes it",
                      leaf);
            if (leaf.Layer() != doorLayer)
                Fault("the door leaf is on the layer " + Quoted(engine_.LayerName(leaf.Layer())) +
                          ", not \"DoorMainLayer\"",
                      leaf);
            if (!SolidOf(leaf)) Fault("the door leaf has no collider: the player's ray cannot find it", leaf);
            const SceneObject* frame = nullptr;
            // Climbs from the leaf itself towards the root and stops at the nearest object with
            // EnemyOpenDoor, so the component may sit on the leaf, its frame or anything above.
            for (const SceneObject* p = &leaf; p && !frame; p = p->Parent())
                if (p->GetComponent<EnemyOpenDoor>()) frame = p;
            if (!frame) {
                Fault("the door has no EnemyOpenDoor on its frame: the enemy cannot open it", leaf);
                continue;
            }
            // EnemyOpenDoor drives the first leaf under its object.
            if (DoorContrScript* first = frame->GetComponentInChildren<DoorContrScript>(true); first != d)
                Fault("the EnemyOpenDoor of " + Quoted(frame->Path()) + " opens another leaf, " +
                          Quoted(first->Object().Path()),
                      leaf);
            else if (!TriggerOf(*frame))
                Fault("the door frame has EnemyOpenDoor but no trigger volume", *frame);
        }
    }

    void CheckPadlocks() {
        const int lockLayer = Layer("LockLayer");
        for (LockControl* l : engine_.FindComponents<LockControl>(true)) {
            SceneObject& o = l->Object();
            if (!o.CompareTag("Lock"))
                Fault(
                    "the padlock is tagged " + Quoted(o.Tag()) + ", not \"Lock\": the player's ray passes it",
                    o);
            if (o.Layer() != lockLayer)
                Fault("the padlock is on the layer " + Quoted(engine_.LayerName(o.Layer())) +
                          ", not \"LockLayer\"",
                      o);
            if (!SolidOf(o)) Fault("the padlock has no collider: the player's ray cannot find it", o);
            // Starts at the padlock's parent, so a DoorContrScript on the padlock itself does not
            // count as the door it hangs on.
            DoorContrScript* door =
                o.Parent() ? o.Parent()->GetComponentInParent<DoorContrScript>() : nullptr;
            if (!door) {
                Fault("the padlock is not on a door leaf", o);
                continue;
            }
            // Only a padlock on a locked door goes into padlocks_, which GoalSteps offers as the
            // exit. One on an open door is a fault and never a goal.
            if (door->isUnlocked)
                Fault("the padlock hangs on a door that is not locked (DoorContrScript.isUnlocked is true)",
                      o);
            else
                padlocks_.push_back(&o);
        }
    }

    // ---- floors, minimap, hiding places ----

    void CheckFloors() {
        // Indexed by the floor number itself, so slot 0 is not used. Several triggers may share a
        // number, as a floor made of two volumes does; what counts is that both numbers turn up.
        bool floor[3] = {false, false, false};
        for (CurFloorScript* f : engine_.FindComponents<CurFloorScript>(true)) {
            SceneObject& o = f->Object();
            if (!TriggerOf(o)) {
                Fault("the floor trigger has no trigger volume", o);
                continue;
            }
            if (f->floorNumber == 1 || f->floorNumber == 2)
                floor[f->floorNumber] = true;
            else
                Fault("the floor trigger has floorNumber " + std::to_string(f->floorNumber) +
                          "; the houses have floors 1 and 2",
                      o);
        }
        // A trigger rejected above did not mark its floor, so if it was the only one for floor 2,
        // the level gets two faults: one for the object and one for the floor.
        for (int n = 1; n <= 2; ++n)
            if (!floor[n])
                Fault("no floor trigger for floor " + std::to_string(n) + " (CurFloorScript floorNumber " +
                      std::to_string(n) + " on a trigger volume)");
    }

    void CheckMinimap() {
        if (engine_.FindComponents<MinimapCameraScript>(true).empty())
            Fault("no minimap camera: a MinimapCameraScript (prefab \"minimap\")");
    }

    void CheckHidingPlaces() {
        for (HidingCam* h : engine_.FindComponents<HidingCam>(true)) {
            SceneObject& o = h->Object();
            // The tests run in turn and each ends with `continue`, so one place gets one fault,
            // and just the places that pass them reach hiding_. Their floor and mesh are looked at
            // later, in CheckFairness.
            if (o.Name() != "Bed") {
                Fault("the hiding place is named " + Quoted(o.Name()) +
                          ", not \"Bed\": the player never gets the hide button",
                      o);
                continue;
            }
            if (!TriggerOf(o)) {
                Fault("the hiding place has no trigger volume", o);
                continue;
            }
            if (!o.ActiveInHierarchy()) {
                Fault("the hiding place is inactive", o);
                continue;
            }
            hiding_.push_back(&o);
        }
        // Also true when each hiding place failed a test above; this line then comes on top of
        // those faults.
        if (hiding_.empty())
            Fault("no hiding place: a HidingCam on a trigger volume named \"Bed\" (prefab \"bed\")");
    }

    // ---- goals ----

    /// The one object of a goal: present, active, with its trigger volume.
    SceneObject* GoalObject(const std::string& name, const char* prefab) {
        // Null only if no object has the name. An inactive object or one without a trigger is
        // still returned after its fault, so that CheckRoute can also say whether it can be
        // reached.
        const std::vector<SceneObject*> all = engine_.FindAllByName(name, true);
        const std::string rule = "level " + std::to_string(level_) + " needs it";
        if (all.empty()) {
            Fault("no object named " + Quoted(name) + " (prefab " + Quoted(prefab) + "); " + rule);
            return nullptr;
        }
        for (size_t i = 1; i < all.size(); ++i) Fault("a second object named " + Quoted(name), *all[i]);
        SceneObject* o = all.front();
        if (!o->ActiveInHierarchy()) Fault(Quoted(name) + " is inactive", *o);
        if (!TriggerOf(*o))
            Fault(Quoted(name) + " has no trigger volume: the player never walks into it", *o);
        return o;
    }

    // Silent without a controller, because CheckPlayer has already named that and an unset field
    // would add nothing.
    void RequireReference(const Ref<SceneObject>& ref, const char* field, const char* what) {
        if (!fpc_ || ref) return;
        Fault(std::string("FirstPersonController.") + field + " is not set (" + what + "); level " +
                  std::to_string(level_) + " needs it",
              fpc_->Object());
    }

    // Adds the step even when `o` is null. Leaving it out would make CheckRoute walk straight to
    // the next goal and measure a way the player never takes; the empty step ends the route
    // instead.
    void AddStep(std::vector<RouteStep>& route, std::string what, SceneObject* o) {
        RouteStep step{std::move(what), {}};
        if (o) step.places.push_back({o, Vec3(0.0f)});
        route.push_back(std::move(step));
    }

    /// What the level's win rule needs, in the order the player reaches it.
    std::vector<RouteStep> GoalSteps() {
        std::vector<RouteStep> route;
        switch (level_) {
            case 1:
            case 6:
            case 12: {
                goalText_ = "key, then the padlocked exit";
                AddStep(route, "the key", GoalObject("Key", "key"));
                if (padlocks_.empty())
                    Fault("no padlocked door (prefab \"lockeddoor\"); level " + std::to_string(level_) +
                          " needs one");
                // Opening any padlock wins these levels, so the exit must be the only one; a locked door
                // the enemy takes as a shortcut has no padlock.
                if (padlocks_.size() > 1)
                    for (SceneObject* p : padlocks_)
                        Fault(std::to_string(padlocks_.size()) +
                                  " padlocks; opening any of them wins level " + std::to_string(level_) +
                                  ", so it has one, on the exit",
                              *p);
                // The padlocks are alternatives within one step, not steps after each other;
                // CheckRoute takes the one with the shortest way. Without a padlock the step stays
                // empty and the route ends at the key.
                RouteStep exit{"a padlock of a locked door", {}};
                for (SceneObject* p : padlocks_) exit.places.push_back({p, Vec3(0.0f)});
                route.push_back(std::move(exit));
                break;
            }
            case 3:
            case 4:
            case 13:
                goalText_ = "item, then the switch-off zone";
                AddStep(route, "the item for switching off",
                        GoalObject("ItemForDisactivate", "deactivateitem"));
                AddStep(route, "the switch-off zone", GoalObject("DisActivateObj", "deactivatezone"));
                // fpc_ may be null here. The empty reference stands in for the field then, and
                // RequireReference returns before looking at it.
                RequireReference(fpc_ ? fpc_->deactivationObject : Ref<SceneObject>(), "deactivationObject",
                                 "the thing switched off");
                break;
            case 5:
            case 11:
                goalText_ = "item, then the activation zone";
                AddStep(route, "the item for activation", GoalObject("ItemForActivate", "activateitem"));
                AddStep(route, "the activation zone", GoalObject("ActivateObj", "activatezone"));
                RequireReference(fpc_ ? fpc_->activationObject : Ref<SceneObject>(), "activationObject",
                                 "what shows while it runs");
                break;
            case 15:
                // The last level has one more requirement and then shares the loot goals of the
                // default case.
                RequireReference(fpc_ ? fpc_->finalEscapeObject : Ref<SceneObject>(), "finalEscapeObject",
                                 "what shows in the final escape");
                [[fallthrough]];
            default:
                // Reached by levels 2, 7 to 10, 14 and 15. A new level number lands here unless it
                // gets a case above.
                goalText_ = "loot, then Home";
                AddStep(route, "the loot", GoalObject("Loot", "loot"));
                AddStep(route, "the way home", GoalObject("Home", "home"));
                break;
        }
        return route;
    }

    // ---- the navigation mesh ----

    /// The static pieces the navigation bake is made of (the same choice as NavSystem's), kept as boxes
    /// for the inside test and as triangles for the player's own mesh.
    void CollectSolids() {
        // Player and Enemy are left out whatever the scene says; the scene's excludeLayers can
        // only add to them. Entries that are not strings or name no layer are passed over.
        uint32_t excluded = Bit("Player") | Bit("Enemy");
        const Json& settings = engine_.SceneSettings();
        if (settings.contains("navigation") && settings["navigation"].is_object()) {
            const Json& nav = settings["navigation"];
            if (auto ex = nav.find("excludeLayers"); ex != nav.end() && ex->is_array())
                for (const Json& n : *ex)
                    if (n.is_string())
                        if (int l = engine_.LayerByName(n.get<std::string>()); l >= 0) excluded |= 1u << l;
        }
        // The floor rays thus hit the same layers that the bake uses, and an object on the
        // player's or the enemy's layer is never taken for the floor.
        floorMask_ = ~excluded;
        for (Collider* c : engine_.FindComponents<Collider>()) {
            // Triggers can be walked through and a CharacterMover belongs to someone who walks, so
            // neither is part of the house. An object with a Rigidbody is left out just below, as
            // it may move after the bake.
            if (!c->IsActiveAndEnabled() || c->isTrigger || dynamic_cast<CharacterMover*>(c)) continue;
            const SceneObject& o = c->Object();
            if (o.GetComponent<Rigidbody>() || (excluded >> o.Layer()) & 1u) continue;
            const ShapeDesc shape = c->Shape();
            // The shape's centre is given relative to the object, so it is turned with the object
            // before its position is added.
            const Vec3 at = o.Position() + o.Rotation() * shape.center;
            // Boxes go into both stores, meshes into the triangles alone, as the inside test in
            // SolidAt works on boxes. Other shapes go into neither.
            if (shape.type == ShapeType::Box) {
                solids_.push_back({&o, at, o.Rotation(), shape.halfExtents});
                playerGeometry_.AddOrientedBox(at, shape.halfExtents, o.Rotation());
            } else if (shape.type == ShapeType::Mesh) {
                playerGeometry_.AddMesh(shape.vertices, shape.indices,
                                        glm::translate(Mat4(1.0f), at) * glm::mat4_cast(o.Rotation()));
            }
        }
    }

    // Returns `otherwise` for a missing key and for a value that is not a number, so a badly typed
    // setting falls back to the default.
    static float Number(const Json& o, const char* key, float otherwise) {
        auto it = o.find(key);
        return it != o.end() && it->is_number() ? it->get<float>() : otherwise;
    }

    /// The level's mesh baked again with every locked leaf standing as a wall: exact where the box
    /// query is not (below). Baked on first need only; null if it cannot be baked.
    const NavMesh* PlayerMesh() {
        // As with the default interface, the flag remembers a failed bake, so it is not repeated.
        // It also makes sure that the locked leaves below are added to playerGeometry_ just once.
        if (playerMeshTried_) return playerMesh_ ? &*playerMesh_ : nullptr;
        playerMeshTried_ = true;
        // Adds the locked leaves to the pieces gathered by CollectSolids. Leaves of doors that
        // aren't locked are not added, since the player can open those.
        for (DoorContrScript* d : engine_.FindComponents<DoorContrScript>(true)) {
            if (d->isUnlocked) continue;
            const SceneObject& leaf = d->Object();
            if (const Collider* c = SolidOf(leaf)) {
                const ShapeDesc shape = c->Shape();
                if (shape.type == ShapeType::Box)
                    playerGeometry_.AddOrientedBox(leaf.Position() + leaf.Rotation() * shape.center,
                                                   shape.halfExtents, leaf.Rotation());
            }
        }
        const Json& settings = engine_.SceneSettings();
        const Json nav = settings.contains("navigation") && settings["navigation"].is_object()
                             ? settings["navigation"]
                             : Json::object();
        NavBakeSettings b;
        // Each value falls back to the one NavBakeSettings starts with. The settings are read from
        // the level itself, so that this mesh differs from the level's by the door leaves and not
        // by the walker's size.
        b.agentRadius = Number(nav, "agentRadius", b.agentRadius);
        b.agentHeight = Number(nav, "agentHeight", b.agentHeight);
        b.agentClimb = Number(nav, "agentClimb", b.agentClimb);
        b.agentMaxSlope = Number(nav, "agentMaxSlope", b.agentMaxSlope);
        b.cellSize = Number(nav, "cellSize", b.cellSize);
        b.cellHeight = Number(nav, "cellHeight", b.cellHeight);
        // The reason for a failure is not asked for: PlayerPath then keeps the answer of the box
        // query.
        playerMesh_ = NavMesh::Bake(playerGeometry_.Vertices(), playerGeometry_.Indices(), b, nullptr);
        return playerMesh_ ? &*playerMesh_ : nullptr;
    }

    /// The wall or furniture `p` is buried in, or null. A point on a face is outside (a patrol point may
    /// stand against a wall) unless it is on the face between two pieces, as in a wall built of each
    /// room's half: then the points just around it are all inside one piece or the other.
    const SceneObject* SolidAt(Vec3 p) const {
        constexpr float kInset = 0.01f;   // metres: deeper than this is inside
        constexpr float kAround = 0.05f;  // metres to the points looked at around it
        auto inside = [&](Vec3 q, float inset) -> const SceneObject* {
            for (const SolidBox& b : solids_)
                if (b.Contains(q, inset)) return b.object;
            return nullptr;
        };
        // The clear case first: deeper than 1 cm inside one piece. The rest is for a point on the
        // face between two pieces. Take halves 0.1 m thick that meet at x = 0 and a point there:
        // it is not 1 cm deep in either, but x = 0.05 and x = -0.05 each lie in one half, so it is
        // buried.
        if (const SceneObject* o = inside(p, kInset)) return o;
        const Vec3 around[] = {{kAround, 0, 0}, {-kAround, 0, 0}, {0, 0, kAround}, {0, 0, -kAround}};
        const SceneObject* first = nullptr;
        for (Vec3 d : around) {
            // The slightly negative inset counts a neighbour lying exactly on a face as inside. In
            // the wall of two halves, the two neighbours along z stay on the shared face and would
            // otherwise look free.
            const SceneObject* o = inside(p + d, -1e-4f);
            // One free neighbour is enough to be outside. On the outer face at x = 0.1 the
            // neighbour at 0.15 is in the open, so a point against a wall passes.
            if (!o) return nullptr;
            if (!first) first = o;
        }
        return first;
    }

    /// Where someone stands to reach `at` (an object's origin unless given): the floor under it, clear of
    /// walls and furniture, snapped onto the mesh. Nullopt after naming the fault.
    std::optional<Vec3> StandPoint(const SceneObject& o, const std::string& role) {
        return StandPointAt(o, role, o.Position());
    }

    std::optional<Vec3> StandPointAt(const SceneObject& o, const std::string& role, Vec3 at) {
        // Casts down from just above the point, against the layers of the bake. The hit, not the
        // object's origin, is the floor that the later tests work from, so an object may hang at
        // any height within the ray's reach.
        const std::optional<RaycastHit> hit =
            physics_->Raycast(at + kUp * kFloorRayLift, -kUp, kFloorRayLength, floorMask_);
        if (!hit) {
            FaultAt(role + " has no floor under it", o, at);
            return std::nullopt;
        }
        const Vec3 floor = hit->point;
        // Looks at two heights above the floor, so that both a low piece and one higher up are
        // noticed. The first one found is named, and the point is given up.
        for (float h : {LevelChecker::kClearLow, LevelChecker::kClearHigh})
            if (const SceneObject* solid = SolidAt(floor + kUp * h)) {
                FaultAt(role + " is inside " + Quoted(solid->Path()), o, at);
                return std::nullopt;
            }
        const Vec3 box{LevelChecker::kOnMeshHorizontal, LevelChecker::kOnMeshVertical,
                       LevelChecker::kOnMeshHorizontal};
        // A search limited to a small box, so that a point deep in a closed corner is not snapped
        // to walkable ground in the next room or on another floor.
        const std::optional<Vec3> near = mesh_->NearestPoint(floor, box);
        // Measured again because a box reaches farther at its corners than along its sides. The
        // extra millimetre takes up rounding for a point right at the limit.
        if (near && Horizontal(*near, floor) <= LevelChecker::kOnMeshHorizontal + 1e-3f &&
            std::abs(near->y - floor.y) <= LevelChecker::kOnMeshVertical)
            return near;
        std::string how;
        // Searched again without a limit, just to tell how far off the place is. If nothing is
        // found the message goes without the distance.
        if (const std::optional<Vec3> far = mesh_->NearestPoint(floor))
            how = ": the nearest walkable point is " + Metres(Horizontal(*far, floor)) + " away";
        FaultAt(role + " is off the navigation mesh" + how, o, floor);
        return std::nullopt;
    }

    /// The player's way between two points on the mesh: the mesh runs through every doorway, but he
    /// cannot open a locked door, so its leaf is a wall to him. The box query keeps out of whole
    /// polygons, and a polygon reaching from a locked doorway deep into a room closes more than the
    /// door; so a way it refuses, where one exists past the doors, is asked again of the mesh baked
    /// with the locked leaves as walls. Empty when there is none.
    NavPath PlayerPath(Vec3 from, Vec3 to) {
        // First the cheap question: a way on the level's mesh that keeps out of the boxes around
        // the locked doors.
        NavPath path = mesh_->FindPath(from, to, lockedDoorways_, false);
        // A complete way is the answer. A failure is final if no door is locked, or if there is no
        // way even with the doors ignored. Just the remaining case, a way that exists only without
        // the boxes, is worth the second bake.
        if (path.complete || lockedDoorways_.empty() || !mesh_->FindPath(from, to).complete) return path;
        if (const NavMesh* exact = PlayerMesh()) return exact->FindPath(from, to);
        return path;
    }

    /// A box around each locked door's leaf (as it stands closed), reaching below the floor so the
    /// walkable polygons of the doorway overlap it rather than touch it.
    void CollectLockedDoorways() {
        constexpr float kSide = 0.1f;   // metres beyond the leaf's faces and edges
        constexpr float kBelow = 0.3f;  // metres under the leaf's foot
        for (DoorContrScript* d : engine_.FindComponents<DoorContrScript>(true)) {
            if (d->isUnlocked) continue;
            const SceneObject& leaf = d->Object();
            const Collider* c = SolidOf(leaf);
            // A locked leaf without a solid collider has no shape to close the doorway with;
            // CheckDoors reports it.
            if (!c) continue;
            const ShapeDesc shape = c->Shape();
            const Quat r = leaf.Rotation();
            const Vec3 at = leaf.Position() + r * shape.center;
            const glm::mat3 axes = glm::mat3_cast(r);
            Vec3 half{0.0f};
            // Adds up how far each turned half axis reaches along the world's axes, which gives
            // the upright box around the leaf. For half extents 0.45 and 0.025 turned by 90
            // degrees about the vertical, x becomes 0.025 and z 0.45; turned by 45 degrees, both
            // become about 0.34.
            for (int i = 0; i < 3; ++i) half += glm::abs(axes[i] * shape.halfExtents[i]);
            // Widened sideways but not in height; only the foot is lowered afterwards. The
            // straight leaf above, 0.025 by 0.45, ends as 0.125 by 0.55.
            NavBlock block = NavBlock::Around(at, half + Vec3(kSide, 0.0f, kSide));
            block.min.y -= kBelow;
            lockedDoorways_.push_back(block);
        }
    }

    /// The point in front of a padlock where the player stands to open it.
    Vec3 PadlockFront(const SceneObject& padlock) const {
        // Flattened so that a tilted padlock does not shift the place up or down or shorten the
        // step away from the door. One that faces straight up or down has no horizontal direction;
        // the point then stays practically at the padlock itself.
        Vec3 facing = padlock.Forward();
        facing.y = 0.0f;
        if (glm::length(facing) > 1e-4f) facing = glm::normalize(facing);
        return padlock.Position() + facing * LevelChecker::kPadlockFront;
    }

    // Works in two passes. The first finds where to stand for each place and names each that has
    // none; the second walks the steps in order, each from where the last one ended. It takes the
    // shortest way for each step by itself and does not weigh one choice against later steps.
    void CheckRoute(std::vector<RouteStep>& route) {
        if (!player_ || !fpc_) return;
        const std::optional<Vec3> start = StandPoint(*player_, "the player's start");
        for (RouteStep& step : route)
            for (RoutePlace& place : step.places) {
                const bool padlock = place.object->GetComponent<LockControl>() != nullptr;
                const std::string role = padlock ? "the front of the padlock" : Quoted(place.object->Name());
                const Vec3 at = padlock ? PadlockFront(*place.object) : place.object->Position();
                if (std::optional<Vec3> p = StandPointAt(*place.object, role, at))
                    place.stand = *p;
                else
                    place.object = nullptr;
            }
        // Comes after the first pass on purpose: without a start there is no way to measure, but
        // the faults of the goals have been named by now.
        if (!start) return;
        playerStart_ = start;
        Vec3 here = *start;
        std::string from = "the player's start";
        // From here on the length is known, if only in part: a route that breaks off keeps the sum
        // up to that step, and the break itself is a fault.
        routeLength_ = 0.0f;
        for (RouteStep& step : route) {
            std::vector<RoutePlace> usable;
            for (const RoutePlace& p : step.places)
                if (p.object) usable.push_back(p);
            if (usable.empty()) return;  // missing or off the mesh: already named
            const RoutePlace* best = nullptr;
            float bestLength = std::numeric_limits<float>::infinity();
            for (const RoutePlace& p : usable) {
                const NavPath path = PlayerPath(here, p.stand);
                if (path.complete && PathLength(path) < bestLength) {
                    bestLength = PathLength(path);
                    best = &p;
                }
            }
            if (!best) {
                // Tells two causes apart for the message. If the mesh has a way once the locked
                // doors are ignored, a door is what shuts the player out; otherwise the mesh
                // itself has a gap.
                bool throughALockedDoor = false;
                for (const RoutePlace& p : usable)
                    if (mesh_->FindPath(here, p.stand).complete) throughALockedDoor = true;
                FaultAt(step.what + " cannot be reached on foot from " + from +
                            (throughALockedDoor ? " without passing a locked door" : ""),
                        *usable.front().object, usable.front().stand);
                return;
            }
            routeLength_ += bestLength;
            // A copy, as `best` points into `usable`, which ends with this turn of the loop. Only
            // goals that were reached get here, so CheckFairness never measures from one that the
            // player can't get to.
            goalStands_.push_back(*best);
            here = best->stand;
            from = step.what;
        }
    }

    // ---- fairness ----

    bool InSight(Vec3 from, Vec3 to) const {
        // The ray is the line between the two floor points lifted by the eye height, so it ends as
        // high above the target as it starts above the enemy.
        const Vec3 d = to - from;
        const float length = glm::length(d);
        // Points this close are in sight by definition, and the division by the length below must
        // not meet a zero.
        if (length < 1e-3f) return true;
        // The two figures must not block the view of each other, and the layers in the enemy's
        // secondSightMask do not block it either. A hit on whatever is left hides the target.
        uint32_t ignore = Bit("Player") | Bit("Enemy");
        if (enemy_) ignore |= enemy_->secondSightMask.bits;
        return !physics_->Raycast(from + kUp * kSightHeight, d / length, length, ~ignore);
    }

    /// Whether the enemy, at a patrol point or on his way to one (from his start to the first, then
    /// from each to any other), has `target` in sight at some moment, within his sight distance.
    bool PatrolSees(Vec3 target) const {
        constexpr float kStep = 0.5f;  // metres between the places looked from along a walk
        // One look from a floor point. The distance is tested first, as it is cheap and saves the
        // ray for targets that are out of range anyway.
        auto sees = [&](Vec3 from) {
            return glm::length(from - target) <= enemy_->sightDistance && InSight(from, target);
        };
        auto walkSees = [&](Vec3 from, Vec3 to) {
            // The enemy's way, so locked doors are not blocked. Each straight piece is looked from
            // at even spacing; the loop starts at 1 because the piece's first corner was the end
            // of the piece before.
            const NavPath path = mesh_->FindPath(from, to);
            for (size_t i = 1; i < path.corners.size(); ++i) {
                const Vec3 p0 = path.corners[i - 1], p1 = path.corners[i];
                // Rounded down, so the spacing may exceed half a metre: 1.7 m gives 3 looks about
                // 0.57 m apart. At least one look is made, so a piece of 0.3 m is seen from its
                // end. The very first corner is left to the callers: patrol stands are tested on
                // their own below, the enemy's start in CheckFairness.
                const int n = std::max(1, static_cast<int>(glm::length(p1 - p0) / kStep));
                for (int k = 1; k <= n; ++k)
                    if (sees(glm::mix(p0, p1, static_cast<float>(k) / static_cast<float>(n)))) return true;
            }
            return false;
        };
        for (const RoutePlace& p : patrolStands_)
            if (sees(p.stand)) return true;
        // patrolStands_ leaves out points that he can't stand at or walk to, so its first entry
        // may be a later point of the round. Comparing the objects makes sure that this really is
        // the first leg before it is walked.
        if (enemyStart_ && !enemy_->patrolPoints.empty() && !patrolStands_.empty() &&
            patrolStands_.front().object == enemy_->patrolPoints.front().Get() &&
            walkSees(*enemyStart_, patrolStands_.front().stand))
            return true;
        // Walks each pair in both directions, so four points make twelve walks. This costs the
        // most and therefore comes last.
        for (const RoutePlace& a : patrolStands_)
            for (const RoutePlace& b : patrolStands_)
                if (&a != &b && walkSees(a.stand, b.stand)) return true;
        return false;
    }

    void CheckFairness() {
        if (!playerStart_) return;
        const Vec3 start = *playerStart_;
        if (enemy_ && enemyStart_) {
            // Measured along the enemy's way, through locked doors too. If there is no way at all
            // the distance says nothing, and no fault is raised for it.
            const NavPath path = mesh_->FindPath(*enemyStart_, start);
            if (path.complete && PathLength(path) < LevelChecker::kEnemyStartDistance)
                Fault("the enemy starts " + Metres(PathLength(path)) + " on foot from the player; at least " +
                          Metres(LevelChecker::kEnemyStartDistance),
                      enemy_->Object());
            if (glm::length(*enemyStart_ - start) <= enemy_->sightDistance && InSight(*enemyStart_, start))
                Fault("the enemy starts in sight of the player's start", enemy_->Object());
        }
        // Asked only if at least one patrol point is usable; otherwise the points have already
        // been named and the rounds can't be judged. PatrolSees uses enemy_ unchecked, so the test
        // for it has to come first.
        if (enemy_ && !patrolStands_.empty() && !PatrolSees(start))
            Fault(
                "the enemy's rounds never have the player's start in sight (no patrol point, no walk between "
                "two): a player who stands still is never found",
                *player_);
        std::vector<Vec3> hidingStands;
        for (const SceneObject* h : hiding_)
            if (std::optional<Vec3> p = StandPoint(*h, "the hiding place")) hidingStands.push_back(*p);
        // Without a usable hiding place each check below would fail for the same reason, which has
        // been reported already.
        if (hidingStands.empty()) return;
        // The shortest way on foot to any hiding place, or infinity if none can be reached.
        // Infinity fails the limit in checkReach like any long distance, and isfinite then chooses
        // the wording.
        auto nearestHiding = [&](Vec3 from) {
            float best = std::numeric_limits<float>::infinity();
            for (Vec3 h : hidingStands) {
                // The player's way, not the enemy's: a bed behind a locked door is of no use to
                // him.
                const NavPath path = PlayerPath(from, h);
                if (path.complete) best = std::min(best, PathLength(path));
            }
            return best;
        };
        auto checkReach = [&](const SceneObject& o, const std::string& what, Vec3 from) {
            const float d = nearestHiding(from);
            if (d <= LevelChecker::kHidingReach) return;
            FaultAt("no hiding place within " + Metres(LevelChecker::kHidingReach) + " on foot of " + what +
                        (std::isfinite(d) ? " (the nearest is " + Metres(d) + ")" : " (none can be reached)"),
                    o, from);
        };
        // The start and each goal on the route need a hiding place near them, as those are the
        // places where the player has to be.
        checkReach(*player_, "the player's start", start);
        for (const RoutePlace& g : goalStands_) checkReach(*g.object, Quoted(g.object->Name()), g.stand);
    }

    // ---- the summary ----

    static std::string Count(size_t n, const char* one, const char* many) {
        // Singular for exactly one: "1 door", but "0 doors".
        return std::to_string(n) + " " + (n == 1 ? one : many);
    }

    void Summarise() {
        std::string s = goalText_;
        // Negative means that CheckRoute never started to measure, and the length is left out.
        if (routeLength_ >= 0.0f) s += " (" + Metres(routeLength_) + " on foot)";
        s += "; " + Count(patrol_.size(), "patrol point", "patrol points");
        s += "; " + Count(static_cast<size_t>(doorCount_), "door", "doors") + ", " +
             std::to_string(lockedDoorCount_) + " locked";
        s += "; " + Count(hiding_.size(), "hiding place", "hiding places");
        s += "; " + Count(engine_.FindAllWithTag("Donut", true).size(), "donut", "donuts");
        s += "; " + Count(engine_.FindAllWithTag("Pick", true).size(), "throwable", "throwables");
        report_.summary = s;
    }

    Engine& engine_;
    LevelReport& report_;
    int level_;
    PhysicsSystem* physics_ = nullptr;
    // Borrowed from the NavSystem, which lives as long as the engine; null when the level has no
    // mesh.
    const NavMesh* mesh_ = nullptr;
    uint32_t floorMask_ = kAllLayers;
    std::vector<SolidBox> solids_;
    std::vector<NavBlock> lockedDoorways_;
    std::optional<BuiltScene> defaultInterface_;
    bool defaultInterfaceTried_ = false;
    // Filled in two stages: the static pieces by CollectSolids, then the locked leaves by
    // PlayerMesh right before its bake.
    NavGeometry playerGeometry_;
    std::optional<NavMesh> playerMesh_;
    bool playerMeshTried_ = false;

    SceneObject* player_ = nullptr;
    FirstPersonController* fpc_ = nullptr;
    SceneObject* canvas_ = nullptr;
    EnemyControl* enemy_ = nullptr;
    std::vector<SceneObject*> patrol_;
    std::vector<SceneObject*> padlocks_;  // on locked doors
    std::vector<SceneObject*> hiding_;
    int doorCount_ = 0;
    int lockedDoorCount_ = 0;
    std::string goalText_;

    std::optional<Vec3> playerStart_;
    std::optional<Vec3> enemyStart_;
    // The patrol points the enemy can reach, in their order in patrol_ but without the unusable
    // ones, so the indices of the two lists don't match.
    std::vector<RoutePlace> patrolStands_;
    std::vector<RoutePlace> goalStands_;
    // -1 stands for "not measured", which a real length can't be.
    float routeLength_ = -1.0f;
};

}  // namespace

// ---- LevelReport ----

std::string LevelReport::FaultLine(const LevelFault& fault) const {
    // Builds "label: what, at path (1.00, 0.00, -2.50)". Path and position are each left out when
    // unknown, and without both the line ends after the message.
    std::string line = fileLabel + ": " + fault.what;
    if (!fault.objectPath.empty() || fault.position) {
        line += ", at";
        if (!fault.objectPath.empty()) line += " " + fault.objectPath;
        if (fault.position) {
            // snprintf cuts off what doesn't fit, so an object lost at an enormous coordinate
            // shortens the line instead of overrunning the buffer.
            char buf[96];
            std::snprintf(buf, sizeof buf, " (%.2f, %.2f, %.2f)", static_cast<double>(fault.position->x),
                          static_cast<double>(fault.position->y), static_cast<double>(fault.position->z));
            line += buf;
        }
    }
    return line;
}

std::vector<std::string> LevelReport::Lines() const {
    std::vector<std::string> out;
    for (const LevelFault& f : faults) out.push_back(FaultLine(f));
    // The result is never empty: either one line per fault or this single line, so a caller can
    // print it as it is.
    if (out.empty()) out.push_back(fileLabel + ": passes: " + summary);
    return out;
}

// ---- LevelChecker ----

LevelChecker::LevelChecker(fs::path contentDir) : contentDir_(std::move(contentDir)) {}

std::optional<std::vector<std::string>> LevelChecker::ListedLevels(std::string* error) const {
    // Declared before the engine and so destroyed after it; the engine holds a reference to the
    // store. Nothing but the project is loaded here, so the game's types are not needed.
    ScratchPrefs prefs;
    EngineConfig cfg;
    cfg.headless = true;
    cfg.contentDir = contentDir_;
    Engine engine(cfg);
    engine.SetPrefs(&prefs.Store());
    if (!engine.Scenes().LoadProject(error)) return std::nullopt;
    std::vector<std::string> levels;
    // Keeps the project's order and drops scenes that aren't levels, such as one whose name gives
    // no number. A project without levels yields an empty list, while nullopt means that the
    // project itself could not be loaded.
    for (const std::string& name : engine.Scenes().SceneList())
        if (std::optional<int> n = FirstPersonController::ParseLevelNumber(name);
            n && *n >= kFirstLevel && *n <= kLastLevel)
            levels.push_back(name);
    return levels;
}

LevelReport LevelChecker::Check(const std::string& sceneName) const {
    LevelReport report;
    report.sceneName = sceneName;
    // The label is the content folder's own name plus the scene file, with forward slashes on any
    // platform. A path such as "a/content/" has an empty last part, so its parent is taken, and
    // the label starts with "content/" either way.
    fs::path folder = contentDir_.lexically_normal();
    if (folder.filename().empty()) folder = folder.parent_path();
    report.fileLabel = (folder.filename() / (sceneName + ".json")).generic_string();

    // Tested before an engine is built, as the win rule is chosen by this number and a scene
    // without one can't be judged.
    const std::optional<int> level = FirstPersonController::ParseLevelNumber(sceneName);
    if (!level || *level < kFirstLevel || *level > kLastLevel) {
        report.faults.push_back({"the scene name is not a level number from 1 to 15", {}, std::nullopt});
        return report;
    }

    // Outlives the engine below, which holds a reference to its store. Each call gets its own
    // folder and its own engine, so one level's check can't affect the next.
    ScratchPrefs prefs;
    EngineConfig cfg;
    cfg.headless = true;
    cfg.contentDir = contentDir_;
    Engine engine(cfg);
    engine.SetPrefs(&prefs.Store());
    std::string err;
    if (!engine.Scenes().LoadProject(&err)) {
        report.faults.push_back({"project refused: " + err, {}, std::nullopt});
        return report;
    }
    RunOptions options;
    options.headless = true;
    // Both come before the scene is loaded, because its components are built from the registered
    // types.
    SetupEngine(engine, options);
    RegisterGameTypes(engine.Types());
    if (!engine.LoadSceneNow(sceneName, &err)) {
        report.faults.push_back({"refused: " + err, {}, std::nullopt});
        return report;
    }
    // A fault of the checker itself is reported as one more fault of the level, never a crash of CI.
    try {
        // The inspection is a temporary that ends with this statement, well before the engine
        // whose objects it points to. It writes straight into `report`, so the faults found before
        // an exception are kept.
        Inspection(engine, report, *level).Run();
    } catch (const std::exception& e) {
        report.faults.push_back({std::string("the check stopped: ") + e.what(), {}, std::nullopt});
    }
    return report;
}

}  // namespace hh
