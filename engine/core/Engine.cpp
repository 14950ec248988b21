/*
 * Runs the frame and owns the tree of scene objects through roots_, with each parent holding its
 * children. New trees are built detached and then awakened, which registers their components for
 * ticks and runs OnCreate and OnEnable; OnStart waits in startQueue_ until just before a tick
 * phase. Destruction is queued and carried out between phases, so the tick lists keep their
 * positions while they are being walked. Those lists hold bare pointers, so they must be compacted
 * before any component is freed. A scene change is likewise only recorded when asked for, and done
 * as the frame ends.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneLibrary.h"
#include "engine/prefs/PreferenceStore.h"

namespace hh {

// Members are initialised in the order the class declares them, so config_ must stay declared
// before random_, which reads its seed, and time_ before scheduler_, which is given it.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)), random_(config_.seed), scheduler_(time_) {
    // Index 3 has no name. LayerByName refuses an empty name, so this gap and the unnamed layers
    // from 6 to 31 are not found by accident.
    static const char* kBuiltinLayers[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    for (int i = 0; i < 6; ++i) layerNames_[i] = kBuiltinLayers[i];
    scenes_ = std::make_unique<SceneLibrary>(*this);
}

// All roots are marked before the first tear-down, so name and tag look-ups made from OnDisable or
// OnDestroy pass over them. The loop re-reads roots_ each time, so a root created by such a
// callback is torn down too.
Engine::~Engine() {
    // Tear down in a defined order: behaviours first (they may use systems),
    // then the systems.
    for (auto& r : roots_) r->destroying_ = true;
    while (!roots_.empty()) DestroyNow(roots_.back().get());
    scheduler_.Clear();
    systems_.clear();
}

// prefs_ does not own the store it points to; only the fallback made here is owned, through
// ownPrefs_. Once made, the fallback counts as installed: HasPrefs turns true and Frame updates it
// like any other store.
PreferenceStore& Engine::Prefs() {
    if (!prefs_) {
        // The runner always installs the player's store; a caller without one
        // (a tool, a test that forgot) gets a throw-away store, never a crash.
        Log::Warn("no preference store installed; using a temporary one");
        auto dir = std::filesystem::temp_directory_path() / "hollowhouse-temporary-prefs";
        ownPrefs_ = std::make_unique<PreferenceStore>(dir);
        prefs_ = ownPrefs_.get();
    }
    return *prefs_;
}

// ---- objects ----

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    // The object starts without components, so no callback is due here. Under a detached parent it
    // stays detached and inactive, and joins the frame when that tree is awakened.
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        raw->attached_ = parent->attached_;
        raw->activeInHierarchy_ = parent->attached_ && parent->activeInHierarchy_;
        parent->children_.push_back(std::move(obj));
    } else {
        raw->attached_ = true;
        raw->activeInHierarchy_ = true;
        roots_.push_back(std::move(obj));
    }
    return raw;
}

// Only moves ownership into roots_; it neither awakens the tree nor runs any callback.
void Engine::AttachRoot(std::unique_ptr<SceneObject> object) {
    object->parent_ = nullptr;
    roots_.push_back(std::move(object));
}

// Hands ownership to the caller, who must keep the result or the tree is freed. Returns null for
// an object that is not a root.
std::unique_ptr<SceneObject> Engine::DetachRoot(SceneObject* object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [object](auto& p) { return p.get() == object; });
    if (it == roots_.end()) return nullptr;
    auto out = std::move(*it);
    roots_.erase(it);
    return out;
}

// The tick flags are read once, here, before OnCreate runs. A component must therefore have called
// SetTicks by now, for instance in its constructor; a later change does not move it between lists.
void Engine::RegisterTicks(Component& c) {
    if (c.registered_ || c.destroyed_) return;
    c.registered_ = true;
    uint8_t t = c.ticks_;
    if (t & kTickUpdate) updateList_.push_back(&c);
    if (t & kTickFixed) fixedList_.push_back(&c);
    if (t & kTickLate) lateList_.push_back(&c);
    if (t & kTickOverlay) overlayList_.push_back(&c);
}

void Engine::NotifyComponentAdded(Component& c) {
    // Components of detached trees (a scene being built, a copy being made)
    // join the frame when their tree is awakened.
    SceneObject& o = c.Object();
    if (!o.attached_) return;
    // Registration does not depend on being active: a component on an inactive object sits in the
    // lists, and Tick passes over it until it is live and started. Its OnCreate then comes from
    // OnObjectActiveChanged.
    RegisterTicks(c);
    if (o.activeInHierarchy_) {
        c.created_ = true;
        c.OnCreate();
        // OnCreate may have disabled the component or hidden its object, so the state is read
        // again before OnEnable.
        if (c.enabled_ && !c.destroyed_ && o.activeInHierarchy_) OnComponentLiveChanged(c, true);
    }
}

// Keeps OnEnable and OnDisable strictly paired. live_ changes before the callback, so a nested
// call with the same value returns at once.
void Engine::OnComponentLiveChanged(Component& c, bool live) {
    if (live == c.live_) return;
    c.live_ = live;
    if (live) {
        c.OnEnable();
        // A component enabled, disabled and enabled again before the next RunStarts is queued
        // twice. That does no harm, because RunStarts skips the second entry once started_ is set.
        if (!c.started_) startQueue_.push_back(&c);
    } else {
        c.OnDisable();
    }
}

void Engine::OnObjectActiveChanged(SceneObject& object, bool active) {
    // Index loop: a callback may add components to this object.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_) continue;
        if (active) {
            // An object that was inactive when its tree was awakened gets its OnCreate here, the
            // first time it is shown.
            if (!c.created_) {
                c.created_ = true;
                c.OnCreate();
            }
            // The object's own flag is tested, not the `active` argument, since an OnCreate in
            // this loop may have hidden the object again.
            if (c.enabled_ && object.activeInHierarchy_) OnComponentLiveChanged(c, true);
        } else {
            OnComponentLiveChanged(c, false);
            // Like a phone game's coroutines: a hidden object's sequences and
            // scheduled calls end; it starts them again when shown.
            scheduler_.StopSequencesOf(&c);
            scheduler_.CancelCallsOf(&c);
        }
    }
}

void Engine::Awaken(SceneObject& root) {
    // Fields are set; now every active object gets OnCreate then OnEnable,
    // component by component, parents before children.
    std::vector<SceneObject*> stack{&root};
    root.attached_ = true;
    root.SetActiveInHierarchy(root.parent_ ? root.parent_->activeInHierarchy_ : true);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->attached_ = true;
        // Inactive objects are registered as well, so that showing them later needs no change to
        // the tick lists.
        for (auto& c : o->components_) RegisterTicks(*c);
        if (o->activeInHierarchy_) {
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                // Components already created are passed over: a callback earlier in this walk may
                // have added or shown them, which runs their OnCreate on the spot.
                if (c.destroyed_ || c.created_) continue;
                c.created_ = true;
                c.OnCreate();
                if (c.enabled_ && o->activeInHierarchy_) OnComponentLiveChanged(c, true);
            }
        }
        // Pushed last to first, so the first child is popped next and the walk goes depth first in
        // child order.
        for (size_t i = o->children_.size(); i-- > 0;) stack.push_back(o->children_[i].get());
    }
}

namespace {
// Redirects references while fields are copied. A reference to something inside the copied tree
// becomes its counterpart in the copy; one to anything outside is returned as it is, so the copy
// shares it with the original.
struct TreeCopyMap : CopyMap {
    std::vector<std::pair<SceneObject*, SceneObject*>> objects;
    std::vector<std::pair<Component*, Component*>> components;
    SceneObject* Map(SceneObject* o) const override {
        for (auto& [a, b] : objects)
            if (a == o) return b;
        return o;
    }
    Component* Map(Component* c) const override {
        for (auto& [a, b] : components)
            if (a == c) return b;
        return c;
    }
};
}  // namespace

SceneObject* Engine::Instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
    TreeCopyMap map;
    // Build the copy detached, so that no callback runs before its fields are set.
    std::function<std::unique_ptr<SceneObject>(const SceneObject&)> clone = [&](const SceneObject& src) {
        auto dst = std::make_unique<SceneObject>(*this, src.name_);
        dst->tag_ = src.tag_;
        dst->layer_ = src.layer_;
        dst->activeSelf_ = src.activeSelf_;
        dst->localPosition_ = src.localPosition_;
        dst->localRotation_ = src.localRotation_;
        dst->localScale_ = src.localScale_;
        // The const_cast serves only to store the source pointer as a key for Map to compare.
        map.objects.emplace_back(const_cast<SceneObject*>(&src), dst.get());
        for (auto& c : src.components_) {
            if (c->destroyed_) continue;
            const TypeInfo* type = c->type_ ? c->type_ : types_.FindFor(*c);
            if (!type || !type->create) {
                Log::Warn("copy of \"" + src.name_ + "\" leaves out a component that cannot be copied");
                continue;
            }
            auto copy = types_.Create(*type);
            Component* raw = copy.get();
            raw->enabled_ = c->enabled_;
            dst->AddComponent(std::move(copy), type);
            map.components.emplace_back(c.get(), raw);
        }
        for (auto& ch : src.children_) {
            if (ch->destroying_) continue;
            auto cc = clone(*ch);
            cc->parent_ = dst.get();
            dst->children_.push_back(std::move(cc));
        }
        return dst;
    };
    auto copy = clone(original);
    // Fields are copied in a second pass, when the whole tree exists. A field may refer to an
    // object that is cloned later than its own component, and Map could not yet find that one
    // during cloning.
    for (auto& [src, dst] : map.components) {
        for (const FieldInfo* f : dst->type_->AllFields()) f->copy(*src, *dst, map);
    }
    SceneObject* raw = copy.get();
    raw->localScale_ = original.localScale_;
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(copy));
    } else {
        roots_.push_back(std::move(copy));
    }
    // The pose is set after the parent link and before Awaken, so OnCreate and OnEnable already
    // see the object in its place.
    raw->SetPose(position, rotation);
    // A copy under a detached parent is left asleep; it wakes together with that parent's tree.
    if (!parent || parent->attached_) Awaken(*raw);
    return raw;
}

void Engine::Destroy(SceneObject* object, double delay) {
    if (!object || object->IsDead()) return;
    if (delay > 0.0) {
        // The call has no owner, so it outlives whichever component asked for it. The Ref reads
        // null if the object has died in the meantime, and the call then does nothing.
        Ref<SceneObject> ref(object);
        scheduler_.Schedule(nullptr, delay, 0.0, [this, ref] {
            if (ref) Destroy(ref.Get(), 0.0);
        });
        return;
    }
    if (object->destroying_) return;
    // Descendants are marked too: look-ups stop finding them at once, and a later Destroy on a
    // child returns early, because the queued ancestor will take it along.
    std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
        o.destroying_ = true;
        for (auto& c : o.children_) mark(*c);
    };
    mark(*object);
    destroyQueue_.push_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->IsDead() || component->destroyed_) return;
    componentDestroyQueue_.push_back(component);
}

// Persistence is tested only on roots when a scene unloads, so a child is first moved out to the
// top level.
void Engine::DontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    if (object->parent_) object->SetParent(nullptr, true);
    object->persistent_ = true;
}

// Runs OnDisable if the component is live, then OnDestroy, but only if OnCreate ever ran. The
// memory is not released here: the caller must compact the tick lists first and then drop the
// owning pointer.
void Engine::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    OnComponentLiveChanged(*c, false);
    if (c->created_) c->OnDestroy();
    c->destroyed_ = true;
    // Its life token dies here; the sweep after the tear-down ends its
    // sequences and calls in one pass over the scheduler.
    c->Die();
    tickListsDirty_ = true;
}

void Engine::TearDown(SceneObject& object) {
    // Disable the whole tree first (so no OnDisable sees a half-destroyed
    // sibling), then destroy components children first.
    std::function<void(SceneObject&)> disable = [&](SceneObject& o) {
        for (auto& c : o.components_) OnComponentLiveChanged(*c, false);
        for (auto& ch : o.children_) disable(*ch);
    };
    std::function<void(SceneObject&)> destroy = [&](SceneObject& o) {
        for (auto& ch : o.children_) destroy(*ch);
        for (auto& c : o.components_) DestroyComponentNow(c.get());
        o.activeInHierarchy_ = false;
        o.Die();
    };
    disable(object);
    destroy(object);
    scheduler_.SweepDeadOwners();
}

// The order matters: callbacks run while the whole tree still exists, then the lists let go of its
// components, and only then does erasing the owning pointer free the object and its children.
void Engine::DestroyNow(SceneObject* object) {
    TearDown(*object);
    CompactTickLists();
    if (object->parent_) {
        auto& sib = object->parent_->children_;
        std::erase_if(sib, [object](auto& p) { return p.get() == object; });
    } else {
        std::erase_if(roots_, [object](auto& p) { return p.get() == object; });
    }
}

void Engine::ProcessDestroys() {
    // Callbacks may queue further destroys, so the loop goes on until both queues are empty. Each
    // batch is moved out first, because adding to a vector while it is being iterated would
    // invalidate the iteration.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps) {
            if (c->IsDead()) continue;
            SceneObject& o = c->Object();
            DestroyComponentNow(c);
            scheduler_.SweepDeadOwners();
            CompactTickLists();
            std::erase_if(o.components_, [c](auto& p) { return p.get() == c; });
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (SceneObject* o : objs) {
            if (o->IsDead()) continue;
            // An ancestor queued in the same batch may already have taken it.
            DestroyNow(o);
        }
    }
}

void Engine::CompactTickLists() {
    if (!tickListsDirty_) return;
    // The start queue is filtered along with the tick lists, since it too may hold a component
    // that is about to be freed.
    auto dead = [](Component* c) { return c->destroyed_; };
    std::erase_if(updateList_, dead);
    std::erase_if(fixedList_, dead);
    std::erase_if(lateList_, dead);
    std::erase_if(overlayList_, dead);
    std::erase_if(startQueue_, dead);
    tickListsDirty_ = false;
}

// ---- look-ups ----

void Engine::ForEachObject(const std::function<void(SceneObject&)>& fn) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        fn(o);
        for (size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
    };
    for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

namespace {
// Searches depth first, parents before children and in sibling order, with an explicit stack. A
// rejected object's children are never pushed: below an inactive object nothing is active in the
// hierarchy, and below a doomed one everything is doomed.
template <class Pred>
SceneObject* FindFirst(const std::vector<std::unique_ptr<SceneObject>>& roots, bool includeInactive, Pred pred) {
    std::vector<SceneObject*> stack;
    for (size_t i = roots.size(); i-- > 0;) stack.push_back(roots[i].get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->IsDestroying()) continue;
        if (!includeInactive && !o->ActiveInHierarchy()) continue;
        if (pred(*o)) return o;
        for (size_t i = o->ChildCount(); i-- > 0;) stack.push_back(o->Child(i));
    }
    return nullptr;
}
}  // namespace

SceneObject* Engine::FindByName(std::string_view name, bool includeInactive) const {
    return FindFirst(roots_, includeInactive, [&](SceneObject& o) { return o.Name() == name; });
}

SceneObject* Engine::FindWithTag(std::string_view tag, bool includeInactive) const {
    return FindFirst(roots_, includeInactive, [&](SceneObject& o) { return o.Tag() == tag; });
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<SceneObject*> out;
    FindFirst(roots_, includeInactive, [&](SceneObject& o) {
        if (o.Tag() == tag) out.push_back(&o);
        // Never accepting a match makes FindFirst walk the whole tree, so every match is
        // collected.
        return false;
    });
    return out;
}

std::vector<SceneObject*> Engine::FindAllByName(std::string_view name, bool includeInactive) const {
    std::vector<SceneObject*> out;
    FindFirst(roots_, includeInactive, [&](SceneObject& o) {
        if (o.Name() == name) out.push_back(&o);
        return false;
    });
    return out;
}

SceneObject* Engine::FindPath(std::string_view path) const {
    if (path.starts_with('/')) path.remove_prefix(1);
    if (path.empty()) return nullptr;
    // For "/House/Hall/Door" the root name is "House" and the rest is "Hall/Door". Without a
    // further slash, substr takes the whole string as the root name.
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Roots have no parent object to search, so match them here the way
    // SceneObject::FindChild matches children ("Name" or "Name[k]").
    SceneObject* root = nullptr;
    for (auto& r : roots_)
        if (r->Name() == rootName && !r->IsDestroying()) {
            root = r.get();
            break;
        }
    // Tried only after the exact name, so a root really called "Lamp[1]" wins over the second
    // "Lamp". The shortest indexed form, such as "A[0]", has four characters.
    if (!root && rootName.size() > 3 && rootName.back() == ']') {
        size_t open = rootName.rfind('[');
        if (open != std::string_view::npos && open > 0) {
            std::string_view name = rootName.substr(0, open);
            size_t k = 0;
            bool digits = open + 1 < rootName.size() - 1;
            // Reads the digits between the brackets: for "Lamp[12]" k becomes 1, then 12. Empty
            // brackets or any other character leave `digits` false, and the path finds nothing.
            for (size_t i = open + 1; i + 1 < rootName.size(); ++i) {
                digits = digits && rootName[i] >= '0' && rootName[i] <= '9';
                if (digits) k = k * 10 + static_cast<size_t>(rootName[i] - '0');
            }
            // The index counts from zero among live roots of that name, in root order. k goes down
            // only on a matching root, so "Lamp[1]" passes the first "Lamp" and takes the second.
            if (digits)
                for (auto& r : roots_)
                    if (r->Name() == name && !r->IsDestroying() && k-- == 0) {
                        root = r.get();
                        break;
                    }
        }
    }
    if (!root) return nullptr;
    return rest.empty() ? root : root->FindChild(rest);
}

// ---- layers ----

int Engine::LayerByName(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (layerNames_[i] == name) return i;
    return -1;
}

const std::string& Engine::LayerName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < 32 ? layerNames_[layer] : none;
}

void Engine::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) layerNames_[layer] = std::move(name);
}

// Each known name sets the bit of its layer number. With the built-in names, "Water" (4) and "UI"
// (5) give 16 + 32 = 48.
uint32_t Engine::LayerMaskOf(std::initializer_list<std::string_view> names) const {
    uint32_t m = 0;
    for (auto n : names)
        if (int l = LayerByName(n); l >= 0) m |= 1u << l;
    return m;
}

// ---- scenes ----

void Engine::LoadScene(std::string_view name) {
    if (!scenes_->Exists(name)) {
        Log::Error("there is no scene named \"" + std::string(name) + "\"; staying in \"" + activeScene_ + "\"");
        return;
    }
    // Only the latest request is kept: a second LoadScene in the same frame replaces the first.
    pendingScene_ = std::string(name);
}

void Engine::LoadScene(int sceneListIndex) {
    const auto& list = scenes_->SceneList();
    if (sceneListIndex < 0 || sceneListIndex >= static_cast<int>(list.size())) {
        Log::Error("there is no scene at place " + std::to_string(sceneListIndex) + " of the scene list");
        return;
    }
    pendingScene_ = list[static_cast<size_t>(sceneListIndex)];
}

int Engine::ActiveSceneIndex() const { return scenes_->IndexOf(activeScene_); }

// Tears the old scene down at once, so it must not be called from a component callback, where a
// tick list or tree is still being walked. A request already pending is kept and runs at the end
// of the next full frame.
bool Engine::LoadSceneNow(std::string_view name, std::string* error) {
    return DoLoadScene(std::string(name), error);
}

void Engine::UnloadScene() {
    for (auto& s : systems_) s->SceneUnloading(*this);
    // One pass over the whole scene: tear every doomed tree down, then drop
    // them together (per-root removal would be quadratic in a big scene).
    for (auto& r : roots_)
        if (!r->persistent_) r->destroying_ = true;
    // An index loop, because tear-down callbacks may create new roots; those that are not
    // persistent are reached and torn down as well.
    for (size_t i = 0; i < roots_.size(); ++i)
        if (!roots_[i]->persistent_ && !roots_[i]->IsDead()) TearDown(*roots_[i]);
    CompactTickLists();
    std::erase_if(roots_, [](auto& r) { return !r->persistent_; });
    ProcessDestroys();
}

bool Engine::DoLoadScene(const std::string& name, std::string* error) {
    std::string err;
    // The new scene is built completely before the old one is touched, so a missing or refused
    // file leaves the running scene as it was.
    auto built = scenes_->Build(name, &err);
    if (!built) {
        Log::Error(err);
        if (error) *error = err;
        return false;
    }
    UnloadScene();
    // Flushed after the unload, so that values written by OnDisable or OnDestroy are included.
    if (prefs_) prefs_->Flush();
    activeScene_ = name;
    scenes_->SetActiveSettings(std::move(built->settings));
    time_.sceneStartTime = time_.time;
    fixedAccumulator_ = 0.0;
    // The new roots are listed apart because roots_ also holds the persistent ones, which are
    // already awake, and may grow while callbacks run. All of them are in roots_ before the first
    // is awakened.
    std::vector<SceneObject*> newRoots;
    for (auto& r : built->roots) {
        newRoots.push_back(r.get());
        roots_.push_back(std::move(r));
    }
    for (SceneObject* r : newRoots)
        if (!r->IsDead()) Awaken(*r);
    for (auto& s : systems_) s->SceneLoaded(*this);
    return true;
}

// ---- the frame ----

template <class Fn>
void Engine::Tick(std::vector<Component*>& list, uint8_t, Fn fn) {
    // The count is fixed up front, so components added during the pass wait for the next one.
    // Indexing stays valid even if such an addition makes the vector reallocate.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c->live_ && c->started_ && !c->destroyed_) fn(*c);
    }
}

void Engine::RunStarts() {
    // An OnStart may enable or add other components, which queue again; looping gives them their
    // start in the same call. One disabled before its turn is dropped here and queued again by its
    // next OnEnable.
    while (!startQueue_.empty()) {
        auto batch = std::move(startQueue_);
        startQueue_.clear();
        for (Component* c : batch) {
            if (c->destroyed_ || c->started_ || !c->live_) continue;
            c->started_ = true;
            c->OnStart();
        }
    }
}

void Engine::RunOverlayPass(Overlay& overlay) {
    Tick(overlayList_, kTickOverlay, [&](Component& c) { c.OnOverlay(overlay); });
}

void Engine::Frame(double realDt) {
    if (realDt < 0.0) realDt = 0.0;
    for (auto& s : systems_) s->BeginFrame(*this);
    // While suspended, systems still get BeginFrame, but nothing else runs: both clocks stand
    // still, and a pending scene load or preference update waits too.
    if (suspended_) return;

    ++time_.frameCount;
    time_.unscaledDeltaTime = realDt;
    time_.unscaledTime += realDt;
    double dt = realDt * time_.timeScale;
    time_.deltaTime = dt;

    // Physics ticks catch game time up in whole fixed steps.
    fixedAccumulator_ += dt;
    int steps = 0;
    // With a step of 0.02 s, a frame of 0.05 s runs two steps and carries 0.01 s over to the next.
    // The small tolerance keeps rounding error from delaying a step that is due. time_.time still
    // holds the previous frame's value during these steps.
    while (fixedAccumulator_ + 1e-9 >= Time::kFixedStep && steps < Time::kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= Time::kFixedStep;
        ++steps;
        // Repeated for each step, so a component that appeared in the previous step has its
        // OnStart before its first OnFixedUpdate.
        RunStarts();
        time_.inFixedStep = true;
        time_.fixedTime += Time::kFixedStep;
        Tick(fixedList_, kTickFixed, [](Component& c) { c.OnFixedUpdate(); });
        for (auto& s : systems_) s->FixedStep(*this, static_cast<float>(Time::kFixedStep));
        time_.inFixedStep = false;
        ProcessDestroys();
    }
    if (steps == Time::kMaxFixedStepsPerFrame && fixedAccumulator_ > Time::kFixedStep)
        fixedAccumulator_ = Time::kFixedStep;  // a long stall drops time instead of spiralling
    time_.time += dt;

    RunStarts();
    Tick(updateList_, kTickUpdate, [](Component& c) { c.OnUpdate(); });
    ProcessDestroys();
    for (auto& s : systems_) s->AfterUpdate(*this);
    scheduler_.Step();
    // Objects destroyed by sequences or scheduled calls are removed here, so they get no
    // OnLateUpdate and are not drawn.
    ProcessDestroys();
    Tick(lateList_, kTickLate, [](Component& c) { c.OnLateUpdate(); });
    ProcessDestroys();
    for (auto& s : systems_) s->Animate(*this, static_cast<float>(dt), static_cast<float>(realDt));
    for (auto& s : systems_) s->Draw(*this);
    ProcessDestroys();

    if (pendingScene_) {
        // The request is taken out and cleared before loading, so a LoadScene made by the new
        // scene's own callbacks survives and takes effect at the end of the next frame.
        std::string next = std::move(*pendingScene_);
        pendingScene_.reset();
        DoLoadScene(next, nullptr);
    }
    // Uses unscaled time, so the store's updates keep advancing when the time scale is zero.
    if (prefs_) prefs_->Update(time_.unscaledTime);
}

}  // namespace hh

namespace hh {
const nlohmann::json& Engine::SceneSettings() const { return scenes_->ActiveSettings(); }
}  // namespace hh
