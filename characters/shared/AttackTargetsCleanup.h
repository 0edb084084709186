// What ending an entity means for the gun holders: it leaves every
// AttackTargetsComp.Targets list (its first occurrence in each). Registered
// with DestroySystem as an end handler.
#pragma once

#include "host/ecs/Entity.h"

namespace Host::Ecs {
class World;
}

namespace Kestrine {

void RemoveFromAttackTargets(Host::Ecs::World& world, const Host::Ecs::PackedEntity& ended);

} // namespace Kestrine
