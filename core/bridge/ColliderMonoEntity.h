// Sits on an object with a collider and names the MonoEntity that owns it;
// hit readers follow it from the collider to the entity.
#pragma once

#include "core/bridge/MonoEntity.h"

namespace Kestrine {

class ColliderMonoEntity : public Host::Behaviour {
public:
    Host::ComponentHandle<MonoEntity> monoEntity;

    template <class V>
    void Fields(V& v) {
        v("monoEntity", monoEntity);
    }
};

} // namespace Kestrine
