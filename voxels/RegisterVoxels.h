// What the voxel engine brings to the host: its behaviours, and the content
// resources it reads voxel assets and its settings through.
#pragma once

namespace Host {
class BehaviourRegistry;
class Engine;
class Resources;
} // namespace Host

namespace Kestrine {
class EcsSystemsRegistry;
// The game-side destruction systems, by their frame-order names.
void RegisterVoxelSystems(EcsSystemsRegistry& registry);
} // namespace Kestrine

namespace VoxelEngine {

void RegisterVoxels(Host::BehaviourRegistry& registry, Host::Resources& resources);

// The run summary's lines "voxel objects: N meshed" (of M) and
// "Destruction: ..." (hits, cells, collapses, fragments, recoveries), counted
// from the objects when the summary is printed.
void AddVoxelsSummary(Host::Engine& engine);

} // namespace VoxelEngine
