// Registers the physics behaviours for content under their type names:
// "Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider".
#pragma once

namespace Host {

class BehaviourRegistry;

void RegisterPhysics(BehaviourRegistry& registry);

} // namespace Host
