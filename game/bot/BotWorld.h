#pragma once
// What the bot reads of a level: the player, the enemy, the doors (their
// doorways, whether they stand open, whether the player may open them), the
// hiding places, food and throwables, and the navigation mesh. Read only:
// nothing here writes a field or moves an object.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/nav/NavMesh.h"

namespace hh {

class Engine;
class SceneObject;
class FirstPersonController;
class EnemyControl;
class DoorContrScript;
class HidingCam;

struct BotDoor {
    Ref<DoorContrScript> door;  // on the leaf
    Ref<SceneObject> leaf;
    Ref<SceneObject> frame;  // the leaf's parent: origin on the floor mid-doorway, +z the near side
    NavBlock doorway;        // the opening the closed leaf fills, world space

    bool Valid() const { return door && leaf && frame; }
    bool Locked() const;
    /// The leaf has swung far enough to walk past (the animation may still be running).
    bool Open() const;
    /// Degrees the leaf stands turned from closed.
    float Swing() const;
    /// Where a ray from the eyes should meet the closed leaf: its middle at 1.2 m.
    Vec3 AimPoint() const;
    /// The frame's +z, flat: the side the leaf swings away from.
    Vec3 Front() const;
};

struct BotHidingPlace {
    Ref<SceneObject> zone;  // the trigger volume named "Bed"
    Vec3 standAt{0.0f};     // its middle, on the mesh
};

class BotWorld {
public:
    /// Half the thickness of a doorway's box across the wall, metres: walls are 0.2 m thick.
    static constexpr float kDoorwayHalfDepth = 0.15f;

    explicit BotWorld(Engine& engine) : engine_(engine) {}

    /// Finds the level's pieces again (a scene was loaded). False when there is no player yet.
    bool Refresh();

    FirstPersonController* Player() const;
    EnemyControl* Enemy() const;
    const NavMesh* Mesh() const;
    Engine& GetEngine() const { return engine_; }

    Vec3 Feet() const;  // the player's origin: his feet
    Vec3 Eye() const;   // the camera
    float Yaw() const;  // degrees, 0 facing +z
    float Pitch() const;

    std::vector<BotDoor>& Doors() { return doors_; }
    const std::vector<BotDoor>& DoorList() const { return doors_; }
    /// The doorways of locked doors, for planning around them; `except` is left out.
    std::vector<NavBlock> LockedDoorways(const BotDoor* except = nullptr) const;
    /// The hiding places that exist now.
    std::vector<BotHidingPlace> HidingPlaces() const;
    /// The shown object of that name, nearest to the player's feet, or none.
    SceneObject* Nearest(std::string_view name) const;
    /// Active objects tagged "Pick" lying loose (not carried).
    std::vector<SceneObject*> Throwables() const;

    /// Places to run to, spread over the walkable floor (one per 1.5 m square of the mesh, from its
    /// triangles' middles), found when the scene was refreshed.
    const std::vector<Vec3>& Spots() const { return spots_; }
    /// Whether a straight line from `from` to `to` passes no solid thing of the level (doors and
    /// furniture included; the player, the enemy and carried things left out).
    bool ClearLine(Vec3 from, Vec3 to) const;

    /// `p` (a point on the floor) moved away from walls and furniture closer than `clearance`
    /// metres, looked for at knee and chest height in eight directions: the mesh keeps its own
    /// (smaller) agent radius from walls, the player's capsule needs more.
    Vec3 AwayFromWalls(Vec3 p, float clearance) const;

    /// A point of the mesh near `p` (within the mesh's snapping box), or none.
    std::optional<Vec3> OnMesh(Vec3 p) const;
    /// Walking metres between two points avoiding the locked doorways; +infinity if none.
    float WalkLength(Vec3 from, Vec3 to) const;
    /// Walking metres for the enemy, who opens every door.
    float EnemyWalkLength(Vec3 from, Vec3 to) const;

private:
    uint32_t SolidMask() const;

    Engine& engine_;
    Ref<SceneObject> playerObject_;
    Ref<SceneObject> enemyObject_;
    std::vector<BotDoor> doors_;
    std::vector<Vec3> spots_;
};

}  // namespace hh
