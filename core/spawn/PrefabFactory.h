// Makes the scene objects that spawn requests ask for: copies the template
// (from its pool when the request asks for pooling), puts the copy under the
// factory, and binds it to the request's entity or a new one.
#pragma once

#include "core/bridge/MonoEntity.h"
#include "core/spawn/SpawnComps.h"

namespace Host::Ecs {
class Systems;
} // namespace Host::Ecs

namespace Kestrine {

class PrefabFactory : public Host::Behaviour {
public:
    struct Result {
        Host::Ecs::Entity Entity = 0;
        Host::SceneObject* Object = nullptr;
        MonoEntity* Mono = nullptr;
    };

    PrefabFactory() = default;
    PrefabFactory(const PrefabFactory& other) : Host::Behaviour(other) {}

    void SetWorld(Host::Ecs::World* world);
    bool HasWorld() const;
    // Throws std::logic_error for a request without a live template whose
    // root carries a MonoEntity (a writer's error).
    Result Spawn(const SpawnPrefabComp& request);

private:
    Host::Ecs::World* _world = nullptr;
    std::weak_ptr<const bool> _worldAlive;
};

// The game's prefab factory: the one offered to the systems, else the scene
// configuration's; bound to the systems' world on first use. Null when the
// game has none.
PrefabFactory* FindPrefabFactory(Host::Ecs::Systems& systems);

} // namespace Kestrine
