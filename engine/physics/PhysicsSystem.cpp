/*
 * Ties collider components to bodies in the physics world. Enabling a collider gives it a slot and
 * queues it, and the next Sync creates its body and carries object poses changed since the last
 * one into the world. A fixed step syncs, simulates, writes dynamic poses back to the objects and
 * then delivers trigger events. The slot number travels as the body's userData, which is how hits
 * and events find their collider again.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace hh {

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine) {}

// The movers are reset here because each holds a pointer to world_, which is still alive while the
// destructor body runs and is destroyed only after it.
PhysicsSystem::~PhysicsSystem() {
    // Colliders still alive (engine teardown) must not reach a dead system.
    for (Collider* c : slots_)
        if (c) {
            c->slot_ = 0;
            c->body_ = {};
            if (auto* m = dynamic_cast<CharacterMover*>(c)) m->mover_.reset();
        }
}

PhysicsSystem* PhysicsSystem::Of(Engine& engine) { return engine.GetSystem<PhysicsSystem>(); }

// userData is the slot index plus one, so 5 means slots_[4] and 0 means no collider. A slot that
// has been given up yields null.
Collider* PhysicsSystem::ColliderOf(uint64_t userData) const {
    if (userData == 0 || userData > slots_.size()) return nullptr;
    return slots_[userData - 1];
}

// The slot is assigned before any body exists, because Create copies it into the body. It survives
// Disable and is released only by Forget, so hiding and showing a collider keeps its number.
// Creation itself waits for Sync, which therefore reads the component's fields as they are then.
void PhysicsSystem::Enable(Collider& c) {
    if (c.slot_ == 0) {
        uint32_t slot;
        if (!freeSlots_.empty()) {
            slot = freeSlots_.back();
            freeSlots_.pop_back();
            slots_[slot] = &c;
        } else {
            slot = static_cast<uint32_t>(slots_.size());
            slots_.push_back(&c);
        }
        c.slot_ = slot + 1;
        ++live_;
    }
    if (c.body_.IsValid()) {
        // Shown again: back where its object is now.
        c.syncedPose_ = 0;
        if (auto* m = dynamic_cast<CharacterMover*>(&c); m && m->mover_)
            m->mover_->SetEnabled(true);
        else
            world_.SetEnabled(c.body_, true);
        return;
    }
    // Enabling twice before a Sync must not queue the collider twice.
    if (std::find(pending_.begin(), pending_.end(), &c) == pending_.end()) pending_.push_back(&c);
}

// Taking it off the queue means a collider hidden before its first Sync gets no body. An existing
// body is switched off rather than removed, so Enable can bring it back.
void PhysicsSystem::Disable(Collider& c) {
    std::erase(pending_, &c);
    if (!c.body_.IsValid()) return;
    if (auto* m = dynamic_cast<CharacterMover*>(&c); m && m->mover_)
        m->mover_->SetEnabled(false);
    else
        world_.SetEnabled(c.body_, false);
}

// Drops every reference the system holds to the collider, since the component is about to go away.
// The slot is emptied before it is offered for reuse, and with slot_ at 0 a second call changes
// nothing.
void PhysicsSystem::Forget(Collider& c) {
    std::erase(pending_, &c);
    std::erase(dynamic_, &c);
    if (auto* m = dynamic_cast<CharacterMover*>(&c)) {
        m->mover_.reset();  // removes its capsule
    } else if (c.body_.IsValid()) {
        world_.Remove(c.body_);
    }
    c.body_ = {};
    if (c.slot_) {
        slots_[c.slot_ - 1] = nullptr;
        freeSlots_.push_back(c.slot_ - 1);
        c.slot_ = 0;
        --live_;
    }
}

// Throws the body away and queues a new one, so that changed shape or body settings take effect at
// the next Sync. The slot stays the same. A collider that is not active is left without a body
// until Enable queues it. Character movers keep their capsule.
void PhysicsSystem::Rebuild(Collider& c) {
    if (dynamic_cast<CharacterMover*>(&c)) return;
    bool live = c.IsActiveAndEnabled();
    std::erase(dynamic_, &c);
    if (c.body_.IsValid()) world_.Remove(c.body_);
    c.body_ = {};
    if (live && std::find(pending_.begin(), pending_.end(), &c) == pending_.end()) pending_.push_back(&c);
}

void PhysicsSystem::Create(Collider& c) {
    SceneObject& o = c.Object();
    if (auto* m = dynamic_cast<CharacterMover*>(&c)) {
        CapsuleMoverDesc d;
        d.radius = m->radius;
        d.height = m->height;
        d.stepOffset = m->stepOffset;
        d.slopeLimit = m->slopeLimit;
        d.skinWidth = m->skinWidth;
        d.layer = o.Layer();
        d.collideMask = m->collideWith.bits;
        // The capsule body sits at the shape's centre, so the rotated offset is added here. Other
        // colliders carry the offset inside their shape and place the body at the object's origin.
        d.position = o.Position() + o.Rotation() * m->center;
        d.userData = c.slot_;
        m->mover_ = std::make_unique<CapsuleMover>(world_, d);
        m->body_ = m->mover_->Body();
        m->syncedPose_ = o.PoseVersion();
        // Capturing m is sound because m owns the mover that holds this callback. onHit_ is read
        // at each hit, so a callback set or changed after the capsule was made still takes effect.
        m->mover_->SetHitCallback([this, m](const MoverHit& h) {
            if (!m->onHit_) return;
            CharacterMover::Hit hit;
            hit.collider = ColliderOf(h.userData);
            hit.point = h.point;
            hit.normal = h.normal;
            hit.moveDirection = h.moveDirection;
            hit.moveLength = h.moveLength;
            m->onHit_(hit);
        });
        return;
    }
    BodyDesc d;
    d.shape = c.Shape();
    d.isTrigger = c.isTrigger;
    d.position = o.Position();
    d.rotation = o.Rotation();
    d.layer = o.Layer();
    d.userData = c.slot_;
    // A mesh is static even with a Rigidbody beside it, and so is any shape whose Rigidbody is
    // inactive.
    if (Rigidbody* rb = c.AttachedRigidbody(); rb && rb->IsActiveAndEnabled() && d.shape.type != ShapeType::Mesh) {
        d.kind = rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
        d.mass = rb->mass;
        d.drag = rb->drag;
        d.angularDrag = rb->angularDrag;
        d.useGravity = rb->useGravity;
    } else {
        d.kind = BodyKind::Static;
    }
    c.body_ = world_.Add(d);
    if (!c.body_.IsValid()) {
        // A refused collider has already left the queue, so it is tried again only after another
        // Enable or Rebuild.
        Log::Error("collider on \"" + o.Path() + "\" refused: " + world_.LastError());
        return;
    }
    c.syncedPose_ = o.PoseVersion();
    if (d.kind == BodyKind::Dynamic) dynamic_.push_back(&c);
}

// Runs before each step, query and character move, so that all of them see bodies where game code
// has put the objects. Comparing pose versions lets objects that have not moved be skipped
// cheaply.
void PhysicsSystem::Sync() {
    if (!pending_.empty()) {
        // The queue is emptied before the loop, so creating bodies never works on the list being
        // walked.
        auto batch = std::move(pending_);
        pending_.clear();
        for (Collider* c : batch)
            if (c->slot_ && !c->body_.IsValid()) Create(*c);
    }
    for (Collider* c : slots_) {
        if (!c || !c->body_.IsValid()) continue;
        SceneObject& o = c->Object();
        uint64_t v = o.PoseVersion();
        // An inactive object keeps its old synced version, so its body catches up at the first
        // Sync after it is active again.
        if (v == c->syncedPose_ || !o.ActiveInHierarchy()) continue;
        c->syncedPose_ = v;
        if (auto* m = dynamic_cast<CharacterMover*>(c)) {
            // Turning a character (the player's look turns its object every
            // frame) is no teleport: a teleport drops its grounded state and
            // velocity until the next move, so only a new place moves it.
            const Vec3 p = o.Position() + o.Rotation() * m->center;
            if (m->mover_ && glm::distance(p, m->mover_->Position()) > 1e-4f) m->mover_->SetPosition(p);
        } else if (world_.GetKind(c->body_) == BodyKind::Dynamic) {
            // The simulation owns a dynamic body's pose, so a version that differs here means
            // something other than the step's own write-back moved the object.
            world_.Teleport(c->body_, o.Position(), o.Rotation());
        } else {
            world_.SetPose(c->body_, o.Position(), o.Rotation());
        }
    }
}

void PhysicsSystem::FixedStep(Engine&, float dt) {
    Sync();
    world_.Step(dt);
    for (Collider* c : dynamic_) {
        if (!c->body_.IsValid() || !c->IsActiveAndEnabled()) continue;
        if (world_.GetKind(c->body_) != BodyKind::Dynamic) continue;
        if (auto pose = world_.GetPose(c->body_)) {
            SceneObject& o = c->Object();
            o.SetPose(pose->position, pose->rotation);
            // Records the version this write-back produced; without it the next Sync would
            // teleport the body to the pose it already has.
            c->syncedPose_ = o.PoseVersion();
        }
    }
    events_ = world_.TriggerEvents();  // a copy: handlers may add or remove bodies
    Dispatch(events_);
}

// Tells the trigger's object first, then the other one, reaching every active component on each.
// Events whose bodies no longer map to a collider are dropped, as an earlier handler may have
// removed one.
void PhysicsSystem::Dispatch(const std::vector<TriggerEvent>& events) {
    for (const TriggerEvent& e : events) {
        auto t = world_.GetUserData(e.trigger);
        auto o = world_.GetUserData(e.other);
        Collider* trigger = t ? ColliderOf(*t) : nullptr;
        Collider* other = o ? ColliderOf(*o) : nullptr;
        if (!trigger || !other) continue;
        Ref<Collider> tr(trigger), ot(other);
        auto deliver = [&](Collider& self, Ref<Collider>& them) {
            SceneObject& obj = self.Object();
            // The component count and the other collider are checked anew on each pass, because a
            // handler can add components or destroy that collider.
            for (size_t i = 0; i < obj.Components().size() && them; ++i) {
                Component* comp = obj.Components()[i].get();
                if (!comp->IsActiveAndEnabled()) continue;
                if (e.entered)
                    comp->OnTriggerEnter(*them);
                else
                    comp->OnTriggerExit(*them);
            }
        };
        deliver(*trigger, ot);
        if (tr && ot) deliver(*other, tr);
    }
}

void PhysicsSystem::SceneLoaded(Engine& engine) {
    // Starts from every pair colliding, so pairs ignored by the previous scene do not carry over.
    // Beginning b at a visits each unordered pair once, including a layer with itself.
    for (int a = 0; a < kLayerCount; ++a)
        for (int b = a; b < kLayerCount; ++b) world_.SetLayersCollide(a, b, true);
    const Json& settings = engine.SceneSettings();
    auto p = settings.find("physics");
    if (p == settings.end() || !p->is_object()) return;
    if (auto g = p->find("gravity"); g != p->end() && g->is_array() && g->size() == 3)
        world_.SetGravity(Vec3((*g)[0].get<float>(), (*g)[1].get<float>(), (*g)[2].get<float>()));
    if (auto ig = p->find("ignoreLayerCollisions"); ig != p->end() && ig->is_array()) {
        for (auto& pair : *ig) {
            // A malformed pair is skipped silently, while a well-formed one naming an unknown
            // layer is logged; neither stops the remaining pairs from being applied.
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) continue;
            int a = engine.LayerByName(pair[0].get<std::string>());
            int b = engine.LayerByName(pair[1].get<std::string>());
            if (a < 0 || b < 0) {
                Log::Warn("physics settings name an unknown layer: " + pair.dump());
                continue;
            }
            world_.SetLayersCollide(a, b, false);
        }
    }
}

std::optional<RaycastHit> PhysicsSystem::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                 const Collider* ignore) {
    // Objects moved since the last step are brought up to date first, so the ray meets them at
    // their current place.
    Sync();
    auto hit = world_.Raycast(origin, direction, maxDistance, layerMask, ignore ? ignore->Body() : BodyId{});
    if (!hit) return std::nullopt;
    RaycastHit r;
    r.collider = ColliderOf(hit->userData);
    // A body that maps to no collider counts as a miss, so a returned result always has a collider
    // and an object; its rigidbody may be null.
    if (!r.collider) return std::nullopt;
    r.object = &r.collider->Object();
    r.rigidbody = r.object->GetComponent<Rigidbody>();
    r.point = hit->point;
    r.normal = hit->normal;
    r.distance = hit->distance;
    return r;
}

// Follows the same steps as Raycast, with a radius swept along the direction.
std::optional<RaycastHit> PhysicsSystem::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                    uint32_t layerMask, const Collider* ignore) {
    Sync();
    auto hit = world_.SphereCast(origin, radius, direction, maxDistance, layerMask, ignore ? ignore->Body() : BodyId{});
    if (!hit) return std::nullopt;
    RaycastHit r;
    r.collider = ColliderOf(hit->userData);
    if (!r.collider) return std::nullopt;
    r.object = &r.collider->Object();
    r.rigidbody = r.object->GetComponent<Rigidbody>();
    r.point = hit->point;
    r.normal = hit->normal;
    r.distance = hit->distance;
    return r;
}

}  // namespace hh
