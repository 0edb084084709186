/*
 * Times how long a car stays tipped over, with CarFlipComp as both the mark and the countdown. Run
 * adds it to cars that tip, then removes it from those that stand up again, or sets health to 0
 * when the time is out. CarHealthSystem does the rest by setting fire to a car without health.
 */
#include "vehicles/damage/CarFlipSystem.h"

#include "characters/death/DeathComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/HealthComp.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "vehicles/car/CarDamageComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

namespace {

// Gives 1 for a level car, 0 on its side and -1 on its roof. FlipDotThresh at 0.3 is a tilt of
// about 72.5 degrees.
float UpDot(const Host::SceneObject& object) { return glm::dot(object.GetTransform().Up(), Host::Vector3(0, 1, 0)); }

} // namespace

void CarFlipSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _upright = &systems.GetFilter<Inc<CarComp, GameObjectComp>, Exc<DeadComp, DieComp, CarFlipComp, CarFireComp>>();
    _flipped =
        &systems
             .GetFilter<Inc<CarComp, HealthComp, GameObjectComp, CarFlipComp>, Exc<DeadComp, DieComp, CarFireComp>>();
    _config = systems.TryGet<GameConfig>();
    if (!_config) _config = &DefaultGameConfig();
    _time = systems.TryGet<Host::Time>();
}

void CarFlipSystem::Run(Host::Ecs::Systems&) {
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& flips = _world->GetPool<CarFlipComp>();
    for (Entity e : *_upright) {
        const Host::SceneObject* object = objects.Get(e).GameObject.Get();
        if (object && UpDot(*object) < FlipDotThresh) flips.Add(e).Timer = _config->carFlipTime;
    }
    // Without a Time object dt is 0 and no countdown moves.
    const float dt = _time ? static_cast<float>(_time->DeltaTime()) : 0.0f;
    auto& healths = _world->GetPool<HealthComp>();
    for (Entity e : *_flipped) {
        const Host::SceneObject* object = objects.Get(e).GameObject.Get();
        // A car put away is skipped; the others still count down.
        if (!object || !object->ActiveInHierarchy()) continue;
        if (UpDot(*object) > FlipDotThresh) {
            // Righting the car discards the time served, so tipping again starts from the full
            // carFlipTime.
            flips.Del(e);
            continue;
        }
        CarFlipComp& flip = flips.Get(e);
        flip.Timer -= dt;
        if (flip.Timer > 0) continue;
        healths.Get(e).health = 0;
        flips.Del(e);
    }
}

} // namespace Kestrine
