/*
 * Turns the collision events of one particle contact into explosion requests, each on a new
 * entity, for ExplosionSystem to apply. The world is looked up until a contact finds it and then
 * kept.
 */
#include "characters/explosions/ParticleCollisionExplosionBehaviour.h"

#include "characters/explosions/ExplosionComps.h"
#include "core/runner/ServiceLocator.h"

namespace Kestrine {

void ParticleCollisionExplosionBehaviour::OnParticleCollision(Host::ObjectHandle other) {
    // Hits before the start-up made the world explode nowhere.
    if (!_world && (!ServiceLocator::TryGet(_world) || !_world)) return;
    const Host::ParticleSystem* particles = _particles.Get();
    if (!particles) return;
    // The buffer is kept between contacts, so old hits are emptied out before new ones are read.
    _collisionEvents.clear();
    particles->GetCollisionEvents(other, _collisionEvents);
    auto& requests = _world->GetPool<ExplosionComp>();
    for (const Host::ParticleCollisionEvent& event : _collisionEvents) {
        ExplosionComp& request = requests.Add(_world->NewEntity());
        request.Position = event.intersection;
        request.Damage = static_cast<float>(_damage);
        request.Radius = static_cast<float>(_radius);
        request.Impulse = static_cast<float>(_impulse);
        ++_made;
    }
}

} // namespace Kestrine
