// The physics scene as the world particles collide with: a ray along each
// particle's step against the solid colliders.
#pragma once

#include "host/render/ParticleCollision.h"

namespace Host {

class PhysicsScene;

class PhysicsParticleCollisions final : public IParticleCollisionWorld {
public:
    explicit PhysicsParticleCollisions(PhysicsScene& physics) : _physics(physics) {}
    bool Linecast(const Vector3& from, const Vector3& to, uint32_t layerMask,
                  ParticleCollisionEvent& hit) const override;

private:
    PhysicsScene& _physics;
};

} // namespace Host
