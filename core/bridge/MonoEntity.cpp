/*
 * Ties a scene object to an entity in the world. With autoMake on, Awake starts a routine that
 * waits for the world, makes an entity and passes it to the links beside this behaviour; a caller
 * can also use Make directly. OnDestroy deletes the entity, and OnEnable can make a new one if the
 * object comes back without one. _made, the packed entity and the world's alive token tell whether
 * entity and world still stand.
 */
#include "core/bridge/MonoEntity.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/runner/ServiceLocator.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

bool MonoEntity::Alive() const {
    if (!_made) return false;
    Host::Ecs::World* world = nullptr;
    Host::Ecs::Entity entity = 0;
    return _packed.Unpack(world, entity);
}

void MonoEntity::Make(Host::Ecs::World& world, Host::Ecs::Entity entity) {
    if (_made) return;
    _entity = entity;
    _packed = world.PackEntityWithWorld(entity);
    _monoLinks.clear();
    // Handles are gathered first and resolved one by one, so a link's Make may change the object's
    // behaviours without breaking this walk.
    for (const auto& behaviour : Object().Behaviours()) {
        auto* link = dynamic_cast<MonoLinkBase*>(behaviour.get());
        if (link != nullptr) _monoLinks.push_back(HandleOf<MonoLinkBase>(*link));
    }
    for (const auto& handle : _monoLinks) {
        MonoLinkBase* link = handle.Get();
        // A MonoEntity found among the links is skipped: _made is still false here, so calling
        // Make on this one would start the walk again.
        if (link == nullptr || dynamic_cast<MonoEntity*>(link) != nullptr) continue;
        link->Make(world, entity);
    }
    _made = true;
}

bool MonoEntity::DeleteEntity() {
    bool deleted = false;
    Host::Ecs::World* world = nullptr;
    Host::Ecs::Entity entity = 0;
    // An entity made in a world other than the one the routine found is let go but not deleted.
    if (_made && _world != nullptr && _packed.Unpack(world, entity) && world == _world) {
        world->DelEntity(entity);
        deleted = true;
    }
    _made = false;
    return deleted;
}

void MonoEntity::Destroyed() { _made = false; }

void MonoEntity::Destroy() {
    if (!Object().IsPendingDestroy()) GetScene().Destroy(Object());
}

void MonoEntity::Awake() {
    if (autoMake) StartRoutine(AutoMakeRoutine());
}

Host::Routine MonoEntity::AutoMakeRoutine() {
    Host::Ecs::World* world = nullptr;
    while (!ServiceLocator::TryGet(world)) {
        co_await Host::NextFrame{};
        if (_destroyed) co_return;
    }
    _world = world;
    _worldAlive = world->GetAliveToken();
    co_await Host::Frames{_autoMakeDelay};
    if (_destroyed || !WorldStands()) co_return;
    if (!_made) AutoMake(*_world);
    // From here on OnEnable may make the entity; earlier it would run ahead of this routine's
    // delay.
    _autoMakeOnEnable = true;
}

bool MonoEntity::WorldStands() const {
    auto alive = _worldAlive.lock();
    return _world != nullptr && alive && *alive;
}

void MonoEntity::AutoMake(Host::Ecs::World& world) {
    Host::Ecs::Entity entity = world.NewEntity();
    auto& link = world.GetPool<GameObjectComp>().Add(entity);
    link.GameObject = Object().Handle();
    link.Transform = Object().Handle();
    link.MonoEntity = HandleOf(*this); // this one, not the first MonoEntity of the object
    link.UsePooling = false;
    Make(world, entity);
}

void MonoEntity::OnEnable() {
    if (_autoMakeOnEnable && !_made && WorldStands()) AutoMake(*_world);
}

void MonoEntity::OnDestroy() {
    _destroyed = true;
    DeleteEntity();
}

bool MonoEntityExtensions::IsValid(const MonoEntity* monoEntity) {
    return monoEntity != nullptr && !monoEntity->Object().IsPendingDestroy() && monoEntity->Alive();
}

} // namespace Kestrine
