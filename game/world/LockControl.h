#pragma once
// A padlock that keeps a door shut. It hangs on the door (a descendant of the
// door leaf; tag "Lock", layer "LockLayer") with a kinematic Rigidbody; once
// opened it unlocks the door, drops off under physics, can no longer be
// targeted, and is gone 4.7 s later with its children. The door stays closed:
// the player opens it himself.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"

namespace hh {

class DoorContrScript;

class LockControl : public Component {
public:
    /// Seconds of game time from opening to the padlock's removal.
    static constexpr double kRemoveDelay = 4.7;

    Ref<DoorContrScript> lockedDoor;  // on this object or its nearest ancestor that has one (first frame)
    Ref<Rigidbody> lockBody;          // the body on this object (first frame)

    void OnStart() override;

    void OpenLock();

    static void Register(TypeBuilder<LockControl>& t);
};

}  // namespace hh
