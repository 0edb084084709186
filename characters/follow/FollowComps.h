// A follow target still to be resolved from a scene reference, and the
// follower link that authors it.
#pragma once

#include "characters/shared/CharacterComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/bridge/MonoLink.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

struct AgentFollowTargetMonoEntityComp {
    Host::ComponentHandle<Kestrine::MonoEntity> MonoEntity;
};

class AgentFollowLink : public MonoLink<AgentFollowComp> {
public:
    Host::ComponentHandle<Kestrine::MonoEntity> followEntity; // optional

    void Make(Host::Ecs::World& world, Host::Ecs::Entity entity) override {
        MonoLink<AgentFollowComp>::Make(world, entity);
        if (!followEntity.IsAlive()) return;
        auto& pending = world.GetPool<AgentFollowTargetMonoEntityComp>();
        (pending.Has(entity) ? pending.Get(entity) : pending.Add(entity)).MonoEntity = followEntity;
    }

    template <class V>
    void Fields(V& v) {
        MonoLink<AgentFollowComp>::Fields(v);
        v("followEntity", followEntity);
    }
};

} // namespace Kestrine
