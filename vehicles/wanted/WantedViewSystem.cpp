/*
 * Gives each police unit a cone view and, in debug mode, each noise a circle, then updates them
 * every frame. A view is an entity of its own, tied to its owner by packed handles in both
 * directions, and its object comes from a spawn request. The owner is marked as having a view at
 * once, while the view component may arrive later, so the update loops skip views that are not
 * ready. Whether a cone shows depends on debug mode, the stars and whether the unit is
 * investigating.
 */
#include "vehicles/wanted/WantedViewSystem.h"

#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "vehicles/police/PoliceComps.h"
#include "vehicles/wanted/WantedComps.h"
#include "vehicles/wanted/WantedViewComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void WantedViewSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _config = &systems.Get<GameConfig>();
    _resources = systems.TryGet<Host::Resources>();
    // A unit leaves this filter as soon as it is given a view entity, so it gets just one.
    _newUnits = &systems.GetFilter<Inc<PoliceVisorComp, GameObjectComp>, Exc<VisorHasViewComp>>();
    _players = &systems.GetFilter<Inc<PlayerComp>>();
    _debug = &systems.GetFilter<Inc<DebugWantedComp>>();
    _newNoises = &systems.GetFilter<Inc<CrimeNoiseComp>, Exc<NoiseHasViewComp>>();
    _shownNoises = &systems.GetFilter<Inc<CrimeNoiseComp, NoiseHasViewComp>>();
    _units = &systems.GetFilter<Inc<PoliceVisorComp, VisorHasViewComp, PoliceUnitComp>>();
}

// Returns the cached template, or tries to load it again on each call until it is alive. The
// warned flag belongs to the caller, so each kind of template logs its warning once rather than
// every frame. The result may be dead and must be tested.
Host::ObjectHandle WantedViewSystem::Template(Host::ObjectHandle& cached, const Host::TemplateRef& ref, bool& warned,
                                              const char* name) {
    if (cached.IsAlive()) return cached;
    if (_resources && ref.IsSet()) cached = _resources->LoadTemplate(ref.path);
    if (!cached.IsAlive() && !warned) {
        warned = true;
        Host::Log::Warning(std::string("WantedViewSystem: no ") + name + " template; nothing of it is drawn");
    }
    return cached;
}

// Without a template the units stay unmarked, so they are tried again in the next frame.
void WantedViewSystem::MakeConeViews() {
    if (_newUnits->GetEntitiesCount() == 0) return;
    const Host::ObjectHandle circle = Template(_circle, _config->circlePrefab, _warnedCircle, "cone view");
    if (!circle.IsAlive()) return;
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& copies = _world->GetPool<CopyTransformComp>();
    auto& ends = _world->GetPool<DestroyOnDeleteComp>();
    auto& hasView = _world->GetPool<VisorHasViewComp>();
    auto& spawns = _world->GetPool<SpawnPrefabComp>();
    for (Entity unit : *_newUnits) {
        const Entity view = _world->NewEntity();
        SpawnPrefabComp& spawn = spawns.Add(_world->NewEntity());
        spawn.Prefab = circle;
        spawn.Entity = view;
        spawn.ReuseEntity = true;
        // The starting position keeps the cone from first appearing elsewhere; after that
        // CopyTransformComp names the unit's transform as the one to follow.
        if (const Host::SceneObject* object = objects.Get(unit).Transform.Get())
            spawn.Position = object->GetTransform().Position();
        CopyTransformComp& copy = copies.Add(view);
        copy.Transform = objects.Get(unit).Transform;
        copy.CopyPosition = copy.CopyRotation = true;
        // The view is bound to the unit's lifetime, and the unit holds the handle by which Run
        // finds the view.
        ends.Add(view).Entity = _world->PackEntity(unit);
        hasView.Add(unit).ViewEntity = _world->PackEntity(view);
    }
}

// With debug off it only asks for existing views to be destroyed; with debug on it makes the
// missing ones and then updates all that are ready.
void WantedViewSystem::NoiseViews(bool debug) {
    auto& noises = _world->GetPool<CrimeNoiseComp>();
    auto& hasView = _world->GetPool<NoiseHasViewComp>();
    auto& views = _world->GetPool<NoiseViewComp>();
    if (!debug) {
        auto& destroys = _world->GetPool<DestroyComp>();
        for (Entity noise : *_shownNoises) {
            Entity view;
            // This branch runs every frame, so the view may already be gone or already marked, and
            // both cases are skipped.
            if (_world->Unpack(hasView.Get(noise).ViewEntity, view) && !destroys.Has(view)) destroys.Add(view);
        }
        return;
    }
    if (_newNoises->GetEntitiesCount() > 0) {
        const Host::ObjectHandle prefab = Template(_noiseView, _config->noiseViewPrefab, _warnedNoise, "noise view");
        if (prefab.IsAlive()) {
            auto& spawns = _world->GetPool<SpawnPrefabComp>();
            auto& ends = _world->GetPool<DestroyOnDeleteComp>();
            for (Entity noise : *_newNoises) {
                const Entity view = _world->NewEntity();
                SpawnPrefabComp& spawn = spawns.Add(_world->NewEntity());
                spawn.Prefab = prefab;
                spawn.Position = noises.Get(noise).Position;
                spawn.Entity = view;
                spawn.ReuseEntity = true;
                ends.Add(view).Entity = _world->PackEntity(noise);
                hasView.Add(noise).ViewEntity = _world->PackEntity(view);
            }
        }
    }
    const float merge = _config->policeConfig.mergeNoiseRadius;
    for (Entity noise : *_shownNoises) {
        Entity view;
        // The view entity exists from the frame of the request, but its NoiseViewComp may not be
        // there yet.
        if (!_world->Unpack(hasView.Get(noise).ViewEntity, view) || !views.Has(view)) continue;
        if (NoiseView* shown = views.Get(view).noiseView.Get()) shown->UpdateVisuals(noises.Get(noise).Radius, merge);
    }
}

void WantedViewSystem::Run(Host::Ecs::Systems&) {
    // Runs before the player test, so cones are prepared even while there is no player.
    MakeConeViews();
    if (_players->GetEntitiesCount() == 0) return;
    const Entity player = *_players->begin();
    const bool debug = _debug->GetEntitiesCount() > 0;
    NoiseViews(debug);

    auto& wanted = _world->GetPool<WantedComp>();
    const int stars = wanted.Has(player) ? wanted.Get(player).Stars : 0;
    const bool isWanted = stars > 0;
    const PoliceConfig& police = _config->policeConfig;
    // The cone sizes depend on the player's stars and the kind of unit, so they are looked up once
    // per frame and shared by all units.
    const VisorConfig man = _tables.ManVisor(police, stars);
    const VisorConfig car = _tables.CarVisor(police, stars);
    const VisorConfig none{};

    auto& objects = _world->GetPool<GameObjectComp>();
    auto& dead = _world->GetPool<DeadComp>();
    auto& investigations = _world->GetPool<InvestigationComp>();
    auto& permanent = _world->GetPool<PermInvestigationComp>();
    auto& hasView = _world->GetPool<VisorHasViewComp>();
    auto& views = _world->GetPool<VisorViewComp>();
    auto& units = _world->GetPool<PoliceUnitComp>();
    auto& humans = _world->GetPool<HumanComp>();
    auto& cars = _world->GetPool<CarComp>();
    for (Entity unit : *_units) {
        const Host::SceneObject* object = objects.Has(unit) ? objects.Get(unit).GameObject.Get() : nullptr;
        const bool active = object && object->ActiveInHierarchy();
        const bool alive = !dead.Has(unit);
        // A unit hidden by the wanted gate keeps its investigation: its cone
        // is not drawn where nobody stands.
        const bool show =
            debug ? alive && active : !isWanted && alive && active && (investigations.Has(unit) || permanent.Has(unit));
        Entity viewEntity;
        if (!_world->Unpack(hasView.Get(unit).ViewEntity, viewEntity) || !views.Has(viewEntity)) continue;
        VisorView* view = views.Get(viewEntity).visorView.Get();
        if (!view) continue;
        // A unit that is neither human nor car gets the default cone values.
        const VisorConfig& cone = humans.Has(unit) ? man : cars.Has(unit) ? car : none;
        const bool sees = units.Get(unit).SeesPlayer;
        if (show) {
            view->Show();
            view->UpdateVisuals(cone.radius, cone.angle, sees);
        } else {
            // The order is the reverse of the branch above. Updating first lets a new sighting
            // start its detection, so that the Hide that follows waits for its end. This matters
            // when the unit sees the player in the same frame in which its cone should go.
            view->UpdateVisuals(cone.radius, cone.angle, sees);
            view->Hide();
        }
    }
}

} // namespace Kestrine
