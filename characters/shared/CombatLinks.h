// Links of the fighting components that designers set on templates.
#pragma once

#include "characters/guns/Gun.h"
#include "characters/shared/CombatComps.h"
#include "core/behaviours/RadiusRenderer.h"
#include "core/bridge/MonoEntity.h"
#include "core/bridge/MonoLink.h"
#include "host/physics/SphereCollider.h"

namespace Kestrine {

class FractionLink : public MonoLink<FractionComp> {};
class GunHolderLink : public MonoLink<GunHolderComp> {};
class BattleModeLink : public MonoLink<BattleModeComp> {};

} // namespace Kestrine
