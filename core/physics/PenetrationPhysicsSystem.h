// Installs the penetration contact hook with the physics (for ordinary and
// continuous contacts) and removes it again.
//
// The hook does not walk the entity filters: at its first call in a step it
// copies the baked records into flat arrays and matches against those. The
// physics host runs hooks on the stepping thread, one batch at a time and
// never while a system group runs, so the timers it sets (always to 1) are
// written back to the components without racing anything.
// Needs Host::PhysicsScene offered to its group.
#pragma once

#include "host/ecs/Systems.h"
#include "host/math/Math.h"
#include "host/physics/ContactModification.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Host {
class PhysicsScene;
}

namespace Kestrine {

class PenetrationPhysicsSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IDestroySystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Destroy(Host::Ecs::Systems& systems) override;

    // The hook, for one batch. `scene` may be null (tests): the records are
    // then copied again for every batch.
    void PhysicsOnContactModifyEvent(Host::PhysicsScene* scene, std::span<Host::ModifiableContactPair> pairs);

private:
    struct ColliderRecord {
        int32_t instanceId;
        float speedThreshold, maxImpulse, friction;
    };
    struct BodyRecord {
        Host::Ecs::Entity entity;
        int32_t instanceId;
        Host::Vector3 velocity;
        float penetrationTimer;
    };
    void TakeSnapshot();

    Host::Ecs::Systems* _systems = nullptr;
    Host::PhysicsScene* _physics = nullptr;
    Host::Ecs::Filter* _colliders = nullptr;
    Host::Ecs::Filter* _bodies = nullptr;
    int _hook = 0;
    int _continuousHook = 0;
    uint64_t _snapshotStep = ~0ull;
    std::vector<ColliderRecord> _colliderRecords;
    std::vector<BodyRecord> _bodyRecords;
};

} // namespace Kestrine
