// The behaviours the app services bring to content, by type name.
#pragma once

namespace Host {
class BehaviourRegistry;
}

namespace Kestrine {

class EcsSystemsRegistry;

void RegisterServices(Host::BehaviourRegistry& registry);
// The app services' systems, by name for the frame order.
void RegisterServiceSystems(EcsSystemsRegistry& registry);

} // namespace Kestrine
