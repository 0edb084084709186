// What the voxel engine brings to the host: its behaviours, and the content
// resources it reads voxel assets and its settings through.
#pragma once

namespace Host {
class BehaviourRegistry;
class Resources;
} // namespace Host

namespace VoxelEngine {

void RegisterVoxels(Host::BehaviourRegistry& registry, Host::Resources& resources);

} // namespace VoxelEngine
