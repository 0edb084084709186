/*
 * Counts damage numbers and hit flashes by looking at the world's component pools once per frame
 * in the Render phase, and asks the water for its floating bodies when the summary is written.
 * Observe updates a record that the stage shares with the provider. What must be known over time
 * is therefore gathered as the game runs, while the water's figure is the state at the end.
 */
#include "characters/FeedbackSummary.h"

#include "characters/numbers/NumberComps.h"
#include "characters/vfx/VfxComps.h"
#include "characters/water/WaterBuoyancy.h"
#include "core/runner/ServiceLocator.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Kestrine {

namespace {

using Key = std::pair<int32_t, int32_t>; // entity and generation

// Only flashTimers is needed from one frame to the next for comparison; the other fields are
// results for the summary.
struct FeedbackRecord {
    // Keys are never removed, so the size is the number of views seen over the whole run, with a
    // view that lasts many frames counted once.
    std::set<Key> numbers;
    int numbersLeft = 0;
    std::map<Key, float> flashTimers; // last seen
    int flashes = 0;
};

void Observe(FeedbackRecord& record) {
    Host::Ecs::World* world = nullptr;
    if (!ServiceLocator::TryGet(world) || !world || !world->IsAlive()) return;
    auto key = [&](Host::Ecs::Entity e) { return Key{e, world->GetEntityGen(e)}; };
    auto& views = world->GetPool<NumberViewComp>();
    for (Host::Ecs::Entity e : views.GetEntities()) record.numbers.insert(key(e));
    // Overwritten each frame, so it ends as the count from the last frame that had a living world.
    record.numbersLeft = views.GetCount();

    // A flash starts when its timer appears or jumps back up.
    auto& running = world->GetPool<DamageEffectProgressComp>();
    // Built afresh and then swapped in for the old map, so entities whose timer is gone are
    // forgotten. If such a timer comes back, it counts as a new flash.
    std::map<Key, float> now;
    for (Host::Ecs::Entity e : running.GetEntities()) {
        const Key k = key(e);
        const float timer = running.Get(e).Timer;
        const auto it = record.flashTimers.find(k);
        // Timers of 0.5, 0.4 and 0.3 in successive frames are one flash; a following 0.5 is a
        // second. The test for an unknown key has to come first, since the iterator cannot be read
        // at the end of the map.
        if (it == record.flashTimers.end() || timer > it->second) ++record.flashes;
        now[k] = timer;
    }
    record.flashTimers = std::move(now);
}

} // namespace

void AddFeedbackSummary(Host::Engine& engine) {
    auto record = std::make_shared<FeedbackRecord>();
    engine.AddStage(Host::FramePhase::Render, "feedback record", [record](Host::Engine&) { Observe(*record); });
    // The provider keeps this raw pointer until the summary is written, so the scene must still
    // exist then.
    Host::Scene* scene = &engine.GetScene();
    engine.AddSummaryProvider([record, scene](std::vector<std::string>& lines) {
        lines.push_back("Numbers: " + std::to_string(record->numbers.size()) + " shown, " +
                        std::to_string(record->numbersLeft) + " left in the world");
        lines.push_back("Hit flashes: " + std::to_string(record->flashes));
        int afloat = 0;
        // Sums over all the water bodies in the scene; with none the line says 0.
        for (const WaterBuoyancy* water : scene->FindAll<WaterBuoyancy>()) afloat += water->BodiesAfloat();
        lines.push_back("Water: " + std::to_string(afloat) + " bodies afloat");
    });
}

} // namespace Kestrine
