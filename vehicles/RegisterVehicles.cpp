#include "vehicles/RegisterVehicles.h"

#include "core/config/CurveField.h"
#include "host/content/BehaviourRegistry.h"
#include "vehicles/car/CarLinks.h"
#include "vehicles/car/PlayerCar.h"

namespace Kestrine {

void RegisterVehicleBehaviours(Host::BehaviourRegistry& registry) {
    registry.Register<PlayerCar>("PlayerCar");
    registry.Register<CarLink>("CarLink");
}

} // namespace Kestrine
