/*
 * Announces the vehicle module to the rest of the program. One function hands the ECS system types
 * to the systems registry, and the other registers the scene behaviour classes under text names.
 * Both only fill the registry passed in and keep no state of their own, so the caller decides when
 * each runs and must supply a registry that is ready to take entries.
 */
#include "vehicles/RegisterVehicles.h"

#include "core/config/CurveField.h"
#include "core/runner/EcsSystemsRegistry.h"
#include "host/content/BehaviourRegistry.h"
#include "vehicles/ai/AiCarChaseSystem.h"
#include "vehicles/ai/AiVehicleController.h"
#include "vehicles/car/CarCameraSystem.h"
#include "vehicles/car/CarControllerSystem.h"
#include "vehicles/car/CarLinks.h"
#include "vehicles/car/PlayerCar.h"
#include "vehicles/damage/CarDestructionSystem.h"
#include "vehicles/damage/CarFlipSystem.h"
#include "vehicles/damage/CarHealthSystem.h"
#include "vehicles/damage/CarHitNpcSystem.h"
#include "vehicles/damage/DestructibleCollisionSystem.h"
#include "vehicles/damage/EmptyCarSystem.h"
#include "vehicles/damage/LoadSavedDataSystem.h"
#include "vehicles/districts/DistrictLinks.h"
#include "vehicles/districts/DistrictSystem.h"
#include "vehicles/haptics/CarCollisionHapticSystem.h"
#include "vehicles/offsight/OffSightLinks.h"
#include "vehicles/offsight/OffSightSystem.h"
#include "vehicles/offsight/UnloadSystem.h"
#include "vehicles/optimization/DisableByDistanceSystem.h"
#include "vehicles/optimization/VisibilitySystem.h"
#include "vehicles/police/PoliceCarSystem.h"
#include "vehicles/police/PoliceManSystem.h"
#include "vehicles/police/PoliceVisorSystem.h"
#include "vehicles/skidmarks/Skidmarks.h"
#include "vehicles/skidmarks/WheelSkid.h"
#include "vehicles/spawners/SpawnNpcSystem.h"
#include "vehicles/spawners/SpawnerComps.h"
#include "vehicles/theft/CarTheftSystem.h"
#include "vehicles/traffic/InitializeTrafficSystem.h"
#include "vehicles/traffic/TrafficControlSystem.h"
#include "vehicles/wanted/WantedSystem.h"
#include "vehicles/wanted/WantedViewComps.h"
#include "vehicles/wanted/WantedViewSystem.h"
#include "vehicles/wreck/DeadCarVfxSystem.h"

namespace Kestrine {

// Systems are named by type alone, with no arguments, so a new one needs its header above and a
// line here. The calls also fix the order in which the registry receives the systems; keep the
// existing order when adding one, unless the registry is known not to depend on it.
void RegisterVehicleSystems(EcsSystemsRegistry& registry) {
    registry.Add<AiCarChaseSystem>();
    registry.Add<CarControllerSystem>();
    registry.Add<CarCameraSystem>();
    registry.Add<CarCollisionHapticSystem>();
    registry.Add<LoadSavedDataSystem>();
    registry.Add<CarHealthSystem>();
    registry.Add<CarFlipSystem>();
    registry.Add<EmptyCarSystem>();
    registry.Add<CarTheftSystem>();
    registry.Add<CarHitNpcSystem>();
    registry.Add<CarDestructionSystem>();
    registry.Add<DestructibleCollisionSystem>();
    registry.Add<DistrictSystem>();
    registry.Add<WantedSystem>();
    registry.Add<WantedViewSystem>();
    registry.Add<PoliceVisorSystem>();
    registry.Add<PoliceCarSystem>();
    registry.Add<PoliceManSystem>();
    registry.Add<SpawnNpcSystem>();
    registry.Add<InitializeTrafficSystem>();
    registry.Add<TrafficControlSystem>();
    registry.Add<OffSightSystem>();
    registry.Add<UnloadSystem>();
    registry.Add<VisibilitySystem>();
    registry.Add<DisableByDistanceSystem>();
    registry.Add<DeadCarVfxSystem>();
}

// Each name is a literal equal to its class name, but nothing ties the two together. Renaming a
// class leaves the registered name as it was, and a misspelt name still compiles, showing only
// when the behaviour is looked up. Change a name only together with whatever refers to it.
void RegisterVehicleBehaviours(Host::BehaviourRegistry& registry) {
    registry.Register<PlayerCar>("PlayerCar");
    registry.Register<CarLink>("CarLink");
    registry.Register<EmptyCarLink>("EmptyCarLink");
    registry.Register<BlockedCarLink>("BlockedCarLink");
    registry.Register<CarPassengersLink>("CarPassengersLink");
    registry.Register<AiCarLink>("AiCarLink");
    registry.Register<AiVehicleController>("AiVehicleController");
    registry.Register<PoliceUnitLink>("PoliceUnitLink");
    registry.Register<PoliceVisorLink>("PoliceVisorLink");
    // A view and its link are separate classes, so each has its own entry; registering one does
    // not bring in the other.
    registry.Register<VisorView>("VisorView");
    registry.Register<VisorViewLink>("VisorViewLink");
    registry.Register<NoiseView>("NoiseView");
    registry.Register<NoiseViewLink>("NoiseViewLink");
    registry.Register<WheelSkid>("WheelSkid");
    registry.Register<Skidmarks>("Skidmarks");
    registry.Register<DistrictLink>("DistrictLink");
    registry.Register<InDistrictLink>("InDistrictLink");
    registry.Register<DistrictConnectionPointLink>("DistrictConnectionPointLink");
    registry.Register<SpawnerData>("SpawnerData");
    registry.Register<SpawnerLink>("SpawnerLink");
    registry.Register<OffSightTriggerLink>("OffSightTriggerLink");
    registry.Register<DisableByDistanceLink>("DisableByDistanceLink");
}

} // namespace Kestrine
