/*
 * Builds up the player's district history as one line of text while the game runs.
 * AddDistrictSummary hooks up a frame stage that feeds Observe and a provider that prints the
 * result. Both lambdas share one DistrictRecord through a shared_ptr, so it outlives this call.
 */
#include "vehicles/districts/DistrictSummary.h"

#include "core/data/PlayerComp.h"
#include "core/runner/ServiceLocator.h"
#include "host/ecs/World.h"
#include "host/scene/Engine.h"
#include "vehicles/districts/DistrictComps.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Kestrine {

namespace {

struct DistrictRecord {
    District last = District::Undefined;
    std::string line; // "First→Second at 52.3 s, ..."
};

std::string NameOf(District district) {
    const char* name = Host::EnumToName(district);
    return name ? name : "Undefined";
}

void Observe(DistrictRecord& record, double now) {
    Host::Ecs::World* world = nullptr;
    // A frame without a live world leaves the record as it was.
    if (!ServiceLocator::TryGet(world) || !world || !world->IsAlive()) return;
    auto& tracked = world->GetPool<InDistrictComp>();
    auto& players = world->GetPool<PlayerComp>();
    for (Host::Ecs::Entity e : tracked.GetEntities()) {
        if (!players.Has(e)) continue;
        const District district = tracked.Get(e).district;
        // Returning here, not continuing, means the first tracked player found is the only one
        // followed.
        if (district == record.last) return;
        // Leaving Undefined writes no text, so the first real district just sets the starting
        // point of the line.
        if (record.last != District::Undefined) {
            char at[32];
            std::snprintf(at, sizeof at, " at %.1f s", now);
            if (!record.line.empty()) record.line += ", ";
            record.line += NameOf(record.last) + "\u2192" + NameOf(district) + at;
        }
        record.last = district;
        return;
    }
}

} // namespace

void AddDistrictSummary(Host::Engine& engine) {
    auto record = std::make_shared<DistrictRecord>();
    engine.AddStage(Host::FramePhase::Render, "district record",
                    [record](Host::Engine& e) { Observe(*record, e.GetTime().TimeSinceStart()); });
    engine.AddSummaryProvider([record](std::vector<std::string>& lines) {
        if (record->line.empty())
            lines.push_back("District: " + NameOf(record->last) + ", no change");
        else
            lines.push_back("District: " + record->line);
    });
}

} // namespace Kestrine
