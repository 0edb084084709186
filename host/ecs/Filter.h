// Cached include/exclude views of a world. Order: an entity that starts to
// match is appended; one that stops matching is swapped with the last.
//
// Walking a filter (range-for) locks it: adds and removes that concern this
// filter are deferred until its outermost walk ends, then settled entity by
// entity in the order they happened, by each entity's final state. A visit is
// skipped when its entity no longer matches, or was deleted (even if its id
// was recycled since). Other filters are not locked and change at once.
//
// Each<T...>(fn) is the same walk handing fn the entity and its components of
// the included types T: presence is checked once per type, not per visit, so
// a hot loop costs one table read per component.
#pragma once

#include "host/ecs/Entity.h"
#include "host/ecs/Pool.h"
#include "host/ecs/TypeInfo.h"

#include <vector>

namespace Host::Ecs {

template <class... T>
struct Inc {};
template <class... T>
struct Exc {};

class Filter {
public:
    struct Sentinel {};

    class Iterator {
    public:
        explicit Iterator(Filter& filter)
            : _filter(&filter), _at(filter._entities.data()), _end(_at + filter._entities.size()) {
            ++_filter->_lockCount;
            Skip();
        }
        ~Iterator() { _filter->Unlock(); }
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;

        // The list does not move while locked: adds and removes are deferred.
        Entity operator*() const { return *_at; }
        Iterator& operator++() {
            ++_at;
            Skip();
            return *this;
        }
        bool operator!=(Sentinel) const { return _at != _end; }

    private:
        // Read every step, so a walk that began clean still sees deferrals
        // made during it.
        void Skip() {
            if (_filter->_hasDeferred) [[unlikely]]
                _at = _filter->NextVisitable(_at, _end);
        }
        Filter* _filter;
        const Entity* _at;
        const Entity* _end;
    };

    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    Iterator begin() { return Iterator(*this); }
    Sentinel end() const { return {}; }

    // fn(Entity, T&...) for each visit; throws if a T is not included.
    template <class... T, class F>
    void Each(F&& fn) {
        EachIn(fn, IncludedPool<T>()...);
    }

    // Entities listed now; during a walk, those listed when it began.
    int GetEntitiesCount() const { return static_cast<int>(_entities.size()); }
    const std::vector<Entity>& GetEntities() const { return _entities; }
    bool IsLocked() const { return _lockCount > 0; }
    World& GetWorld() const { return *_world; }

private:
    friend class World;

    template <class F, class... T>
    void EachIn(F& fn, Pool<T>&... pools) {
        for (Iterator it(*this); it != Sentinel{}; ++it) {
            const Entity e = *it;
            fn(e, pools.GetPresent(e)...);
        }
    }
    template <class T>
    Pool<T>& IncludedPool() const {
        return static_cast<Pool<T>&>(FindIncluded(TypeId<T>(), ShortTypeName<T>()));
    }
    IPool& FindIncluded(int typeId, const std::string& typeName) const;

    Filter(World& world, std::vector<IPool*> include, std::vector<IPool*> exclude, int capacity);

    bool Matches(Entity entity) const {
        const auto slot = static_cast<size_t>(entity);
        if (entity < 0 || slot >= _worldGens->size() || (*_worldGens)[slot] <= 0) return false;
        for (IPool* p : _include)
            if (!p->Has(entity)) return false;
        for (IPool* p : _exclude)
            if (p->Has(entity)) return false;
        return true;
    }
    bool Contains(Entity entity) const {
        return static_cast<size_t>(entity) < _sparse.size() && _sparse[static_cast<size_t>(entity)] != 0;
    }
    // Listed when the walk began: still the same entity, and still matching.
    bool IsVisitable(int index) const {
        const Entity e = _entities[static_cast<size_t>(index)];
        return (*_worldGens)[static_cast<size_t>(e)] == _gens[static_cast<size_t>(index)] && Matches(e);
    }
    // Inline and read-only: a call inside the walk would make the compiler
    // give up the registers the game's loop body keeps.
    const Entity* NextVisitable(const Entity* at, const Entity* end) const {
        while (at != end && !IsVisitable(static_cast<int>(at - _entities.data()))) ++at;
        return at;
    }
    // Inline: the world calls them on every add and removal.
    void OnMatch(Entity entity) {
        if (_lockCount > 0) [[unlikely]]
            Defer(entity);
        else if (!Contains(entity))
            Append(entity);
    }
    void OnUnmatch(Entity entity) {
        if (_lockCount > 0) [[unlikely]]
            Defer(entity);
        else if (Contains(entity))
            Remove(entity);
    }
    void Append(Entity entity) {
        const auto slot = static_cast<size_t>(entity);
        if (slot >= _sparse.size()) [[unlikely]]
            GrowSparse(slot);
        _entities.push_back(entity);
        _gens.push_back((*_worldGens)[slot]);
        _sparse[slot] = static_cast<int32_t>(_entities.size());
    }
    void Remove(Entity entity) {
        const auto index = static_cast<size_t>(_sparse[static_cast<size_t>(entity)] - 1);
        const size_t last = _entities.size() - 1;
        if (index != last) {
            _entities[index] = _entities[last];
            _gens[index] = _gens[last];
            _sparse[static_cast<size_t>(_entities[index])] = static_cast<int32_t>(index + 1);
        }
        _sparse[static_cast<size_t>(entity)] = 0;
        _entities.pop_back();
        _gens.pop_back();
    }
    // Unlocked only: lists nothing.
    void Clear();
    void GrowSparse(size_t slot);
    void Defer(Entity entity);
    void Sync(Entity entity);
    void Unlock() {
        if (--_lockCount == 0 && _hasDeferred) Settle();
    }
    void Settle();

    World* _world;
    const std::vector<int32_t>* _worldGens; // the world's generations by entity
    std::vector<IPool*> _include;
    std::vector<IPool*> _exclude;
    std::vector<Entity> _entities;
    std::vector<int32_t> _gens;   // generation of each listed entity when listed
    std::vector<int32_t> _sparse; // entity -> index + 1; 0 when not listed
    std::vector<Entity> _deferred;
    bool _hasDeferred = false; // !_deferred.empty(), one load for the walk
    int _lockCount = 0;
};

} // namespace Host::Ecs
