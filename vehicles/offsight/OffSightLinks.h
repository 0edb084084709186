// Links of the off-sight and distance marks that designers set.
#pragma once

#include "core/bridge/MonoLink.h"
#include "vehicles/offsight/OffSightComps.h"

namespace Kestrine {

class OffSightTriggerLink : public MonoLink<OffSightTriggerComp> {};
class DisableByDistanceLink : public MonoLink<DisableByDistanceComp> {};

} // namespace Kestrine
