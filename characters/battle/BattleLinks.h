// Links of the battle-mode triggers and retreat points.
#pragma once

#include "characters/battle/BattleComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/bridge/MonoLink.h"

namespace Kestrine {

class BattleModeTriggerLink : public MonoLink<BattleModeTriggerComp> {};
class RetreatToLink : public MonoLink<RetreatToComp> {};

} // namespace Kestrine
