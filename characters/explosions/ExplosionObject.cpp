/*
 * Counts down in Update once the entity world can be found, then makes one explosion request from
 * its own fields and transform for ExplosionSystem to apply. _exploded keeps it to a single
 * request.
 */
#include "characters/explosions/ExplosionObject.h"

#include "characters/explosions/ExplosionComps.h"
#include "core/runner/ServiceLocator.h"
#include "host/ecs/World.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace Kestrine {

void ExplosionObject::Update() {
    if (_exploded) return;
    if (!_world) {
        // Placed before the start-up made the world: wait for it quietly.
        if (!ServiceLocator::TryGet(_world) || !_world) return;
    } else {
        // The frame that finds the world adds no time, so a Delay of 0 explodes in that very
        // frame.
        _waited += GetTime().DeltaTime();
    }
    if (_waited >= Delay) Explode();
}

void ExplosionObject::Explode() {
    _exploded = true;
    ExplosionComp& request = _world->GetPool<ExplosionComp>().Add(_world->NewEntity());
    request.Position = GetTransform().Position();
    request.Damage = Damage;
    request.Radius = Radius;
    request.Impulse = Impulse;
    if (Host::ImpulseSource* source = impulseSource.Get()) source->GenerateImpulse();
    if (Host::SceneObject* effect = Effect.Get()) effect->SetActive(true);
}

} // namespace Kestrine
