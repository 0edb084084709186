/*
 * Adds one line of totals to `lines` by looking up three systems by type and reading their
 * counters.
 */
#include "vehicles/spawners/StreetLifeSummary.h"

#include "characters/follow/AgentFollowSystem.h"
#include "characters/panic/PanicSystem.h"
#include "vehicles/spawners/SpawnNpcSystem.h"

namespace Kestrine {

namespace {

// The first system of type T in the group, or nullptr. Run once, at the end.
template <class T>
const T* Find(const Host::Ecs::Systems& systems) {
    // The cast also matches a class derived from T; the first match in the group's order wins, so
    // a second system of the same type would not be counted.
    for (int i = 0; i < systems.GetCount(); ++i)
        if (const auto* system = dynamic_cast<const T*>(&systems.GetSystem(i))) return system;
    return nullptr;
}

} // namespace

void SummariseStreetLife(const Host::Ecs::Systems& systems, std::vector<std::string>& lines) {
    const SpawnNpcSystem* spawner = Find<SpawnNpcSystem>(systems);
    const PanicSystem* panic = Find<PanicSystem>(systems);
    const AgentFollowSystem* follow = Find<AgentFollowSystem>(systems);
    // A system that is not in the group counts as 0, so the line is written in any case.
    lines.push_back("Street life: " + std::to_string(spawner ? spawner->SpawnedCount() : 0) + " spawned, " +
                    std::to_string(spawner ? spawner->DespawnedCount() : 0) + " despawned, " +
                    std::to_string(panic ? panic->ActivatedCount() : 0) + " panics, " +
                    std::to_string(follow ? follow->ChaseCount() : 0) + " chases");
}

} // namespace Kestrine
