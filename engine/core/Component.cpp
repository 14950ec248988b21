/*
 * Passes a component's requests on to its object's engine and scheduler. Calls are scheduled with
 * the component as owner, which is how the cancel methods find them. Reaching the engine needs a
 * non-null object_.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace hh {

Component::~Component() = default;

Engine& Component::GetEngine() const { return object_->GetEngine(); }

const std::string& Component::TypeName() const {
    static const std::string unknown = "(unregistered)";
    return type_ ? type_->name : unknown;
}

bool Component::IsActiveAndEnabled() const { return live_; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is stored in any case, but the engine is told only while the component is created,
    // attached, undestroyed and active.
    if (object_ && object_->attached_ && object_->ActiveInHierarchy() && created_ && !destroyed_)
        object_->GetEngine().OnComponentLiveChanged(*this, enabled);
}

Scheduler::CallId Component::Invoke(double delay, std::function<void()> fn, double period) {
    return GetEngine().GetScheduler().Schedule(this, delay, period, std::move(fn));
}

void Component::CancelInvokes() { GetEngine().GetScheduler().CancelCallsOf(this); }

void Component::StopAllSequences() { GetEngine().GetScheduler().StopSequencesOf(this); }

}  // namespace hh
