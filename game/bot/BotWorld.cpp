/*
 * Looks up the level's objects and answers questions about them for the bot. Refresh must run
 * after a scene load: it stores references to the player, the enemy and the doors, and samples the
 * mesh into spots. The other queries read the present state through those references or search the
 * engine again, so a door unlocked later is seen without a refresh. Walking distances come from
 * the navigation mesh, and clear lines and wall clearance from physics rays that share one layer
 * mask. When a piece is absent, the queries fall back to null, an empty list, a default value or
 * infinity.
 */
#include "game/bot/BotWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/bot/BotRoute.h"
#include "game/enemy/EnemyControl.h"
#include "game/player/FirstPersonController.h"
#include "game/player/HidingCam.h"
#include "game/world/DoorContrScript.h"

namespace hh {

namespace {

constexpr float kOpenSwing = 60.0f;  // degrees: past this a 1 m doorway leaves room to walk by

// Gives the axis-aligned world box around a box stated in the frame's own axes. The three low bits
// of i pick the low or high side on x, y and z, which visits all eight corners. The box starts
// inside out, so the first corner sets both ends. A frame turned 45 degrees gets a box wider than
// its opening: 1 by 0.3 m becomes about 0.92 by 0.92. The frame's scale is not applied.
NavBlock BoxOf(const SceneObject& frame, Vec3 localMin, Vec3 localMax) {
    NavBlock b{Vec3(std::numeric_limits<float>::max()), Vec3(std::numeric_limits<float>::lowest())};
    const Vec3 origin = frame.Position();
    const Quat rotation = frame.Rotation();
    for (int i = 0; i < 8; ++i) {
        const Vec3 local((i & 1) ? localMax.x : localMin.x, (i & 2) ? localMax.y : localMin.y,
                         (i & 4) ? localMax.z : localMin.z);
        const Vec3 p = origin + rotation * local;
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

}  // namespace

// A door whose script is gone counts as not locked.
bool BotDoor::Locked() const {
    return door && !door->isUnlocked;
}

float BotDoor::Swing() const {
    if (!leaf) return 0.0f;
    const Quat q = leaf->LocalRotation();
    // The w of a unit quaternion is the cosine of half the angle, so 0.866 gives 60 degrees. The
    // sign is dropped because q and -q are the same rotation, and the clamp keeps rounding above 1
    // from making acos return NaN. The result has no direction: both ways of swinging read
    // positive.
    return glm::degrees(2.0f * std::acos(std::clamp(std::abs(q.w), 0.0f, 1.0f)));
}

bool BotDoor::Open() const {
    return Swing() > kOpenSwing;
}

Vec3 BotDoor::AimPoint() const {
    if (!frame) return Vec3(0.0f);
    // Measured from the frame and not the leaf, so the point stays put while the leaf turns.
    return frame->Position() + frame->Rotation() * Vec3(0.0f, 1.2f, 0.0f);
}

Vec3 BotDoor::Front() const {
    if (!frame) return Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 f = frame->Rotation() * Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 flat(f.x, 0.0f, f.z);
    // A frame tipped until its +z is nearly vertical has no flat direction, and normalizing a zero
    // vector would give NaN.
    return glm::length(flat) > 1e-4f ? glm::normalize(flat) : Vec3(0.0f, 0.0f, 1.0f);
}

bool BotWorld::Refresh() {
    playerObject_.Reset(engine_.FindWithTag("Player"));
    // Cleared first, so a level without an enemy does not keep the last one.
    enemyObject_.Reset();
    if (EnemyControl* e = engine_.FindComponent<EnemyControl>()) enemyObject_.Reset(&e->Object());
    doors_.clear();
    for (DoorContrScript* d : engine_.FindComponents<DoorContrScript>(true)) {
        SceneObject& leaf = d->Object();
        SceneObject* frame = leaf.Parent();
        // The doorway is measured in the parent's axes, so a leaf without a parent cannot be
        // described.
        if (!frame) continue;
        BotDoor door;
        door.door.Reset(d);
        door.leaf.Reset(&leaf);
        door.frame.Reset(frame);
        door.doorway = BoxOf(*frame, {-0.5f, 0.0f, -kDoorwayHalfDepth}, {0.5f, 2.0f, kDoorwayHalfDepth});
        doors_.push_back(door);
    }
    spots_.clear();
    if (const NavMesh* mesh = Mesh()) {
        std::vector<Vec3> tris;
        mesh->DebugTriangles(tris);
        constexpr float kSpotCell = 1.5f;  // metres
        std::vector<std::pair<int, int>> taken;
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
            const Vec3 c = (tris[i] + tris[i + 1] + tris[i + 2]) / 3.0f;
            // Cells on different floors differ by the rounded height too.
            const std::pair<int, int> cell{
                static_cast<int>(std::floor(c.x / kSpotCell)) * 64 + static_cast<int>(std::floor(c.y / 2.0f)),
                static_cast<int>(std::floor(c.z / kSpotCell))};
            // The first triangle met in a cell supplies its spot; later ones there are passed
            // over.
            if (std::find(taken.begin(), taken.end(), cell) != taken.end()) continue;
            taken.push_back(cell);
            spots_.push_back(c);
        }
    }
    // The doors, the enemy and the spots are filled in even when this returns false.
    return Player() != nullptr;
}

uint32_t BotWorld::SolidMask() const {
    uint32_t mask = kAllLayers;
    for (const char* layer : {"Player", "Enemy", "Carried", "Zone", "UI"}) {
        const int l = engine_.LayerByName(layer);
        // A negative index names no layer, so there is no bit to clear for it.
        if (l >= 0) mask &= ~LayerBit(l);
    }
    return mask;
}

// Each ray that hits pushes the point back by the part of the clearance the wall takes up. The
// result is not snapped to the mesh again, and without physics the point comes back unchanged.
Vec3 BotWorld::AwayFromWalls(Vec3 p, float clearance) const {
    PhysicsSystem* physics = PhysicsSystem::Of(engine_);
    if (!physics) return p;
    const uint32_t mask = SolidMask();
    Vec3 push(0.0f);
    for (float height : {0.5f, 1.3f}) {
        for (int i = 0; i < 8; ++i) {
            const float a = glm::radians(45.0f * static_cast<float>(i));
            const Vec3 dir(std::sin(a), 0.0f, std::cos(a));
            if (auto hit = physics->Raycast(p + Vec3(0.0f, height, 0.0f), dir, clearance, mask))
                push -= dir * (clearance - hit->distance);
        }
    }
    // Two walls facing each other push both ways: the sum keeps to the middle.
    const float len = glm::length(push);
    // One wall is met by several rays at both heights, so the sum can overshoot. With a clearance
    // of 0.5 and a long wall 0.2 away, the pushes add up to about 1.2 and are cut to 0.5.
    if (len > clearance) push *= clearance / len;
    return p + push;
}

bool BotWorld::ClearLine(Vec3 from, Vec3 to) const {
    PhysicsSystem* physics = PhysicsSystem::Of(engine_);
    if (!physics) return true;
    const Vec3 d = to - from;
    const float length = glm::length(d);
    // Returning here also avoids dividing by a zero length below.
    if (length < 1e-3f) return true;
    return !physics->Raycast(from, d / length, length, SolidMask()).has_value();
}

FirstPersonController* BotWorld::Player() const {
    return playerObject_ ? playerObject_->GetComponent<FirstPersonController>() : nullptr;
}

// An inactive enemy reads as none, but the reference is kept, so it is found again once active.
EnemyControl* BotWorld::Enemy() const {
    return enemyObject_ && enemyObject_->ActiveInHierarchy() ? enemyObject_->GetComponent<EnemyControl>()
                                                             : nullptr;
}

const NavMesh* BotWorld::Mesh() const {
    const NavSystem* nav = NavSystem::Of(engine_);
    return nav ? nav->Mesh() : nullptr;
}

Vec3 BotWorld::Feet() const {
    return playerObject_ ? playerObject_->Position() : Vec3(0.0f);
}

Vec3 BotWorld::Eye() const {
    const FirstPersonController* p = Player();
    if (p && p->mainCamera) return p->mainCamera->Position();
    return Feet() + Vec3(0.0f, 1.6f, 0.0f);
}

float BotWorld::Yaw() const {
    return playerObject_ ? BotRoute::YawOf(playerObject_->Forward()) : 0.0f;
}

float BotWorld::Pitch() const {
    const FirstPersonController* p = Player();
    return p ? p->m_MouseLook.Pitch() : 0.0f;
}

// The exception is matched by address, so it must point into this object's own door list; a copy
// of the door would not be left out.
std::vector<NavBlock> BotWorld::LockedDoorways(const BotDoor* except) const {
    std::vector<NavBlock> out;
    for (const BotDoor& d : doors_)
        if (d.Valid() && d.Locked() && &d != except) out.push_back(d.doorway);
    return out;
}

std::vector<BotHidingPlace> BotWorld::HidingPlaces() const {
    std::vector<BotHidingPlace> out;
    for (HidingCam* cam : engine_.FindComponents<HidingCam>()) {
        SceneObject& zone = cam->Object();
        if (zone.Name() != "Bed" || zone.IsDestroying()) continue;
        // The zone's middle may lie over the bed itself: the nearest walkable point beside it.
        const Vec3 centre = zone.Position();
        std::optional<Vec3> at = OnMesh(centre);
        // A zone with no walkable point near it is not offered at all.
        if (!at) continue;
        BotHidingPlace place;
        place.zone.Reset(&zone);
        place.standAt = *at;
        out.push_back(place);
    }
    return out;
}

// Distance is measured in three dimensions, so height counts too; of two equally near objects the
// first found is kept.
SceneObject* BotWorld::Nearest(std::string_view name) const {
    SceneObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (SceneObject* o : engine_.FindAllByName(name, false)) {
        if (!o->ActiveInHierarchy() || o->IsDestroying()) continue;
        const float d = glm::distance(o->Position(), Feet());
        if (d < bestDistance) {
            bestDistance = d;
            best = o;
        }
    }
    return best;
}

std::vector<SceneObject*> BotWorld::Throwables() const {
    std::vector<SceneObject*> out;
    const FirstPersonController* p = Player();
    for (SceneObject* o : engine_.FindAllWithTag("Pick")) {
        if (o->IsDestroying()) continue;
        // The held item is left out only while the player is marked as carrying.
        if (p && p->isCarrying && p->heldItem.Get() == o) continue;
        out.push_back(o);
    }
    return out;
}

std::optional<Vec3> BotWorld::OnMesh(Vec3 p) const {
    const NavMesh* mesh = Mesh();
    if (!mesh) return std::nullopt;
    return mesh->NearestPoint(p);
}

float BotWorld::WalkLength(Vec3 from, Vec3 to) const {
    const NavMesh* mesh = Mesh();
    // Infinity without a mesh makes the goal compare as farther than one that can be reached.
    return mesh ? mesh->PathLength(from, to, LockedDoorways()) : std::numeric_limits<float>::infinity();
}

float BotWorld::EnemyWalkLength(Vec3 from, Vec3 to) const {
    const NavMesh* mesh = Mesh();
    return mesh ? mesh->PathLength(from, to) : std::numeric_limits<float>::infinity();
}

}  // namespace hh
