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

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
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
        // Negative ids wrap past any size.
        return static_cast<size_t>(entity) < _gens.size() && _gens[static_cast<size_t>(entity)] > 0;
    }
    // Positive while alive; zero or negative once deleted.
    int32_t GetEntityGen(Entity entity) const { return _gens.at(static_cast<size_t>(entity)); }
    int GetComponentsCount(Entity entity) const { return _counts.at(static_cast<size_t>(entity)); }
    // Ids handed out so far are 0 .. GetEntitiesRange() - 1.
    int GetEntitiesRange() const { return static_cast<int>(_gens.size()); }
    int GetAliveCount() const { return static_cast<int>(_gens.size() - _recycled.size()); }

    PackedEntity PackEntity(Entity entity) const;
    [[nodiscard]] bool Unpack(const PackedEntity& packed, Entity& entity) const;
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
    [[noreturn, gnu::noinline, gnu::cold]] void ThrowDeadEntity(Entity entity, const std::string& typeName) const;
    // Inline: they run on every add and removal.
    // The entity is alive.
    [[gnu::always_inline]] void OnComponentAdded(Entity entity, IPool& pool) {
        ++_counts[static_cast<size_t>(entity)];
        for (Filter* f : pool._includedBy) f->OnIncludedAdded(entity, pool);
        for (Filter* f : pool._excludedBy) f->OnUnmatch(entity);
    }
    // `index`: the dense index of the pool whose occupant changed.
    void OnComponentRemoved(Entity entity, IPool& pool, size_t index) {
        for (Filter* f : pool._includedBy) f->OnIncludedRemoved(entity, pool, index);
        OnComponentCleared(entity, pool);
    }
    // The removal's work once the include filters are settled.
    [[gnu::always_inline]] void OnComponentCleared(Entity entity, IPool& pool) {
        for (Filter* f : pool._excludedBy)
            if (f->Matches(entity)) f->OnMatch(entity);
        OnComponentReleased(entity);
    }
    // A component is gone and no filter is concerned.
    [[gnu::always_inline]] void OnComponentReleased(Entity entity) {
        if (--_counts[static_cast<size_t>(entity)] == 0) DelEntity(entity);
    }
    // Every filter that includes the type is emptied at once, unless one is
    // being walked (false: nothing done).
    bool ClearIncludeFilters(const IPool& pool);

    std::shared_ptr<bool> _alive;
    // By entity. Apart, so an add reads a generation without dirtying its
    // line, and a clear touches only the counts.
    std::vector<int32_t> _gens;   // positive while alive; zero or negative once deleted
    std::vector<int32_t> _counts; // components
    std::vector<Entity> _recycled;
    std::vector<std::unique_ptr<IPool>> _poolsById; // by TypeId, may hold gaps
    std::vector<IPool*> _pools;                     // in creation order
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
Pool<T>::~Pool() {
    for (size_t i = 0; i < _entities.size(); ++i) std::destroy_at(SlotAt(i));
    std::allocator<T> allocator;
    for (T* page : _pages) allocator.deallocate(page, kPageSize);
}

template <class T>
inline T& Pool<T>::Add(Entity entity) {
    const auto slot = static_cast<size_t>(entity); // negative ids wrap past any size
    // The table only ever grew for ids handed out, which stay in the world's range.
    if (slot >= _sparseSize) [[unlikely]]
        GrowFor(entity);
    else if (_world->_gens[slot] <= 0) [[unlikely]]
        _world->ThrowDeadEntity(entity, GetTypeName());
    if (_sparseData[slot] != nullptr) [[unlikely]]
        ThrowPresent(entity);
    const size_t index = _entities.size();
    if ((_walkedMirrors | _pendingWatchers) != 0) [[unlikely]]
        BeforeChange(false);
    if (index == _capacity) [[unlikely]]
        AddPage();
    // Constructed before it is listed: a throwing constructor leaves nothing to undo.
    T* component = ::new (static_cast<void*>(SlotAt(index))) T();
    _entities.push_back(entity); // reserved up to _capacity: cannot throw
    _sparseData[slot] = component;
    _world->OnComponentAdded(entity, *this);
    return *component;
}

template <class T>
void Pool<T>::GrowFor(Entity entity) {
    if (!_world->IsEntityAlive(entity)) _world->ThrowDeadEntity(entity, GetTypeName());
    GrowSparse(entity);
}

template <class T>
void Pool<T>::AddPage() {
    const size_t capacity = _capacity + kPageSize;
    if (_entities.capacity() < capacity) _entities.reserve(std::max(capacity, _entities.capacity() * 2));
    if (_pages.size() * kPageSize < capacity) {
        if (_pages.size() == _pages.capacity()) _pages.reserve(_pages.size() * 2 + 1);
        if (_pagesByAddress.size() == _pagesByAddress.capacity())
            _pagesByAddress.reserve(_pagesByAddress.size() * 2 + 1);
        T* page = std::allocator<T>().allocate(kPageSize);
        _pages.push_back(page); // cannot throw once reserved
        const PageStart start{page, _pages.size() - 1};
        _pagesByAddress.insert(std::upper_bound(_pagesByAddress.begin(), _pagesByAddress.end(), start), start);
    }
    _capacity = capacity;
}

template <class T>
void Pool<T>::Del(Entity entity) {
    if (!Has(entity)) return;
    const size_t index = Remove(entity);
    _world->OnComponentRemoved(entity, *this, index);
}

template <class T>
size_t Pool<T>::IndexOf(const T* component) const {
    // The last page that starts at or before it.
    const auto after = std::upper_bound(_pagesByAddress.begin(), _pagesByAddress.end(), PageStart{component, 0});
    const PageStart& start = *(after - 1);
    return start.page * kPageSize + static_cast<size_t>(component - start.first);
}

template <class T>
size_t Pool<T>::Remove(Entity entity) {
    if ((_walkedMirrors | _pendingWatchers | _pendingMirrors) != 0) [[unlikely]]
        BeforeChange(true);
    const auto slot = static_cast<size_t>(entity);
    T* component = static_cast<T*>(_sparseData[slot]);
    const size_t index = IndexOf(component);
    const size_t last = _entities.size() - 1;
    T* lastComponent = SlotAt(last);
    if (index != last) {
        *component = std::move(*lastComponent);
        const Entity moved = _entities[last];
        _entities[index] = moved;
        _sparseData[static_cast<size_t>(moved)] = component;
    }
    std::destroy_at(lastComponent);
    _sparseData[slot] = nullptr;
    _entities.pop_back();
    return index;
}

template <class T>
void Pool<T>::Clear() {
    // The filters that list its entities are emptied, or cleared entity by entity.
    if (_pendingWatchers != 0) [[unlikely]]
        BeforeChange(false);
    if (!_world->ClearIncludeFilters(*this)) {
        while (!_entities.empty()) Del(_entities.back());
        return;
    }
    // As Del from the last to the first: no component moves.
    if (!_excludedBy.empty()) {
        while (!_entities.empty()) {
            const Entity entity = _entities.back();
            if constexpr (!std::is_trivially_destructible_v<T>) std::destroy_at(SlotAt(_entities.size() - 1));
            _sparseData[static_cast<size_t>(entity)] = nullptr;
            _entities.pop_back();
            _world->OnComponentCleared(entity, *this);
        }
        return;
    }
    // No filter sees a removal: one pass over the owners, the list emptied
    // once. Deleting an entity left without components touches no pool and
    // no table read here; a destructor may do anything, so the tables are
    // read again after one.
    const Entity* owners = _entities.data();
    void** sparse = _sparseData;
    int32_t* counts = _world->_counts.data();
    for (size_t i = _entities.size(); i-- > 0;) {
        const auto entity = static_cast<size_t>(owners[i]);
        if constexpr (!std::is_trivially_destructible_v<T>) {
            std::destroy_at(SlotAt(i));
            owners = _entities.data();
            sparse = _sparseData;
            counts = _world->_counts.data();
        }
        sparse[entity] = nullptr;
        if (--counts[entity] == 0) _world->DelEntity(static_cast<Entity>(entity));
    }
    _entities.clear();
}

template <class T>
void Pool<T>::ThrowPresent(Entity entity) const {
    throw std::logic_error("Entity " + std::to_string(entity) + " already has " + GetTypeName());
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
