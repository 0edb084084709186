// Links of the death components that designers set on templates.
#pragma once

#include "characters/death/DeathComps.h"
#include "core/bridge/MonoLink.h"

namespace Kestrine {

class DieActionsLink : public MonoLink<DieActionsComp> {};

} // namespace Kestrine
