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
// the included types T: presence is checked once per type, not per visit.
// Where the pools hold the listed entities at the same dense indexes as the
// filter lists them (entities that got their components in the same order),
// the walk reads the pools' pages straight through, as a loop over dense
// arrays would; elsewhere it costs one table read per component.
//
// A filter that lists exactly an included pool's entities in the pool's order
// keeps no list of its own and reads the pool's, which adds and removals keep
// in the same order a list of its own would have: adding and clearing a
// one-frame component costs its filter nothing per entity. That starts when
// an empty filter's first entity comes with a pool's first one (the pool whose
// add made it match); the filter copies the list out once the two would part,
// and before the pool changes during a walk. Entities the pool gains are
// checked against the filter's other pools in one pass, when the filter is
// next read or before any of those pools (or a removal from this one) could
// change what the check finds: a walk whose other pools hold the same
// entities in the same order checks them without a lookup.
#pragma once

#include "host/ecs/Entity.h"
#include "host/ecs/Pool.h"
#include "host/ecs/TypeInfo.h"

#include <algorithm>
#include <cstddef>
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
        explicit Iterator(Filter& filter) : _filter(&filter), _base(filter.List().data()), _end(filter.List().size()) {
            _filter->Lock();
            Skip();
        }
        ~Iterator() { _filter->Unlock(); }
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;

        // The list does not move while locked: adds and removes are deferred.
        Entity operator*() const { return _base[_at]; }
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
            if (_filter->_hasDeferred) [[unlikely]] {
                _base = _filter->_entities.data(); // a deferring filter has a list of its own
                _at = _filter->NextVisitable(_at, _end);
            }
        }
        Filter* _filter;
        const Entity* _base;
        size_t _at = 0;
        size_t _end;
    };

    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    Iterator begin() {
        Verify();
        return Iterator(*this);
    }
    Sentinel end() const { return {}; }

    // fn(Entity, T&...) for each visit; throws if a T is not included.
    template <class... T, class F>
    void Each(F&& fn) {
        EachIn(fn, FindPool<T>()...);
    }

    // Entities listed now; during a walk, those listed when it began.
    int GetEntitiesCount() const { return static_cast<int>(GetEntities().size()); }
    const std::vector<Entity>& GetEntities() const {
        const_cast<Filter*>(this)->Verify(); // the list it stands for does not change
        return List();
    }
    bool IsLocked() const { return _lockCount > 0; }
    World& GetWorld() const { return *_world; }

private:
    friend class World;
    friend class IPool;

    // An included pool, and how far it is aligned with the list.
    template <class T>
    struct IncludedPool {
        Pool<T>& pool;
        size_t& aligned;
    };
    template <class T>
    IncludedPool<T> FindPool() {
        const size_t at = FindIncluded(TypeId<T>(), ShortTypeName<T>());
        return {static_cast<Pool<T>&>(*_include[at]), _aligned[at]};
    }
    size_t FindIncluded(int typeId, const std::string& typeName) const;

    template <class F, class... T>
    void EachIn(F& fn, IncludedPool<T>... included) {
        Verify();
        const WalkLock lock(*this);
        const Entity* listed = List().data();
        const size_t end = List().size();
        size_t at = 0;
        if (!_hasDeferred) {
            // Chunks within one page of every pool (page sizes are powers of two).
            const size_t aligned = std::min({Align(included.pool, included.aligned)...});
            constexpr size_t kChunk = std::min({Pool<T>::kPageSize...});
            for (size_t chunk = 0; chunk < aligned; chunk += kChunk) {
                const size_t count = std::min(kChunk, aligned - chunk);
                const size_t done = WalkChunk(fn, listed + at, count, included.pool.SlotAt(chunk)...);
                at += done;
                if (done < count) break; // changed during the walk: the rest by lookup
            }
        }
        for (;;) {
            if (_hasDeferred) [[unlikely]] {
                listed = _entities.data();
                at = NextVisitable(at, end);
            }
            if (at == end) break;
            fn(listed[at], included.pool.GetPresent(listed[at])...);
            ++at;
        }
    }
    // Visits `count` listed entities whose components sit side by side in
    // one page of each pool; stops before the first visit after a change
    // that concerns this filter. Returns the visits made.
    template <class F, class... T>
    size_t WalkChunk(F& fn, const Entity* listed, size_t count, T*... components) const {
        for (size_t i = 0; i < count; ++i) {
            if (_hasDeferred) [[unlikely]]
                return i;
            fn(listed[i], components[i]...);
        }
        return count;
    }
    // Extends how far the pool holds the listed entities at the filter's own
    // indexes; returns it.
    size_t Align(const IPool& pool, size_t& aligned) const;
    struct WalkLock {
        explicit WalkLock(Filter& filter) : filter(filter) { filter.Lock(); }
        ~WalkLock() { filter.Unlock(); }
        WalkLock(const WalkLock&) = delete;
        WalkLock& operator=(const WalkLock&) = delete;
        Filter& filter;
    };

    Filter(World& world, std::vector<IPool*> include, std::vector<IPool*> exclude, int capacity);

    // A walk reads it from its start, and from the filter's own once deferring.
    const std::vector<Entity>& List() const { return _mirror ? _mirror->_entities : _entities; }

    bool Matches(Entity entity) const {
        const auto slot = static_cast<size_t>(entity);
        if (slot >= _worldGens->size() || (*_worldGens)[slot] <= 0) return false; // negative ids wrap
        return MatchesPools(entity);
    }
    // Matches, for an entity known to be alive.
    bool MatchesPools(Entity entity) const {
        for (IPool* p : _include)
            if (!p->Has(entity)) return false;
        for (IPool* p : _exclude)
            if (p->Has(entity)) return false;
        return true;
    }
    // The same, for an entity that has just received a component of the included `added`.
    bool MatchesPoolsBesides(Entity entity, const IPool& added) const {
        for (IPool* p : _include)
            if (p != &added && !p->Has(entity)) return false;
        for (IPool* p : _exclude)
            if (p->Has(entity)) return false;
        return true;
    }
    bool Contains(Entity entity) const {
        return static_cast<size_t>(entity) < _sparse.size() && _sparse[static_cast<size_t>(entity)] != 0;
    }
    // Listed when the walk began: still the same entity, and still matching.
    // Own list only (a deferring filter mirrors no pool).
    bool IsVisitable(int index) const {
        const Entity e = _entities[static_cast<size_t>(index)];
        return (*_worldGens)[static_cast<size_t>(e)] == _walkGens[static_cast<size_t>(index)] && Matches(e);
    }
    // Inline and read-only: a call inside the walk would make the compiler
    // give up the registers the game's loop body keeps.
    size_t NextVisitable(size_t at, size_t end) const {
        while (at != end && !IsVisitable(static_cast<int>(at))) ++at;
        return at;
    }
    // Inline: the world calls them on every add and removal.
    // The entity received a component of the included `pool`.
    [[gnu::always_inline]] void OnIncludedAdded(Entity entity, IPool& pool) {
        if (_mirror == &pool) {
            // The pool has listed it already (a walked mirror was copied out
            // before the add); whether it matches is checked later.
            if (!_pending) [[unlikely]]
                BeginPending();
            return;
        }
        if (!MatchesPoolsBesides(entity, pool)) return;
        if (!_mirror && _entities.empty() && _lockCount == 0 && pool._entities.size() == 1) [[unlikely]]
            Mirror(pool);
        else
            OnMatch(entity);
    }
    // The entity lost a component of the included `pool`; `index`: the
    // pool's dense index whose occupant changed.
    void OnIncludedRemoved(Entity entity, const IPool& pool, size_t index) {
        if (_mirror == &pool) {
            // The pool took it out as the filter would have: its last moved
            // into `index` (nothing was pending: checked before the removal).
            for (size_t& aligned : _aligned) aligned = std::min(aligned, index);
            return;
        }
        OnPoolMoved(pool, index);
        OnUnmatch(entity);
    }
    // The entity matches now and did not before (an unlocked filter lists
    // exactly the matching entities): no need to look it up.
    void OnMatch(Entity entity) {
        if (_mirror) [[unlikely]]
            CopyOut();
        if (_lockCount > 0) [[unlikely]]
            Defer(entity);
        else
            Append(entity);
    }
    void OnUnmatch(Entity entity) {
        if (_mirror) [[unlikely]]
            CopyOut();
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
        _sparse[slot] = static_cast<int32_t>(_entities.size());
    }
    void Remove(Entity entity) {
        const auto index = static_cast<size_t>(_sparse[static_cast<size_t>(entity)] - 1);
        for (size_t& aligned : _aligned) aligned = std::min(aligned, index);
        const size_t last = _entities.size() - 1;
        if (index != last) {
            _entities[index] = _entities[last];
            _sparse[static_cast<size_t>(_entities[index])] = static_cast<int32_t>(index + 1);
        }
        _sparse[static_cast<size_t>(entity)] = 0;
        _entities.pop_back();
    }
    // An included pool's component at dense `index` changed owner.
    void OnPoolMoved(const IPool& pool, size_t index) {
        for (size_t i = 0; i < _include.size(); ++i)
            if (_include[i] == &pool) _aligned[i] = std::min(_aligned[i], index);
    }
    // Unlocked only: lists nothing.
    void Clear();
    // Listing nothing and unlocked: lists the pool's entities from now on.
    void Mirror(IPool& pool);
    // The mirrored pool's list becomes the filter's own.
    [[gnu::noinline]] void CopyOut();
    // The mirrored pool has gained entities past _verified that were not
    // checked yet; the pools they are checked against are watched.
    [[gnu::noinline]] void BeginPending();
    void Verify() {
        if (_pending) [[unlikely]]
            VerifyPending();
    }
    // Checks the pending entities as of when they were added (nothing they
    // are checked against has changed since); the first that does not match
    // parts the list from the pool's there, as an immediate check would have.
    [[gnu::noinline]] void VerifyPending();
    void Watch(int delta);
    void GrowSparse(size_t slot);
    void Defer(Entity entity);
    // Walks from now on find their visits by IsVisitable.
    void BeginDeferring();
    void Sync(Entity entity);
    void Lock() {
        if (_lockCount++ == 0 && _mirror) ++_mirror->_walkedMirrors;
    }
    void Unlock() {
        if (--_lockCount > 0) return;
        if (_mirror) --_mirror->_walkedMirrors;
        if (_hasDeferred) Settle();
    }
    void Settle();

    World* _world;
    const std::vector<int32_t>* _worldGens; // the world's, by entity
    std::vector<IPool*> _include;
    std::vector<IPool*> _exclude;
    // Per included pool: its first `aligned` entities are the first listed
    // ones, at the same indexes. Grown by walks, shrunk by removals.
    std::vector<size_t> _aligned;
    std::vector<Entity> _entities;
    // While deferring: the generation each listed entity had when the walk
    // began (taken at the first deferral, before which none changed).
    std::vector<int32_t> _walkGens;
    std::vector<int32_t> _sparse; // entity -> index + 1; 0 when not listed
    std::vector<Entity> _deferred;
    // Deferring (changes wait in _deferred): one load for the walk.
    bool _hasDeferred = false;
    int _lockCount = 0;
    IPool* _mirror = nullptr; // the included pool whose entities are the list, if any
    // Mirroring: the pool's entities from _verified on are not checked yet.
    bool _pending = false;
    size_t _verified = 0;
};

} // namespace Host::Ecs
