#pragma once

namespace hh {
class TypeRegistry;
/// Collider, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, Rigidbody, CharacterMover.
void RegisterPhysicsTypes(TypeRegistry& types);
}  // namespace hh
