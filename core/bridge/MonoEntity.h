// The scene-side half of an entity: binds its object to an entity and lets
// every link on the object copy its component in.
//
// With autoMake, it waits frame by frame for the entity world to be
// registered, then _autoMakeDelay more frames, then makes its own entity
// (with GameObjectComp). From then on, enabling it while unmade makes a new
// entity; destroying it deletes the entity it made.
//
// The entity is remembered packed (id and generation): once that entity is
// gone, even if its id was handed out again, the object stands for no entity
// (Alive() is false) and deleting it touches nothing.
#pragma once

#include "core/bridge/MonoLink.h"
#include "core/pooling/IPoolable.h"
#include "host/tasks/Routine.h"

#include <vector>

namespace Kestrine {

class MonoEntity : public MonoLinkBase, public IPoolable {
public:
    bool autoMake = false;
    int _autoMakeDelay = 1;

    MonoEntity() = default;
    // A copy is unbound: it shares the designer fields only.
    MonoEntity(const MonoEntity& other)
        : MonoLinkBase(other), autoMake(other.autoMake), _autoMakeDelay(other._autoMakeDelay), _poolId(other._poolId) {}

    template <class V>
    void Fields(V& v) {
        v("autoMake", autoMake);
        v("_autoMakeDelay", _autoMakeDelay);
    }

    // Made and its entity still exists with the generation it was made with.
    bool Alive() const;
    bool Made() const { return _made; }
    Host::Ecs::Entity Entity() const { return _entity; }
    const Host::Ecs::PackedEntityWithWorld& PackedEntity() const { return _packed; }

    void Make(Host::Ecs::World& world, Host::Ecs::Entity entity) override;
    // Deletes the entity when it stands for one and knows its world.
    bool DeleteEntity();
    // Stands for no entity from now on; deletes nothing.
    void Destroyed();

    int32_t GetPoolId() const override { return _poolId; }
    void SetPoolId(int32_t poolId) override { _poolId = poolId; }
    void Destroy() override;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    Host::Routine AutoMakeRoutine();
    void AutoMake(Host::Ecs::World& world);
    bool WorldStands() const;

    std::vector<Host::ComponentHandle<MonoLinkBase>> _monoLinks;
    Host::Ecs::World* _world = nullptr;    // found by the automatic creation
    std::weak_ptr<const bool> _worldAlive; // _world is used only while this holds true
    Host::Ecs::Entity _entity = 0;
    Host::Ecs::PackedEntityWithWorld _packed;
    bool _made = false;
    bool _autoMakeOnEnable = false;
    bool _destroyed = false;
    int32_t _poolId = 0;
};

// True when the reference is set, its object not destroyed, and it stands
// for a live entity.
struct MonoEntityExtensions {
    static bool IsValid(const MonoEntity* monoEntity);
    static bool IsValid(const Host::ComponentHandle<MonoEntity>& monoEntity) { return IsValid(monoEntity.Get()); }
};

} // namespace Kestrine
