// Links of the car components that designers set on car templates.
#pragma once

#include "characters/shared/CharacterComps.h"
#include "core/bridge/MonoLink.h"
#include "host/camera/ImpulseSource.h"
#include "host/physics/Rigidbody.h"
#include "host/render/MeshRenderer.h"
#include "host/traffic/TrafficVehicle.h"
#include "vehicles/car/CarDamageComps.h"
#include "vehicles/car/PlayerCar.h"

namespace Kestrine {

// Gives each car component listed here its own named link type. The classes add nothing to
// MonoLink but the component type, so a change to MonoLink reaches them all. EmptyCarComp has no
// fields, so its link has no values to set.
class CarLink : public MonoLink<CarComp> {};
class EmptyCarLink : public MonoLink<EmptyCarComp> {};
class BlockedCarLink : public MonoLink<BlockedCarComp> {};
class CarPassengersLink : public MonoLink<CarPassengersComp> {};
class AiCarLink : public MonoLink<AiCarComp> {};
class PoliceUnitLink : public MonoLink<PoliceUnitComp> {};
class PoliceVisorLink : public MonoLink<PoliceVisorComp> {};

} // namespace Kestrine
