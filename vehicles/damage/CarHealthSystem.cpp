/*
 * Moves a car through smoke, fire and death as its health ratio falls. The first loop in Run
 * switches the effects and adds CarFireComp once when health runs out. The second counts that
 * component down and ends in CarDestroyedEvent and DieComp, which takes the car out of both
 * filters. The last loop clears the alert on the bars of dead cars.
 */
#include "vehicles/damage/CarHealthSystem.h"

#include "characters/death/DeathComps.h"
#include "characters/health/HealthComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/analytics/AnalyticsComps.h"
#include "core/config/GameConfig.h"
#include "core/data/HealthComp.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "vehicles/car/CarDamageComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

namespace {

void SetActive(const Host::ObjectHandle& handle, bool on) {
    if (Host::SceneObject* object = handle.Get()) object->SetActive(on);
}

bool IsActive(const Host::ObjectHandle& handle) {
    const Host::SceneObject* object = handle.Get();
    return object && object->ActiveSelf();
}

} // namespace

void CarHealthSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _cars = &systems.GetFilter<Inc<HealthComp, CarComp>, Exc<DeadComp, DieComp>>();
    _burning = &systems.GetFilter<Inc<CarFireComp, CarComp>, Exc<DeadComp, DieComp>>();
    _deadBars = &systems.GetFilter<Inc<CarComp, DeadComp, HpBarUpdateComp>>();
    _config = systems.TryGet<GameConfig>();
    if (!_config) _config = &DefaultGameConfig();
    _time = systems.TryGet<Host::Time>();
    _bus = systems.TryGet<EventBus>();
}

void CarHealthSystem::Run(Host::Ecs::Systems&) {
    auto& healths = _world->GetPool<HealthComp>();
    auto& cars = _world->GetPool<CarComp>();
    auto& fires = _world->GetPool<CarFireComp>();
    auto& bars = _world->GetPool<HpBarComp>();
    auto& updates = _world->GetPool<HpBarUpdateComp>();
    auto& analytics = _world->GetPool<CarDestructionAnalyticsComp>();
    for (Entity e : *_cars) {
        const HealthComp& health = healths.Get(e);
        // Health of 30 out of 120 gives 0.25, which smokes if carSmokePercentage is 0.25 or more.
        // Without a positive maxHealth the raw health is compared, which avoids dividing by 0.
        const float ratio = health.maxHealth > 0 ? health.health / health.maxHealth : health.health;
        CarComp& car = cars.Get(e);
        if (ratio > _config->carSmokePercentage) continue;
        if (ratio > 0) {
            if (!IsActive(car.smoke)) SetActive(car.smoke, true);
            continue;
        }
        if (!IsActive(car.fire)) {
            SetActive(car.smoke, false);
            SetActive(car.fire, true);
        }
        // CarFireComp marks a fire already counted: going on would refill Time on each run and the
        // car would never burn out.
        if (fires.Has(e)) continue;
        fires.Add(e).Time = _config->carFireTime;
        if (!analytics.Has(e)) analytics.Add(e);
        if (bars.Has(e)) (updates.Has(e) ? updates.Get(e) : updates.Add(e)).ShowAlert = true;
    }
    const float dt = _time ? static_cast<float>(_time->DeltaTime()) : 0.0f;
    auto& dies = _world->GetPool<DieComp>();
    for (Entity e : *_burning) {
        CarFireComp& fire = fires.Get(e);
        // Health is not looked at here, so raising it does not stop a countdown that has begun.
        fire.Time -= dt;
        if (fire.Time > 0) continue;
        CarComp& car = cars.Get(e);
        SetActive(car.smoke, false);
        SetActive(car.fire, false);
        if (_bus) _bus->NewEvent<CarDestroyedEvent>().CarEntity = _world->PackEntity(e);
        dies.Add(e);
    }
    // Dead cars no longer pass through the first loop, so their alert has to be cleared here.
    for (Entity e : *_deadBars) updates.Get(e).ShowAlert = false;
}

} // namespace Kestrine
