// Makes the traffic behaviours known to content by name:
// "TrafficSimulation", "TrafficVehicle", "VehicleLights".
#pragma once

namespace Host {

class BehaviourRegistry;

void RegisterTrafficBehaviours(BehaviourRegistry& registry);

} // namespace Host
