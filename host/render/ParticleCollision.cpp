/*
 * Keeps one process-wide table from a scene's address to its collision world; Bind writes it and
 * Find reads it, neither taking a lock.
 */
#include "host/render/ParticleCollision.h"

#include <unordered_map>

namespace Host {

namespace {

std::unordered_map<const Scene*, IParticleCollisionWorld*>& Bound() {
    static std::unordered_map<const Scene*, IParticleCollisionWorld*> bound;
    return bound;
}

} // namespace

// The table owns nothing: unbind before the scene or the world goes away.
void IParticleCollisionWorld::Bind(const Scene& scene, IParticleCollisionWorld* world) {
    if (world)
        Bound()[&scene] = world;
    else
        Bound().erase(&scene);
}

IParticleCollisionWorld* IParticleCollisionWorld::Find(const Scene& scene) {
    auto it = Bound().find(&scene);
    return it == Bound().end() ? nullptr : it->second;
}

} // namespace Host
