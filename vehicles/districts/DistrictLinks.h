// Links of the district components that designers set on the city.
#pragma once

#include "core/bridge/MonoLink.h"
#include "vehicles/districts/DistrictComps.h"

namespace Kestrine {

class DistrictLink : public MonoLink<DistrictComp> {};
class InDistrictLink : public MonoLink<InDistrictComp> {};
class DistrictConnectionPointLink : public MonoLink<DistrictConnectionPointComp> {};

} // namespace Kestrine
