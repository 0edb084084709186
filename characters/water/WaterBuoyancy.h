// A water volume (a box trigger) that pushes up every rigid body inside by
// the part of its collider's bounds under the water's top, and splashes when
// an entity's body comes in. The mass is taken off the lift as a plain
// number, not as a weight, so light bodies float high.
#pragma once

#include "core/pooling/PoolableParticles.h"
#include "host/physics/BoxCollider.h"
#include "host/scene/Behaviour.h"

#include <vector>

namespace Host {
class Collider;
}

namespace Kestrine {

class WaterBuoyancy : public Host::Behaviour {
public:
    float density = 500;
    Host::ComponentHandle<PoolableParticles> splashEffectPrefab;

    template <class V>
    void Fields(V& v) {
        v("density", density);
        v("splashEffectPrefab", splashEffectPrefab);
    }

    void Awake() override;
    void OnTriggerEnter(Host::ColliderId other) override;
    void OnTriggerStay(Host::ColliderId other) override;
    void FixedUpdate() override { _lifted.clear(); }

    // Bodies lifted in the last physics step.
    int BodiesAfloat() const { return static_cast<int>(_lifted.size()); }

    // The upward force on a body of `mass` whose collider has `bounds`,
    // in water with `water` bounds.
    static float Lift(const Host::Bounds& water, const Host::Bounds& bounds, float mass, float density, float gravity);

private:
    Host::Collider* Other(Host::ColliderId id) const;

    Host::ComponentHandle<Host::BoxCollider> waterCollider;
    std::vector<int> _lifted; // instance ids of the bodies
};

} // namespace Kestrine
