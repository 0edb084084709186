/*
 * Turns a sighting of the player into a wanted score request and briefly silences the unit that
 * made it. The request is a new entity with an AddWantedScoreComp, and its size is held under the
 * cap taken from the wanted table.
 */
#include "vehicles/police/PoliceReport.h"

#include "core/config/PoliceTableReader.h"
#include "core/spawn/SpawnComps.h"
#include "vehicles/wanted/WantedComps.h"

#include <algorithm>

namespace Kestrine {

int InvestigationScoreCap(const PoliceConfig& config, PoliceTableReader& tables) {
    return tables.Wanted(config, 2).score - 2;
}

// Scores are added up before any noise is deleted, because the records go with their entities.
// With noises of 30 and 30 and an entry 2 score of 50, the sum of 60 is cut to 48.
void ReportPlayerAtNoises(Host::Ecs::World& world, Host::Ecs::Filter& noises, const PoliceConfig& config,
                          PoliceTableReader& tables) {
    auto& records = world.GetPool<CrimeNoiseComp>();
    int sum = 0;
    for (Host::Ecs::Entity noise : noises) sum += records.Get(noise).Score;
    world.GetPool<AddWantedScoreComp>().Add(world.NewEntity()).Score =
        std::min(sum, InvestigationScoreCap(config, tables));
    for (Host::Ecs::Entity noise : noises) world.DelEntity(noise);
}

void PutToSleep(Host::Ecs::World& world, Host::Ecs::Entity unit, float seconds) {
    auto& sleeps = world.GetPool<SleepComp>();
    (sleeps.Has(unit) ? sleeps.Get(unit) : sleeps.Add(unit)).Time = seconds;
}

} // namespace Kestrine
