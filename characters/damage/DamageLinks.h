// Links of the damage components that designers set on templates.
#pragma once

#include "characters/damage/DamageComps.h"
#include "core/bridge/MonoLink.h"

namespace Kestrine {

class DamageLink : public MonoLink<DamageComp> {};

} // namespace Kestrine
