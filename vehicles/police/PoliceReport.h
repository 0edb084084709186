// What a police unit does when it spots the player at a crime: every noise
// turns into one score request, capped two below the two-star threshold so
// that an investigation alone never gives two stars, and the noises go.
#pragma once

#include "host/ecs/World.h"

namespace Kestrine {

class PoliceTableReader;
struct PoliceConfig;

// The most an investigation may add: entry 2's score minus 2.
int InvestigationScoreCap(const PoliceConfig& config, PoliceTableReader& tables);

void ReportPlayerAtNoises(Host::Ecs::World& world, Host::Ecs::Filter& noises, const PoliceConfig& config,
                          PoliceTableReader& tables);

// Puts a unit to sleep for `seconds`, replacing any sleep it has.
void PutToSleep(Host::Ecs::World& world, Host::Ecs::Entity unit, float seconds);

} // namespace Kestrine
