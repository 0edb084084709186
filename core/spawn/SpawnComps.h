// Beginnings and ends of entities: spawn requests, end-of-life requests,
// sleep marks, lifetimes and dependencies on other entities.
#pragma once

#include "host/ecs/Entity.h"
#include "host/math/Math.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

struct SpawnPrefabComp {
    Host::ObjectHandle Prefab; // a template whose root carries a MonoEntity
    Host::Vector3 Position{0.0f};
    Host::Quaternion Rotation = Host::IdentityQuaternion();
    Host::Ecs::Entity Entity = 0; // with ReuseEntity: the live entity to bind to
    bool ReuseEntity = false;
    bool UsePooling = false;
};

struct DestroyComp {
    bool Delayed = false;
    float Time = 0;
};

struct SleepComp {
    float Time = 0;
};

struct LifetimeComp {
    float lifetime = 0;
    template <class V>
    void Fields(V& v) {
        v("lifetime", lifetime);
    }
};

struct DestroyOnDeleteComp {
    Host::Ecs::PackedEntity Entity;
};

} // namespace Kestrine
