// A particle effect whose particles explode where they hit: every
// collision event of a contact makes an explosion request there.
#pragma once

#include "host/ecs/World.h"
#include "host/render/ParticleCollision.h"
#include "host/render/ParticleSystem.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"

#include <vector>

namespace Kestrine {

class ParticleCollisionExplosionBehaviour : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::ParticleSystem> _particles;
    int _damage = 0;
    int _impulse = 300;
    int _radius = 5;

    template <class V>
    void Fields(V& v) {
        v("_particles", _particles);
        v("_damage", _damage);
        v("_impulse", _impulse);
        v("_radius", _radius);
    }

    void OnParticleCollision(Host::ObjectHandle other) override;
    int ExplosionCount() const { return _made; }

private:
    std::vector<Host::ParticleCollisionEvent> _collisionEvents;
    Host::Ecs::World* _world = nullptr; // looked up until the start-up has made it
    int _made = 0;
};

} // namespace Kestrine
