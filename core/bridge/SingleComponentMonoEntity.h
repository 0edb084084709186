// Owns one entity holding one component T for as long as its life scope
// lasts. The entity is kept packed: deleting it is skipped once it is gone,
// even if its id was handed out again.
#pragma once

#include "core/runner/ServiceLocator.h"
#include "host/ecs/World.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"

namespace Kestrine {

// The numbers are fixed by hand, so a reordering of the list leaves each scope's value as it was.
enum class LifeScope : int32_t { FromAwakeToDestroy = 0, FromEnableToDisable = 1, FromAwakeToManual = 2 };

template <class T>
class SingleComponentMonoEntity : public Host::Behaviour {
public:
    T _value{};
    LifeScope _lifeScope = LifeScope::FromAwakeToDestroy;

    SingleComponentMonoEntity() = default;
    // Copies the value and the scope but leaves the world, its token and the entity empty. The
    // copy therefore looks up the world in its own Awake and makes its own entity, and two objects
    // never hold the same one to delete.
    SingleComponentMonoEntity(const SingleComponentMonoEntity& other)
        : Host::Behaviour(other), _value(other._value), _lifeScope(other._lifeScope) {}

    template <class V>
    void Fields(V& v) {
        v("_value", _value);
        v("_lifeScope", _lifeScope);
    }

    const Host::Ecs::PackedEntityWithWorld& Entity() const { return _entity; }

    void Awake() override {
        _world = ServiceLocator::Get<Host::Ecs::World>(); // a missing world is an error here
        // The raw pointer cannot tell when the world is gone, so the token is kept beside it and
        // CreateEntity asks it first.
        if (_world != nullptr) _worldAlive = _world->GetAliveToken();
        if (_lifeScope == LifeScope::FromAwakeToDestroy) CreateEntity();
    }
    void OnEnable() override {
        // Runs again on every enable, so each round makes a fresh entity. A handle read from
        // Entity() before a disable no longer names the current one.
        if (_lifeScope == LifeScope::FromEnableToDisable) CreateEntity();
    }
    void OnDisable() override {
        if (_lifeScope == LifeScope::FromEnableToDisable) DeleteEntity();
    }
    void OnDestroy() override {
        if (_lifeScope == LifeScope::FromAwakeToDestroy) DeleteEntity();
    }

private:
    // Needs Awake to have found the world. Without one, or once the token reads false, it returns
    // early and _entity stays as it was.
    void CreateEntity() {
        auto alive = _worldAlive.lock();
        if (_world == nullptr || !alive || !*alive) return;
        Host::Ecs::Entity e = _world->NewEntity();
        _entity = _world->PackEntityWithWorld(e);
        // The component gets a copy of _value as it is now; later changes to _value do not reach
        // the entity.
        _world->GetPool<T>().Add(e) = _value;
    }
    void DeleteEntity() {
        Host::Ecs::World* world = nullptr;
        Host::Ecs::Entity e = 0;
        // Unpack supplies both the world and the id, so the deletion does not rely on _world.
        if (_entity.Unpack(world, e)) world->DelEntity(e);
        _entity = {};
    }

    Host::Ecs::World* _world = nullptr;
    std::weak_ptr<const bool> _worldAlive;
    Host::Ecs::PackedEntityWithWorld _entity;
};

} // namespace Kestrine

// Stands outside the Kestrine namespace because it specialises a Host template, and has to be
// visible before anything uses the names of LifeScope.
template <>
struct Host::EnumNames<Kestrine::LifeScope> {
    static constexpr Host::EnumName<Kestrine::LifeScope> Values[] = {
        {Kestrine::LifeScope::FromAwakeToDestroy, "FromAwakeToDestroy"},
        {Kestrine::LifeScope::FromEnableToDisable, "FromEnableToDisable"},
        {Kestrine::LifeScope::FromAwakeToManual, "FromAwakeToManual"},
    };
};
