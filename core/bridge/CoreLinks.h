// The links of the game core's components. Other subsystems declare theirs
// beside their components and register them in their own registration file.
#pragma once

#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoLink.h"
#include "core/data/DestructibleComp.h"
#include "core/data/HealthComp.h"
#include "core/spawn/SpawnComps.h"

namespace Kestrine {

class ReferenceIdLink : public MonoLink<ReferenceIdComp> {};
class LifetimeLink : public MonoLink<LifetimeComp> {};
class HealthLink : public MonoLink<HealthComp> {};
class DestructibleLink : public MonoLink<DestructibleComp> {};

} // namespace Kestrine
