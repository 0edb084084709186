// What the voxel engine brings to the host: its behaviours, and the content
// resources it reads voxel assets and its settings through.
#pragma once

namespace Host {
class BehaviourRegistry;
class Engine;
class Resources;
} // namespace Host

namespace VoxelEngine {

void RegisterVoxels(Host::BehaviourRegistry& registry, Host::Resources& resources);

// The run summary's line "voxel objects: N meshed" (of M), counted when the
// summary is printed.
void AddVoxelsSummary(Host::Engine& engine);

} // namespace VoxelEngine
