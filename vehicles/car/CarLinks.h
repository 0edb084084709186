// Links of the car components that designers set on car templates.
#pragma once

#include "characters/shared/CharacterComps.h"
#include "core/bridge/MonoLink.h"
#include "host/physics/Rigidbody.h"
#include "vehicles/car/PlayerCar.h"

namespace Kestrine {

class CarLink : public MonoLink<CarComp> {};

} // namespace Kestrine
