/*
 * Follows one entity from spawn request to destruction and reports the frames. Three callbacks
 * share a ProbeState: the start-up hook makes the request, a render stage polls the entity, and
 * the summary provider prints what was seen. The probe has to be installed before the order is
 * handed to the systems host, as the hook lives in that order.
 */
#include "app/SpawnProbe.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/runner/ServiceLocator.h"
#include "core/spawn/SpawnComps.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"

#include <memory>

namespace Kestrine {

namespace {
struct ProbeState {
    Host::Ecs::World* world = nullptr;
    // Lets the stage see that the world is gone before it uses the raw pointer.
    std::weak_ptr<const bool> worldAlive;
    Host::Ecs::PackedEntity entity;
    bool requested = false;
    int64_t spawnedFrame = -1;
    int64_t destroyedFrame = -1;
};
} // namespace

void InstallSpawnProbe(Host::Engine& engine, Host::Resources& resources, EcsFrameOrder& order) {
    auto state = std::make_shared<ProbeState>();
    order.AfterStartUp.emplace_back([state, &resources] {
        Host::ObjectHandle prefab = resources.LoadTemplate(kSpawnProbeTemplate);
        Host::Ecs::World* world = nullptr;
        // Without the template or a world no request is made, and the summary says "not
        // requested".
        if (!prefab || !ServiceLocator::TryGet(world)) return;
        const Host::Ecs::Entity e = world->NewEntity();
        auto& request = world->GetPool<SpawnPrefabComp>().Add(e);
        request.Prefab = prefab;
        // The request names its own entity for reuse, so the packed entity saved below is the one
        // to watch.
        request.ReuseEntity = true;
        request.Entity = e;
        state->world = world;
        state->worldAlive = world->GetAliveToken();
        state->entity = world->PackEntity(e);
        state->requested = true;
    });
    engine.AddStage(Host::FramePhase::Render, "SpawnProbe", [state](Host::Engine& e) {
        auto alive = state->worldAlive.lock();
        if (!state->requested || state->destroyedFrame >= 0 || !alive || !*alive) return;
        Host::Ecs::Entity entity = 0;
        const bool stands = state->world->Unpack(state->entity, entity);
        // The first frame with a GameObjectComp counts as the spawn, and only after that can a
        // missing entity count as destroyed. Seen in frame 12 and gone in 40, it reads "spawned in
        // frame 12, destroyed in frame 40".
        if (state->spawnedFrame < 0 && stands && state->world->GetPool<GameObjectComp>().Has(entity))
            state->spawnedFrame = e.GetTime().FrameCount();
        if (state->spawnedFrame >= 0 && !stands) state->destroyedFrame = e.GetTime().FrameCount();
    });
    engine.AddSummaryProvider([state](std::vector<std::string>& lines) {
        if (!state->requested) {
            lines.emplace_back("Spawn probe: not requested");
            return;
        }
        std::string line = "Spawn probe: ";
        line += state->spawnedFrame >= 0 ? "spawned in frame " + std::to_string(state->spawnedFrame) : "not spawned";
        if (state->destroyedFrame >= 0) line += ", destroyed in frame " + std::to_string(state->destroyedFrame);
        lines.push_back(line);
    });
}

} // namespace Kestrine
