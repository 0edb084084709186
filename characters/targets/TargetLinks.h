// Links of the possible-target components that designers set on templates.
#pragma once

#include "characters/shared/CharacterComps.h"
#include "characters/targets/TargetComps.h"
#include "core/bridge/MonoLink.h"

namespace Kestrine {

class AttackableLink : public MonoLink<AttackableComp> {};
class AttackPriorityLink : public MonoLink<AttackPriorityComp> {};
class TargetMarkLink : public MonoLink<TargetMarkComp> {};

} // namespace Kestrine
