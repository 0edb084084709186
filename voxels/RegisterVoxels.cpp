/*
 * Connects the voxel code to the host. RegisterVoxels puts the behaviours into the registry under
 * fixed names and installs the two callbacks through which voxel assets and settings are read.
 * AddVoxelsSummary installs a callback that counts the scene's voxel objects each time it is
 * called, and RegisterVoxelSystems adds the game-side systems. The callbacks keep a pointer or
 * reference to the host object they were given, so that object has to outlive their use.
 */
#include "voxels/RegisterVoxels.h"

#include "core/runner/EcsSystemsRegistry.h"
#include "host/content/BehaviourRegistry.h"
#include "host/content/Resources.h"
#include "host/scene/Engine.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/clusters/VoxelsClustersDestructionContainer.h"
#include "voxels/container/VoxelsContainer.h"
#include "voxels/destruction/DestructableVoxels.h"
#include "voxels/fracture/VoxelsFractureObject.h"
#include "voxels/game/CustomFractureFactory.h"
#include "voxels/game/DestructionComps.h"
#include "voxels/game/DestructionSystems.h"
#include "voxels/game/PoolableVoxelParticlesSystem.h"
#include "voxels/grid/VoxelAssets.h"
#include "voxels/joints/VoxelsContainerJoint.h"
#include "voxels/joints/VoxelsJoint.h"

#include <string>
#include <vector>

namespace VoxelEngine {

void RegisterVoxels(Host::BehaviourRegistry& registry, Host::Resources& resources) {
    // Each behaviour is registered under its class name without the namespace, so renaming a class
    // does not change the registered string by itself.
    registry.Register<VoxelsContainer>("VoxelsContainer");
    registry.Register<DestructableVoxels>("DestructableVoxels");
    registry.Register<DestructableVoxelsRoot>("DestructableVoxelsRoot");
    registry.Register<VoxelsFractureObject>("VoxelsFractureObject");
    registry.Register<VoxelsClustersDestructionContainer>("VoxelsClustersDestructionContainer");
    registry.Register<VoxelsContainerJoint>("VoxelsContainerJoint");
    registry.Register<VoxelsJoint>("VoxelsJoint");
    registry.Register<Kestrine::FractureLink>("FractureLink");
    registry.Register<Kestrine::FractureDestructorLink>("FractureDestructorLink");
    registry.Register<Kestrine::DestructionObjectLink>("DestructionObjectLink");
    registry.Register<Kestrine::PoolableVoxelParticlesSystem>("PoolableVoxelParticlesSystem");
    Host::Resources* content = &resources;
    VoxelAssets::SetReader([content](std::string_view path) { return content->ReadFile(path); });
    // SetLoader also drops settings that are already loaded, so after a second call the next read
    // goes through the new resources.
    VoxelEngineConfig::SetLoader(
        [content](std::string_view path) { return content->LoadConfig<VoxelEngineConfigData>(path); });
}

void AddVoxelsSummary(Host::Engine& engine) {
    // The provider keeps no running totals: it starts from zero and walks the scene on each call,
    // so an object no longer found there adds nothing.
    engine.AddSummaryProvider([&engine](std::vector<std::string>& lines) {
        int meshed = 0, all = 0;
        for (VoxelsContainer* container : engine.GetScene().FindAll<VoxelsContainer>(true)) {
            ++all;
            const auto& mesh = container->DynamicMesh();
            // A container whose mesh is missing or has no indices, such as one with no cells left,
            // counts in the total but not as meshed.
            if (mesh && !mesh->indices.empty()) ++meshed;
        }
        lines.push_back("voxel objects: " + std::to_string(meshed) + " meshed of " + std::to_string(all));
        // Props are objects of their own; clusters belonged to a building's root when they fell.
        int hits = 0, cells = 0, props = 0, clusters = 0, fragments = 0, recovered = 0;
        for (DestructableVoxels* voxels : engine.GetScene().FindAll<DestructableVoxels>(true)) {
            const DestructionTally& tally = voxels->Tally();
            hits += tally.hits;
            cells += tally.cellsRemoved;
            recovered += tally.recovers;
            clusters += tally.collapsesInBuilding;
            // collapses includes those inside a building, so they are subtracted to count each
            // collapse once: with 7 collapses, 3 of them in a building, the line shows 4 props and
            // 3 clusters.
            props += tally.collapses - tally.collapsesInBuilding;
        }
        // Fracture objects add to the same hit, cell and recovery sums, while fragments are
        // counted from them alone.
        for (VoxelsFractureObject* fracture : engine.GetScene().FindAll<VoxelsFractureObject>(true)) {
            const DestructionTally& tally = fracture->Tally();
            hits += tally.hits;
            cells += tally.cellsRemoved;
            fragments += tally.fragments;
            recovered += tally.recovers;
        }
        lines.push_back("Destruction: " + std::to_string(hits) + " hits, " + std::to_string(cells) +
                        " cells removed, " + std::to_string(props) + " props collapsed, " + std::to_string(fragments) +
                        " fragments, " + std::to_string(clusters) + " clusters fallen, " + std::to_string(recovered) +
                        " recovered");
    });
}

} // namespace VoxelEngine

namespace Kestrine {

void RegisterVoxelSystems(EcsSystemsRegistry& registry) {
    registry.Add<ApplyDestructionSystem>();
    registry.Add<DestructionsRecoverSystem>();
    registry.Add<FractureCollisionSystem>();
}

} // namespace Kestrine
