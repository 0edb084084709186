// Links of the fighting components that designers set on templates.
#pragma once

#include "characters/shared/CombatComps.h"
#include "core/bridge/MonoLink.h"

namespace Kestrine {

class FractionLink : public MonoLink<FractionComp> {};
class GunHolderLink : public MonoLink<GunHolderComp> {};
class BattleModeLink : public MonoLink<BattleModeComp> {};

} // namespace Kestrine
