#include "vehicles/RegisterVehicles.h"

#include "core/config/CurveField.h"
#include "core/runner/EcsSystemsRegistry.h"
#include "host/content/BehaviourRegistry.h"
#include "vehicles/car/CarControllerSystem.h"
#include "vehicles/car/CarLinks.h"
#include "vehicles/car/PlayerCar.h"

namespace Kestrine {

void RegisterVehicleSystems(EcsSystemsRegistry& registry) { registry.Add<CarControllerSystem>(); }

void RegisterVehicleBehaviours(Host::BehaviourRegistry& registry) {
    registry.Register<PlayerCar>("PlayerCar");
    registry.Register<CarLink>("CarLink");
}

} // namespace Kestrine
