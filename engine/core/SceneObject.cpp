/*
 * Implements a tree of named objects in which parents own their children through unique_ptr and
 * hand each one a world pose and an active state. Setters write local values and mark the subtree
 * dirty; readers such as Position or TransformPoint then rebuild the cached world values through
 * the parent chain. Activity runs the other way, pushed down at once by RefreshActive, which
 * reports changes to the engine. Name paths are written by Path and read back by FindChild, so the
 * two must agree on how namesakes are numbered.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace hh {

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

// Members die in reverse order of declaration, so this object's components go before its children.
SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

// On a detached object just the flag is stored, and no callback runs. A root counts as having an
// active parent.
void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!attached_) return;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        // Stored before the engine is told, so callbacks already see the new state.
        activeInHierarchy_ = now;
        engine_->OnObjectActiveChanged(*this, now);
    }
    // Children may hold their own flag off; recurse by index since callbacks
    // may add children (they are computed on attach anyway).
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

// Sets the subtree's state without telling the engine, unlike RefreshActive.
void SceneObject::SetActiveInHierarchy(bool active) {
    activeInHierarchy_ = active && activeSelf_;
    for (auto& c : children_) c->SetActiveInHierarchy(activeInHierarchy_);
}

namespace {
// "Door[2]" names the third child called "Door"; a plain name the first.
bool SplitIndexed(std::string_view part, std::string_view& name, size_t& index) {
    // The shortest accepted form is four characters, such as "a[0]"; an empty name or empty
    // brackets are refused below.
    if (part.size() < 4 || part.back() != ']') return false;
    size_t open = part.rfind('[');
    if (open == std::string_view::npos || open == 0 || open + 2 > part.size() - 1) return false;
    size_t value = 0;
    for (size_t i = open + 1; i + 1 < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9') return false;
        value = value * 10 + static_cast<size_t>(part[i] - '0');
        // Stops long digit runs before value can overflow.
        if (value > 1000000) return false;
    }
    name = part.substr(0, open);
    index = value;
    return true;
}
}  // namespace

SceneObject* SceneObject::FindChildNamed(std::string_view part) const {
    // The literal name is tried first, so a child really called "Door[2]" wins over the third
    // "Door".
    for (auto& c : children_)
        if (c->name_ == part && !c->destroying_) return c.get();
    std::string_view name;
    size_t index = 0;
    if (!SplitIndexed(part, name, index)) return nullptr;
    for (auto& c : children_) {
        if (c->name_ != name || c->destroying_) continue;
        // For "Door[2]" the index reads 2, 1, then 0 at the third living namesake, which is
        // returned.
        if (index-- == 0) return c.get();
    }
    return nullptr;
}

// An empty path gives this object itself. Stepping above a root with ".." or missing a name makes
// cur null, which ends the walk and returns null.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (part == ".")
            ; // stays
        else if (part == "..")
            cur = cur->parent_;
        else
            cur = cur->FindChildNamed(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

bool SceneObject::IsDescendantOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

// Counts children being destroyed too; a root gives -1.
int SceneObject::SiblingIndex() const {
    if (!parent_) return -1;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return -1;
}

std::string SceneObject::PathPart(const std::vector<std::unique_ptr<SceneObject>>& siblings) const {
    // Siblings sharing a name are told apart by their place among namesakes.
    size_t before = 0, total = 0;
    for (auto& s : siblings) {
        if (s->name_ != name_ || s->destroying_) continue;
        if (s.get() == this) before = total;
        ++total;
    }
    // The first namesake keeps the plain name, matching FindChildNamed. Of three "Door" siblings,
    // the last has before = 2 and becomes "Door[2]". An object being destroyed is skipped above,
    // so it also gets its plain name.
    if (total <= 1 || before == 0) return name_;
    return name_ + "[" + std::to_string(before) + "]";
}

std::string SceneObject::Path() const {
    if (!parent_) return attached_ ? PathPart(engine_->Roots()) : name_;
    return parent_->Path() + "/" + PathPart(parent_->children_);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (parent == this || (parent && parent->IsDescendantOf(this))) {
        Log::Error("cannot make \"" + Path() + "\" a child of its own descendant");
        return;
    }
    // Read before parent_ changes, since the world pose is computed through the old parent.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();

    // Holds ownership between the two lists, so erasing the old slot doesn't delete this object.
    std::unique_ptr<SceneObject> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
        self = std::move(*it);
        sib.erase(it);
    } else if (attached_) {
        self = engine_->DetachRoot(this);
    }
    if (!self) {
        Log::Error("SetParent on an object that is not in the scene: \"" + name_ + "\"");
        return;
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(self));
    } else {
        engine_->AttachRoot(std::move(self));
    }
    if (keepWorldPose) {
        if (parent) {
            Quat pr = parent->Rotation();
            Vec3 ps = parent->LossyScale();
            localRotation_ = glm::inverse(pr) * wr;
            localPosition_ = parent->InverseTransformPoint(wp);
            // A world scale of 6 under a parent scale of 2 gives a local 3. On a zero parent axis
            // the world scale is stored undivided.
            localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                               ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed even when the local pose is kept, because the new parent changes the world pose.
    MarkPoseDirty();
    if (attached_) RefreshActive(parent ? parent->activeInHierarchy_ : true);
}

// ---- transform ----

void SceneObject::MarkPoseDirty() {
    worldDirty_ = true;
    ++poseVersion_;
    for (auto& c : children_) c->MarkPoseDirty();
}

void SceneObject::UpdateWorld() const {
    // Stopping here relies on MarkPoseDirty reaching all descendants: a clean object implies
    // unchanged ancestors.
    if (!worldDirty_) return;
    if (parent_) {
        parent_->UpdateWorld();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
        // With an unrotated parent at x = 10 and scale 2, a local x of 1 lands at 10 + 2 * 1 = 12.
        worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

void SceneObject::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkPoseDirty();
}
void SceneObject::SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    MarkPoseDirty();
}
void SceneObject::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkPoseDirty();
}
void SceneObject::SetLocalPose(Vec3 p, Quat q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    MarkPoseDirty();
}

Vec3 SceneObject::Position() const {
    UpdateWorld();
    return worldPosition_;
}
Quat SceneObject::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}
Vec3 SceneObject::LossyScale() const {
    UpdateWorld();
    return worldScale_;
}

void SceneObject::SetPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkPoseDirty();
}

void SceneObject::SetRotation(Quat q) {
    q = glm::normalize(q);
    // World rotation is parent * local, so the parent's inverse goes on the left.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * q) : q;
    MarkPoseDirty();
}

void SceneObject::SetPose(Vec3 p, Quat q) {
    q = glm::normalize(q);
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = q;
    }
    MarkPoseDirty();
}

Mat4 SceneObject::WorldMatrix() const {
    UpdateWorld();
    Mat4 m = glm::mat4_cast(worldRotation_);
    // Scaling the rotation's columns applies scale first, then rotation, then the translation in
    // column 3, as TransformPoint does.
    m[0] *= worldScale_.x;
    m[1] *= worldScale_.y;
    m[2] *= worldScale_.z;
    m[3] = Vec4(worldPosition_, 1.0f);
    return m;
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    UpdateWorld();
    return worldPosition_ + worldRotation_ * (worldScale_ * local);
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    UpdateWorld();
    // Undoes TransformPoint in reverse: translation, rotation, then scale.
    Vec3 v = glm::inverse(worldRotation_) * (world - worldPosition_);
    // A zero axis leaves the offset undivided, avoiding infinity or NaN, but the point can't be
    // recovered by TransformPoint.
    auto safe = [](float a, float s) { return s != 0.0f ? a / s : a; };
    return Vec3(safe(v.x, worldScale_.x), safe(v.y, worldScale_.y), safe(v.z, worldScale_.z));
}

// Multiplying on the right turns about the object's own axes; on the left it would use the
// parent's.
void SceneObject::Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * FromEulerDegrees(eulerDegrees)); }

// ---- components ----

Component* SceneObject::AddComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
    Component* raw = c.get();
    // Owner, type and list entry are in place before the engine is notified, so code run from
    // there can use them.
    raw->object_ = this;
    raw->type_ = type ? type : engine_->Types().FindFor(*raw);
    components_.push_back(std::move(c));
    engine_->NotifyComponentAdded(*raw);
    return raw;
}

}  // namespace hh
