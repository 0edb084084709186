// Registers the physics behaviours for content under their type names:
// "Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider".
// InstallPhysicsContent reads the layer table (see PhysicsLayers.h) from the
// content, when the file exists, and lets scene files name layers.
#pragma once

#include <string_view>

namespace Host {

class BehaviourRegistry;
class PhysicsScene;
class Resources;

inline constexpr std::string_view kPhysicsLayersFile = "Configs/PhysicsLayers.json";

void RegisterPhysics(BehaviourRegistry& registry);
void InstallPhysicsContent(PhysicsScene& physics, Resources& resources,
                           std::string_view layersFile = kPhysicsLayersFile);

} // namespace Host
