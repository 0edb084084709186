/*
 * Ties three traffic behaviour types to the names content uses for them; a name changed here no
 * longer matches content that refers to it.
 */
#include "host/traffic/RegisterTraffic.h"

#include "host/content/BehaviourRegistry.h"
#include "host/traffic/TrafficSimulation.h"
#include "host/traffic/TrafficVehicle.h"
#include "host/traffic/VehicleLights.h"

namespace Host {

void RegisterTrafficBehaviours(BehaviourRegistry& registry) {
    registry.Register<TrafficSimulation>("TrafficSimulation");
    registry.Register<TrafficVehicle>("TrafficVehicle");
    registry.Register<VehicleLights>("VehicleLights");
}

} // namespace Host
