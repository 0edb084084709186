// Cached include/exclude views of a world. Order: an entity that starts to
// match is appended; one that stops matching is swapped with the last.
//
// Walking a filter (range-for) locks it: adds and removes that concern this
// filter are deferred until its outermost walk ends, then settled entity by
// entity in the order they happened, by each entity's final state. A visit is
// skipped when its entity no longer matches, or was deleted (even if its id
// was recycled since). Other filters are not locked and change at once.
#pragma once

#include "host/ecs/Entity.h"
#include "host/ecs/Pool.h"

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
            : _filter(&filter), _data(filter._entities.data()), _count(filter.GetEntitiesCount()) {
            ++_filter->_lockCount;
            Skip();
        }
        ~Iterator() { _filter->Unlock(); }
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;

        // The list does not move while locked: adds and removes are deferred.
        Entity operator*() const { return _data[_index]; }
        Iterator& operator++() {
            ++_index;
            Skip();
            return *this;
        }
        bool operator!=(Sentinel) const { return _index < _count; }

    private:
        void Skip() {
            if (_filter->_deferred.empty()) return;
            while (_index < _count && !_filter->IsVisitable(_index)) ++_index;
        }
        Filter* _filter;
        const Entity* _data;
        int _index = 0;
        int _count;
    };

    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    Iterator begin() { return Iterator(*this); }
    Sentinel end() const { return {}; }

    // Entities listed now; during a walk, those listed when it began.
    int GetEntitiesCount() const { return static_cast<int>(_entities.size()); }
    const std::vector<Entity>& GetEntities() const { return _entities; }
    bool IsLocked() const { return _lockCount > 0; }
    World& GetWorld() const { return *_world; }

private:
    friend class World;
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
    void OnMatch(Entity entity);
    void OnUnmatch(Entity entity);
    void Sync(Entity entity);
    void Append(Entity entity);
    void Remove(Entity entity);
    void Unlock() {
        if (--_lockCount == 0 && !_deferred.empty()) Settle();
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
    int _lockCount = 0;
};

} // namespace Host::Ecs
