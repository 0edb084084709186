// Registers the navigation behaviours for content: "NavMeshSurface",
// "NavMeshAgent", "NavMeshObstacle".
#pragma once

namespace Host {

class BehaviourRegistry;

void RegisterNav(BehaviourRegistry& registry);

} // namespace Host
