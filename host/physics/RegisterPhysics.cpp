/*
 * Connects physics to content: it binds behaviour types to the names content uses, loads the layer
 * table and gives the resources a way to turn layer names into numbers. An unreadable layer file
 * is only logged, and the resolver is installed either way.
 */
#include "host/physics/RegisterPhysics.h"

#include "host/content/BehaviourRegistry.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/CapsuleCollider.h"
#include "host/physics/CharacterJoint.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/SphereCollider.h"
#include "host/physics/WheelCollider.h"

namespace Host {

void RegisterPhysics(BehaviourRegistry& registry) {
    registry.Register<Rigidbody>("Rigidbody");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<MeshCollider>("MeshCollider");
    registry.Register<WheelCollider>("WheelCollider");
    registry.Register<CharacterJoint>("CharacterJoint");
}

void InstallPhysicsContent(PhysicsScene& physics, Resources& resources, std::string_view layersFile) {
    std::string why;
    if (auto text = resources.Root().ReadText(layersFile, &why)) {
        physics.World().Layers().LoadJson(*text, layersFile);
        // Must follow the load, so that the filters are refreshed from the new table.
        physics.World().RefreshLayerFilters();
    } else {
        Log::Info("Physics layers: " + std::string(layersFile) + " not read (" + why + "); built-in layers only");
    }
    // The lambda holds the scene by reference, so the scene must outlive any use of the resolver.
    // The table is looked up at each call, so later changes to it are seen.
    resources.SetLayerResolver(
        [&physics](std::string_view name) { return physics.World().Layers().NameToLayer(name); });
}

} // namespace Host
