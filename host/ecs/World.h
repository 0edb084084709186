// An entity world: entities with generations, one pool per component type,
// cached filters. Several worlds may exist side by side; each owns its
// entities and components. Destroy() deletes every entity and marks the world
// dead, which packed entities see.
//
// An entity lives until it is deleted or loses its last component. One that
// never receives a component stays alive until deleted.
#pragma once

#include "host/ecs/Entity.h"
#include "host/ecs/Filter.h"
#include "host/ecs/Pool.h"
#include "host/ecs/TypeInfo.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace Host::Ecs {

class World {
public:
    struct Config {
        int Entities = 512;
        int RecycledEntities = 512;
        int Pools = 64;
        int Filters = 64;
    };

    World();
    explicit World(const Config& config);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    bool IsAlive() const { return *_alive; }
    // Expires when the world is freed; holds false once it is destroyed.
    std::weak_ptr<const bool> GetAliveToken() const { return _alive; }
    void Destroy();

    Entity NewEntity();
    // Removes every component; deleting a dead entity does nothing.
    void DelEntity(Entity entity);
    bool IsEntityAlive(Entity entity) const {
        return entity >= 0 && static_cast<size_t>(entity) < _gens.size() && _gens[static_cast<size_t>(entity)] > 0;
    }
    // Positive while alive; zero or negative once deleted.
    int32_t GetEntityGen(Entity entity) const { return _gens.at(static_cast<size_t>(entity)); }
    int GetComponentsCount(Entity entity) const { return _counts.at(static_cast<size_t>(entity)); }
    // Ids handed out so far are 0 .. GetEntitiesRange() - 1.
    int GetEntitiesRange() const { return static_cast<int>(_gens.size()); }
    int GetAliveCount() const { return static_cast<int>(_gens.size() - _recycled.size()); }

    PackedEntity PackEntity(Entity entity) const;
    bool Unpack(const PackedEntity& packed, Entity& entity) const;
    PackedEntityWithWorld PackEntityWithWorld(Entity entity);

    template <class T>
    Pool<T>& GetPool();
    const std::vector<IPool*>& GetPools() const { return _pools; }

    // GetFilter<Inc<A, B>, Exc<C>>(): made on first request, then cached.
    template <class IncT, class ExcT = Exc<>>
    Filter& GetFilter(int capacity = 512) {
        return MakeFilter(static_cast<IncT*>(nullptr), static_cast<ExcT*>(nullptr), capacity);
    }

private:
    template <class T>
    friend class Pool;
    friend class Filter;

    template <class... I, class... E>
    Filter& MakeFilter(Inc<I...>*, Exc<E...>*, int capacity) {
        static_assert(sizeof...(I) > 0, "a filter includes at least one component type");
        return FindOrMakeFilter({&GetPool<I>()...}, {&GetPool<E>()...}, capacity);
    }
    Filter& FindOrMakeFilter(std::vector<IPool*> include, std::vector<IPool*> exclude, int capacity);
    void RegisterPool(std::unique_ptr<IPool> pool);
    void CheckAliveEntity(Entity entity, const std::string& typeName) const;
    void OnComponentAdded(Entity entity, int typeId);
    void OnComponentRemoved(Entity entity, int typeId);

    std::shared_ptr<bool> _alive;
    std::vector<int32_t> _gens;
    std::vector<int32_t> _counts;
    std::vector<Entity> _recycled;
    std::vector<std::unique_ptr<IPool>> _poolsById;    // by TypeId, may hold gaps
    std::vector<IPool*> _pools;                        // in creation order
    std::vector<std::vector<Filter*>> _includeFilters; // by TypeId
    std::vector<std::vector<Filter*>> _excludeFilters; // by TypeId
    std::unordered_map<std::string, std::unique_ptr<Filter>> _filters;
};

// ---- Pool members that need the world ----

template <class T>
Pool<T>& World::GetPool() {
    const int id = TypeId<T>();
    if (static_cast<size_t>(id) < _poolsById.size() && _poolsById[static_cast<size_t>(id)])
        return static_cast<Pool<T>&>(*_poolsById[static_cast<size_t>(id)]);
    RegisterPool(std::make_unique<Pool<T>>(*this, id));
    return static_cast<Pool<T>&>(*_poolsById[static_cast<size_t>(id)]);
}

template <class T>
T& Pool<T>::Add(Entity entity) {
    _world->CheckAliveEntity(entity, GetTypeName());
    if (Has(entity)) throw std::logic_error("Entity " + std::to_string(entity) + " already has " + GetTypeName());
    if (static_cast<size_t>(entity) >= _sparse.size()) GrowSparse(entity);
    const T* before = _dense.data();
    T& component = _dense.emplace_back();
    _entities.push_back(entity);
    if (_dense.data() != before) Repoint();
    _sparse[static_cast<size_t>(entity)] = &component;
    _world->OnComponentAdded(entity, _typeId);
    return component;
}

template <class T>
void Pool<T>::Del(Entity entity) {
    if (!Has(entity)) return;
    Remove(entity);
    _world->OnComponentRemoved(entity, _typeId);
}

template <class T>
void Pool<T>::Remove(Entity entity) {
    const auto index = static_cast<size_t>(static_cast<T*>(_sparse[static_cast<size_t>(entity)]) - _dense.data());
    const size_t last = _dense.size() - 1;
    if (index != last) {
        _dense[index] = std::move(_dense[last]);
        _entities[index] = _entities[last];
        _sparse[static_cast<size_t>(_entities[index])] = &_dense[index];
    }
    _sparse[static_cast<size_t>(entity)] = nullptr;
    _entities.pop_back();
    _dense.pop_back();
}

// The dense array moved: every listed component has a new address.
template <class T>
void Pool<T>::Repoint() {
    for (size_t i = 0; i < _dense.size(); ++i) _sparse[static_cast<size_t>(_entities[i])] = &_dense[i];
}

template <class T>
const std::string& Pool<T>::GetTypeName() const {
    return ShortTypeName<T>();
}

template <class T>
void Pool<T>::ThrowMissing(Entity entity) const {
    throw std::logic_error("Entity " + std::to_string(entity) + " has no " + GetTypeName());
}

} // namespace Host::Ecs
