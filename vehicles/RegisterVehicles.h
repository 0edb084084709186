// What the vehicles subsystem brings: its behaviours and links by content
// type name.
#pragma once

namespace Host {
class BehaviourRegistry;
} // namespace Host

namespace Kestrine {

void RegisterVehicleBehaviours(Host::BehaviourRegistry& registry);

} // namespace Kestrine
