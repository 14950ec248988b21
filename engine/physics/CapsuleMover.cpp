#include "engine/physics/CapsuleMover.h"

#include <algorithm>
#include <cmath>

namespace hh {
namespace {

constexpr float kEpsilon = 1e-5f;    // metres: shorter motions are none
constexpr int kSideIterations = 4;   // slide planes per horizontal move (two walls and a corner)
constexpr int kSlideIterations = 3;  // slide planes when sliding down steep ground
constexpr int kDepenetrateIterations = 4;
// Contact normals with less upward component than this are not "under" the capsule.
constexpr float kBelowY = 0.05f;
// How far a probe ray starts above a contact to read the real surface under a rounded edge contact.
constexpr float kProbeLift = 0.05f;
constexpr float kProbeNudge = 0.01f;

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
Vec3 Horizontal(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

}  // namespace

CapsuleMover::CapsuleMover(PhysicsWorld& world, const CapsuleMoverDesc& desc)
    : world_(&world),
      radius_(std::isfinite(desc.radius) && desc.radius > 0.01f ? desc.radius : 0.01f),
      height_(std::isfinite(desc.height) ? std::max(desc.height, 2.0f * radius_) : 2.0f * radius_),
      skinWidth_(std::isfinite(desc.skinWidth) ? std::clamp(desc.skinWidth, 0.001f, 0.5f * radius_) : 0.01f),
      collideMask_(desc.collideMask),
      position_(Finite(desc.position) ? desc.position : Vec3{0.0f}) {
    SetStepOffset(desc.stepOffset);
    SetSlopeLimit(desc.slopeLimit);
    BodyDesc body;
    body.shape = ShapeDesc::Capsule(radius_, height_);
    body.kind = BodyKind::Kinematic;
    body.position = position_;
    body.layer = std::clamp(desc.layer, 0, kLayerCount - 1);
    body.userData = desc.userData;
    body_ = world_->Add(body);
    contacts_.reserve(8);
    hitsA_.reserve(8);
    hitsB_.reserve(8);
}

CapsuleMover::~CapsuleMover() {
    world_->Remove(body_);
}

void CapsuleMover::SetStepOffset(float metres) {
    if (std::isfinite(metres)) stepOffset_ = std::clamp(metres, 0.0f, 0.5f * height_);
}

void CapsuleMover::SetSlopeLimit(float degrees) {
    if (!std::isfinite(degrees)) return;
    slopeLimit_ = std::clamp(degrees, 0.0f, 89.0f);
    minGroundY_ = std::cos(glm::radians(slopeLimit_)) - 1e-4f;
}

void CapsuleMover::SetPosition(Vec3 position) {
    if (!Finite(position)) return;
    position_ = position;
    velocity_ = Vec3{0.0f};
    grounded_ = false;
    groundNormal_ = kUp;
    world_->Teleport(body_, position_, Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void CapsuleMover::SetEnabled(bool enabled) {
    enabled_ = enabled;
    world_->SetEnabled(body_, enabled);
    if (!enabled) grounded_ = false;
}

QueryFilter CapsuleMover::Filter(bool includeDynamic) const {
    QueryFilter f;
    f.layerMask = collideMask_;
    f.ignore = body_;
    f.includeDynamic = includeDynamic;
    return f;
}

std::optional<RayHit> CapsuleMover::Sweep(Vec3 from, Vec3 direction, float distance) const {
    return world_->CapsuleSweep(from, radius_, height_, direction, distance, Filter(true));
}

// A capsule touching an edge reports a normal pointing from the edge to its axis, tilted however far
// the edge is from the axis. Whether the ground is walkable depends on the surface there instead, so
// read it with a short ray down just past the contact, away from the axis.
Vec3 CapsuleMover::SurfaceNormal(const RayHit& hit, Vec3 centre) const {
    Vec3 away = Horizontal(hit.point - centre);
    const float len = glm::length(away);
    away = len > 1e-4f ? away / len : Vec3{0.0f};
    const Vec3 origin = hit.point + away * kProbeNudge + kUp * kProbeLift;
    if (auto ray = world_->Raycast(origin, -kUp, 2.0f * kProbeLift + skinWidth_, collideMask_, body_)) {
        if (ray->normal.y > 0.0f) return ray->normal;
    }
    return hit.normal;
}

void CapsuleMover::Record(Attempt& a, const RayHit& hit, Vec3 direction, float length) const {
    MoverHit h;
    h.body = hit.body;
    h.userData = hit.userData;
    h.point = hit.point;
    h.normal = hit.normal;
    h.moveDirection = direction;
    h.moveLength = length;
    a.hits->push_back(h);
}

void CapsuleMover::Depenetrate() {
    // Only what the mover cannot push out of its way: dynamic bodies are pushed out by the solver.
    const QueryFilter filter = Filter(false);
    for (int i = 0; i < kDepenetrateIterations; ++i) {
        contacts_.clear();
        world_->CapsuleContacts(position_, radius_, height_, filter, contacts_);
        if (contacts_.empty()) return;
        const auto deepest =
            std::max_element(contacts_.begin(), contacts_.end(),
                             [](const ShapeContact& a, const ShapeContact& b) { return a.depth < b.depth; });
        position_ += deepest->normal * (deepest->depth + 0.1f * skinWidth_);
    }
}

CollisionFlags CapsuleMover::Move(Vec3 motion, float dt) {
    hitsA_.clear();
    hitsB_.clear();
    if (!enabled_) {
        velocity_ = Vec3{0.0f};
        flags_ = CollisionFlags::None;
        return flags_;
    }
    if (!Finite(motion)) motion = Vec3{0.0f};
    const Vec3 start = position_;
    Depenetrate();
    const bool wasGrounded = grounded_;
    const Vec3 horizontal = Horizontal(motion);
    const float horizontalLength = glm::length(horizontal);

    Attempt flat;
    flat.hits = &hitsA_;
    Run(flat, motion, false, wasGrounded);
    Attempt* chosen = &flat;

    // Blocked while walking on the ground: try again lifted by the step offset. The step wins only if
    // it got further and landed on walkable ground.
    Attempt stepped;
    if (flat.blocked && wasGrounded && stepOffset_ > 0.0f && horizontalLength > kEpsilon) {
        stepped.hits = &hitsB_;
        Run(stepped, motion, true, wasGrounded);
        const Vec3 dir = horizontal / horizontalLength;
        const float flatProgress = glm::dot(flat.position - position_, dir);
        const float stepProgress = glm::dot(stepped.position - position_, dir);
        if (!stepped.rejected && stepProgress > flatProgress + 1e-4f) chosen = &stepped;
    }

    position_ = chosen->position;
    flags_ = chosen->flags;
    grounded_ = chosen->grounded;
    groundNormal_ = chosen->grounded ? chosen->groundNormal : kUp;
    velocity_ = dt > 0.0f ? (position_ - start) / dt : Vec3{0.0f};
    world_->SetPose(body_, position_, Quat(1.0f, 0.0f, 0.0f, 0.0f));

    // By index and by copy: the callback may move bodies, even call Move again.
    const std::vector<MoverHit>& hits = *chosen->hits;
    for (std::size_t i = 0; onHit_ && i < hits.size(); ++i) {
        const MoverHit h = hits[i];
        onHit_(h);
    }
    return flags_;
}

void CapsuleMover::Run(Attempt& a, Vec3 motion, bool stepUp, bool wasGrounded) {
    a.position = position_;

    // Upward motion (a jump) first, so a ceiling stops it.
    if (motion.y > kEpsilon) {
        if (auto hit = Sweep(a.position, kUp, motion.y + skinWidth_)) {
            const float travel = std::clamp(hit->distance - skinWidth_, 0.0f, motion.y);
            a.position.y += travel;
            a.flags |= CollisionFlags::Above;
            Record(a, *hit, kUp, travel);
        } else {
            a.position.y += motion.y;
        }
    }

    float stepUsed = 0.0f;
    if (stepUp) {
        // The lift is limited by a ceiling, silently: it is a probe, not a bump.
        const auto hit = Sweep(a.position, kUp, stepOffset_ + skinWidth_);
        stepUsed = hit ? std::clamp(hit->distance - skinWidth_, 0.0f, stepOffset_) : stepOffset_;
        a.position.y += stepUsed;
    }

    SidePass(a, Horizontal(motion));

    const float fall = std::max(0.0f, -motion.y);
    const float snap = (wasGrounded && motion.y <= kEpsilon) ? stepOffset_ : 0.0f;
    DownPass(a, stepUsed, fall, snap);
}

void CapsuleMover::SidePass(Attempt& a, Vec3 horizontal) {
    Vec3 remaining = horizontal;
    Vec3 firstWall{0.0f};
    for (int i = 0; i < kSideIterations; ++i) {
        const float len = glm::length(remaining);
        if (len < kEpsilon) return;
        const Vec3 dir = remaining / len;
        const auto hit = Sweep(a.position, dir, len + skinWidth_);
        if (!hit) {
            a.position += remaining;
            return;
        }
        // Keep skinWidth measured along the normal, not along the motion.
        const float approach = std::max(glm::dot(-dir, hit->normal), 0.2f);
        const float travel = std::clamp(hit->distance - skinWidth_ / approach, 0.0f, len);
        a.position += dir * travel;
        a.flags |= CollisionFlags::Sides;
        Record(a, *hit, dir, travel);
        remaining = dir * (len - travel);

        // A walkable slope met face on: go up along its plane, keeping the horizontal progress.
        if (Walkable(hit->normal) && glm::dot(SurfaceNormal(*hit, a.position), hit->normal) > 0.98f) {
            const Vec3 across = Horizontal(remaining);
            remaining = across - kUp * (glm::dot(hit->normal, across) / hit->normal.y);
            continue;
        }
        // Anything else is a wall, however its contact normal leans: sliding never lifts the capsule
        // (that is what steps are for), so it cannot climb edges or steep slopes.
        a.blocked = true;
        Vec3 wall = Horizontal(hit->normal);
        const float wallLen = glm::length(wall);
        if (wallLen < 1e-3f) return;
        wall /= wallLen;
        remaining = Horizontal(remaining);
        remaining -= wall * glm::dot(remaining, wall);
        // In a corner the slide along one wall runs into the other: stop there.
        if (glm::dot(firstWall, firstWall) > 0.0f && glm::dot(remaining, firstWall) < -kEpsilon) return;
        if (glm::dot(firstWall, firstWall) == 0.0f) firstWall = wall;
    }
}

void CapsuleMover::DownPass(Attempt& a, float stepUsed, float fall, float snap) {
    const float move = stepUsed + fall;
    const float total = move + snap;
    if (total < kEpsilon) return;
    const auto hit = Sweep(a.position, -kUp, total + skinWidth_);
    if (!hit) {
        a.position.y -= move;
        return;
    }
    const float lean = std::max(hit->normal.y, 0.2f);
    const float travel = std::clamp(hit->distance - skinWidth_ / lean, 0.0f, total);
    const bool below = hit->normal.y > kBelowY;
    // A contact normal that is walkable already says enough; probe the surface only when it is not.
    const Vec3 surface = Walkable(hit->normal) ? hit->normal : SurfaceNormal(*hit, a.position - kUp * travel);
    const bool walkable = below && Walkable(surface);

    if (travel > move + kEpsilon) {
        // Only the snap reach found ground: follow it down if it can be stood on, else just fall.
        if (walkable) {
            a.position.y -= travel;
            a.flags |= CollisionFlags::Below;
            a.grounded = true;
            a.groundNormal = surface;
            Record(a, *hit, -kUp, travel);
        } else {
            a.position.y -= move;
        }
        return;
    }

    a.position.y -= travel;
    Record(a, *hit, -kUp, travel);
    if (below) a.flags |= CollisionFlags::Below;
    // Lifted by a step, the capsule's rounded bottom can land on an edge higher than the step offset
    // (the edge touches the side of the cap): measure the step at the contact, from the feet.
    const float feet = position_.y - 0.5f * height_;
    if (stepUsed > 0.0f && hit->point.y > feet + stepOffset_ + 1e-3f) {
        a.rejected = true;
        return;
    }
    if (walkable) {
        a.grounded = true;
        a.groundNormal = surface;
        return;
    }
    if (stepUsed > 0.0f) {
        a.rejected = true;
        return;
    }
    // Too steep to stand on: what is left of the fall slides down along it.
    Vec3 rest{0.0f, -(move - travel), 0.0f};
    rest -= hit->normal * glm::dot(rest, hit->normal);
    SlideDown(a, rest);
}

void CapsuleMover::SlideDown(Attempt& a, Vec3 motion) {
    Vec3 remaining = motion;
    for (int i = 0; i < kSlideIterations; ++i) {
        const float len = glm::length(remaining);
        if (len < kEpsilon) return;
        const Vec3 dir = remaining / len;
        const auto hit = Sweep(a.position, dir, len + skinWidth_);
        if (!hit) {
            a.position += remaining;
            return;
        }
        const float approach = std::max(glm::dot(-dir, hit->normal), 0.2f);
        const float travel = std::clamp(hit->distance - skinWidth_ / approach, 0.0f, len);
        a.position += dir * travel;
        Record(a, *hit, dir, travel);
        if (hit->normal.y > kBelowY) {
            a.flags |= CollisionFlags::Below;
            const Vec3 surface = SurfaceNormal(*hit, a.position);
            if (Walkable(surface)) {
                a.grounded = true;
                a.groundNormal = surface;
                return;
            }
        } else {
            a.flags |= CollisionFlags::Sides;
        }
        remaining = dir * (len - travel);
        remaining -= hit->normal * glm::dot(remaining, hit->normal);
        // Never let the slide carry the capsule upwards.
        remaining.y = std::min(remaining.y, 0.0f);
    }
}

}  // namespace hh
