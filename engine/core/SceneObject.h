#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform, ordered
// children and components. Objects are owned by their parent (roots by the
// engine); everything else holds Refs or plain pointers valid for a frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace hh {

class Engine;

class SceneObject : public Lived {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject() override;

    Engine& GetEngine() const { return *engine_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }  // 0..31
    void SetLayer(int layer);

    /// The object's own flag; it is active in the hierarchy only when it and
    /// every ancestor are active. Changing it calls OnEnable / OnDisable at once.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    /// Objects marked to survive scene loads (roots only; a child is moved to the root).
    bool IsPersistent() const { return persistent_; }
    /// True from Destroy until the object is gone at the end of the phase.
    bool IsDestroying() const { return destroying_; }

    // Hierarchy
    SceneObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    /// Direct or deeper child by names joined with '/', e.g. "Camera/Hold".
    SceneObject* FindChild(std::string_view path) const;
    bool IsDescendantOf(const SceneObject* ancestor) const;
    /// Moves this object under `parent` (null: a root), as the last child.
    /// keepWorldPose keeps where it is in the world; otherwise its local pose is kept.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    int SiblingIndex() const;
    /// Names from the root joined with '/'; a name shared with earlier
    /// siblings gets its place among them: "House/Door[2]".
    std::string Path() const;

    // Transform: local values relative to the parent; world values computed.
    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalPose(Vec3 p, Quat q);
    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetPose(Vec3 p, Quat q);
    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Right() const { return Rotation() * kRight; }
    Vec3 Up() const { return Rotation() * kUp; }
    Mat4 WorldMatrix() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    /// Rotates about the object's own axes by Euler degrees.
    void Rotate(Vec3 eulerDegrees);
    /// Increases whenever the world pose of this object may have changed
    /// (its own local pose or any ancestor's). Colliders use it to follow.
    uint64_t PoseVersion() const { return poseVersion_; }

    // Components
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    /// Adds a component; its OnCreate/OnEnable run now if the object is active.
    Component* AddComponent(std::unique_ptr<Component> c, const TypeInfo* type = nullptr);
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(std::make_unique<T>(), nullptr));
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    /// This object first, then its descendants depth first; inactive ones only if asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    /// This object first, then its ancestors nearest first.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

private:
    friend class Engine;
    friend class Component;
    friend class SceneBuilder;

    void MarkPoseDirty();
    void UpdateWorld() const;
    void RefreshActive(bool parentActive);
    void SetActiveInHierarchy(bool active);
    void Die() { Kill(); }
    SceneObject* FindChildNamed(std::string_view part) const;
    std::string PathPart(const std::vector<std::unique_ptr<SceneObject>>& siblings) const;

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when attached to the engine
    bool persistent_ = false;
    bool destroying_ = false;
    bool attached_ = false;  // part of the engine's live tree (callbacks run)

    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    mutable Vec3 worldPosition_{0.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};
    mutable bool worldDirty_ = true;
    uint64_t poseVersion_ = 1;
};

}  // namespace hh
