/*
 * Registers the physics component types with the type registry under their names, Collider first
 * as a plain type, then the shapes and CharacterMover as types derived from it, and last
 * Rigidbody, which has no base here.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace hh {

void RegisterPhysicsTypes(TypeRegistry& types) {
    types.Add<Collider>("Collider");
    types.AddDerived<BoxCollider, Collider>("BoxCollider", "Collider");
    types.AddDerived<SphereCollider, Collider>("SphereCollider", "Collider");
    types.AddDerived<CapsuleCollider, Collider>("CapsuleCollider", "Collider");
    types.AddDerived<MeshCollider, Collider>("MeshCollider", "Collider");
    types.AddDerived<CharacterMover, Collider>("CharacterMover", "Collider");
    types.Add<Rigidbody>("Rigidbody");
}

}  // namespace hh
