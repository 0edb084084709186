/*
 * Ties three behaviour classes to string names in the registry passed in; each name is spelled
 * exactly like its class.
 */
#include "host/nav/RegisterNav.h"

#include "host/content/BehaviourRegistry.h"
#include "host/nav/NavMeshAgent.h"
#include "host/nav/NavMeshObstacle.h"
#include "host/nav/NavMeshSurface.h"

namespace Host {

void RegisterNav(BehaviourRegistry& registry) {
    registry.Register<NavMeshSurface>("NavMeshSurface");
    registry.Register<NavMeshAgent>("NavMeshAgent");
    registry.Register<NavMeshObstacle>("NavMeshObstacle");
}

} // namespace Host
