// Links of the health components that designers set on templates.
#pragma once

#include "characters/health/HealthComps.h"
#include "core/bridge/MonoLink.h"

namespace Kestrine {

class HealthRegenLink : public MonoLink<HealthRegenComp> {};
class HpBarLink : public MonoLink<HpBarComp> {};
class ArmorLink : public MonoLink<ArmorComp> {};

} // namespace Kestrine
