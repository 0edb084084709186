// What particles collide with. The render stage's particles ask the world
// bound to their scene (the physics scene binds itself) whether a step of a
// particle crossed a surface; render code never sees the physics engine.
#pragma once

#include "host/math/Math.h"
#include "host/scene/ObjectHandle.h"

#include <cstdint>

namespace Host {

class Scene;

struct ParticleCollisionEvent {
    Vector3 intersection{0.0f};
    Vector3 normal{0.0f};
    ObjectHandle colliderObject; // the object of the collider hit
};

class IParticleCollisionWorld {
public:
    virtual ~IParticleCollisionWorld() = default;
    // The first solid (non-trigger) surface on the segment, if any.
    virtual bool Linecast(const Vector3& from, const Vector3& to, uint32_t layerMask,
                          ParticleCollisionEvent& hit) const = 0;

    // One world per scene; nullptr unbinds.
    static void Bind(const Scene& scene, IParticleCollisionWorld* world);
    static IParticleCollisionWorld* Find(const Scene& scene);
};

} // namespace Host
