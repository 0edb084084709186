#include "characters/shared/AttackTargetsCleanup.h"

#include "characters/shared/CharacterComps.h"
#include "host/ecs/World.h"

#include <algorithm>

namespace Kestrine {

void RemoveFromAttackTargets(Host::Ecs::World& world, const Host::Ecs::PackedEntity& ended) {
    auto& holders = world.GetPool<AttackTargetsComp>();
    for (Host::Ecs::Entity holder : holders.GetEntities()) {
        auto& targets = holders.Get(holder).Targets;
        // By id and generation: a new entity under the same id stays.
        if (auto found = std::find(targets.begin(), targets.end(), ended); found != targets.end()) targets.erase(found);
    }
}

} // namespace Kestrine
