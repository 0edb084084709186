/*
 * Takes a world entity through two stages, with its components as the record of progress. An
 * entity with none of the three marks gets a sleep and a start request; once SleepComp is gone, a
 * later pass marks it initialized and tries to start its traffic. This class only adds SleepComp,
 * so the start waits until it has been taken off.
 */
#include "vehicles/traffic/InitializeTrafficSystem.h"

#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/camera/Camera.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/random/IRandom.h"
#include "host/scene/SceneObject.h"
#include "host/traffic/TrafficSimulation.h"
#include "vehicles/traffic/TrafficComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void InitializeTrafficSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _fresh = &systems.GetFilter<Inc<WorldComp>, Exc<SleepComp, TrafficInitializedComp, InitializeTrafficComp>>();
    _awake = &systems.GetFilter<Inc<WorldComp, InitializeTrafficComp>, Exc<SleepComp, TrafficInitializedComp>>();
    _camera = systems.TryGet<Host::Camera>();
    _resources = systems.TryGet<Host::Resources>();
    _random = systems.TryGet<Host::IRandom>();
}

void InitializeTrafficSystem::Run(Host::Ecs::Systems&) {
    // InitializeTrafficComp takes the entity out of _fresh, so the delay is set once, and
    // SleepComp keeps it out of _awake meanwhile.
    for (Entity e : *_fresh) {
        _world->GetPool<SleepComp>().Add(e).Time = 0.1f;
        _world->GetPool<InitializeTrafficComp>().Add(e);
    }
    auto& worlds = _world->GetPool<WorldComp>();
    for (Entity e : *_awake) {
        // Marked whatever happens: a world without traffic is not retried every frame.
        _world->GetPool<TrafficInitializedComp>().Add(e);
        Host::TrafficSimulation* traffic = worlds.Get(e).trafficComponent.Get();
        if (!traffic) {
            Host::Log::Warning("InitializeTrafficSystem: the world object has no traffic component; no traffic runs");
            continue;
        }
        if (!_camera || !_resources || !_random) {
            Host::Log::Error("InitializeTrafficSystem: no camera, resources or random source; no traffic runs");
            continue;
        }
        // A simulation that already runs is left alone, though its entity is still marked
        // initialized.
        if (!traffic->IsRunning()) traffic->StartSimulation(_camera->Object(), *_resources, *_random);
    }
}

} // namespace Kestrine
