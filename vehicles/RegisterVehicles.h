// What the vehicles subsystem brings: its systems by frame-order name and
// its behaviours and links by content type name.
#pragma once

namespace Host {
class BehaviourRegistry;
} // namespace Host

namespace Kestrine {

class EcsSystemsRegistry;

void RegisterVehicleSystems(EcsSystemsRegistry& registry);
void RegisterVehicleBehaviours(Host::BehaviourRegistry& registry);

} // namespace Kestrine
