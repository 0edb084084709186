// Links: behaviours beside a MonoEntity, each holding one designer-set
// component value that Make copies into the entity, unless the entity
// already holds a component of that type (a link never overwrites).
#pragma once

#include "host/ecs/World.h"
#include "host/scene/Behaviour.h"

namespace Kestrine {

// A typed handle to a behaviour of type T (or derived).
template <class T>
Host::ComponentHandle<T> HandleOf(const T& behaviour) {
    const Host::ComponentHandle<Host::Behaviour> handle = behaviour.Handle();
    return Host::ComponentHandle<T>(handle.GetScene(), handle.Index(), handle.Generation());
}

class MonoLinkBase : public Host::Behaviour {
public:
    virtual void Make(Host::Ecs::World& world, Host::Ecs::Entity entity) = 0;
};

template <class T>
class MonoLink : public MonoLinkBase {
public:
    T value{};

    void Make(Host::Ecs::World& world, Host::Ecs::Entity entity) override {
        _pool = &world.GetPool<T>();
        if (_pool->Has(entity)) return;
        _pool->Add(entity) = value;
    }

    template <class V>
    void Fields(V& v) {
        v("value", value);
    }

protected:
    Host::Ecs::Pool<T>* _pool = nullptr; // valid for the call of Make only
};

} // namespace Kestrine
