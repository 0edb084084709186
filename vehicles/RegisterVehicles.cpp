#include "vehicles/RegisterVehicles.h"

#include "core/config/CurveField.h"
#include "core/runner/EcsSystemsRegistry.h"
#include "host/content/BehaviourRegistry.h"
#include "vehicles/car/CarCameraSystem.h"
#include "vehicles/car/CarControllerSystem.h"
#include "vehicles/car/CarLinks.h"
#include "vehicles/car/PlayerCar.h"
#include "vehicles/haptics/CarCollisionHapticSystem.h"
#include "vehicles/skidmarks/Skidmarks.h"
#include "vehicles/skidmarks/WheelSkid.h"

namespace Kestrine {

void RegisterVehicleSystems(EcsSystemsRegistry& registry) {
    registry.Add<CarControllerSystem>();
    registry.Add<CarCameraSystem>();
    registry.Add<CarCollisionHapticSystem>();
}

void RegisterVehicleBehaviours(Host::BehaviourRegistry& registry) {
    registry.Register<PlayerCar>("PlayerCar");
    registry.Register<CarLink>("CarLink");
    registry.Register<WheelSkid>("WheelSkid");
    registry.Register<Skidmarks>("Skidmarks");
}

} // namespace Kestrine
