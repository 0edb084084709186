#include "host/ecs/Filter.h"

#include "host/ecs/World.h"

#include <algorithm>
#include <stdexcept>

namespace Host::Ecs {

Filter::Filter(World& world, std::vector<IPool*> include, std::vector<IPool*> exclude, int capacity)
    : _world(&world), _worldGens(&world._gens), _include(std::move(include)), _exclude(std::move(exclude)),
      _aligned(_include.size(), 0) {
    _entities.reserve(static_cast<size_t>(capacity));
    _walkGens.reserve(static_cast<size_t>(capacity));
    _deferred.reserve(static_cast<size_t>(capacity));
}

size_t Filter::FindIncluded(int typeId, const std::string& typeName) const {
    for (size_t i = 0; i < _include.size(); ++i)
        if (_include[i]->GetTypeId() == typeId) return i;
    throw std::logic_error("A filter walk asks for " + typeName + ", which the filter does not include");
}

void Filter::Defer(Entity entity) {
    BeginDeferring();
    _deferred.push_back(entity);
}

void Filter::BeginDeferring() {
    if (_hasDeferred) return;
    // Listed entities are alive and unchanged until a change concerns
    // them, and every change to one defers: only an entity being deleted
    // right now can differ, and deletion turns generation g into -(g + 1).
    _walkGens.resize(_entities.size());
    for (size_t i = 0; i < _entities.size(); ++i) {
        const int32_t gen = (*_worldGens)[static_cast<size_t>(_entities[i])];
        _walkGens[i] = gen > 0 ? gen : -gen - 1;
    }
    _hasDeferred = true;
}

void Filter::Mirror(IPool& pool) {
    _mirror = &pool;
    std::fill(_aligned.begin(), _aligned.end(), 0);
}

void Filter::CopyOut() {
    Verify(); // may part the lists itself
    if (!_mirror) return;
    IPool& pool = *_mirror;
    _entities.assign(pool._entities.begin(), pool._entities.end());
    for (size_t i = 0; i < _entities.size(); ++i) {
        const auto slot = static_cast<size_t>(_entities[i]);
        if (slot >= _sparse.size()) GrowSparse(slot);
        _sparse[slot] = static_cast<int32_t>(i + 1);
    }
    _mirror = nullptr;
    if (_lockCount > 0) {
        // Walks under way move to the copy.
        --pool._walkedMirrors;
        BeginDeferring();
    }
}

void Filter::Watch(int delta) {
    for (IPool* p : _include)
        if (p != _mirror) p->_pendingWatchers += delta;
    for (IPool* p : _exclude) p->_pendingWatchers += delta;
    _mirror->_pendingMirrors += delta;
}

void Filter::BeginPending() {
    // Every entity but the one just added was checked.
    _verified = _mirror->_entities.size() - 1;
    _pending = true;
    Watch(1);
}

size_t Filter::Align(const IPool& pool, size_t& aligned) const {
    const std::vector<Entity>& listed = List();
    if (&pool._entities == &listed) return aligned = listed.size();
    const size_t limit = std::min(pool._entities.size(), listed.size());
    const Entity* ours = listed.data();
    const Entity* theirs = pool._entities.data();
    // Block by block first: the lists mostly agree.
    constexpr size_t kBlock = 64;
    while (aligned + kBlock <= limit && std::equal(ours + aligned, ours + aligned + kBlock, theirs + aligned))
        aligned += kBlock;
    while (aligned < limit && ours[aligned] == theirs[aligned]) ++aligned;
    return aligned;
}

void Filter::VerifyPending() {
    Watch(-1);
    _pending = false;
    IPool& pool = *_mirror;
    const std::vector<Entity>& listed = pool._entities;
    const size_t count = listed.size();
    // An included pool that holds the listed entities at the same indexes
    // has them: where every other included pool does, and no pool is
    // excluded, nothing needs a lookup.
    size_t covered = count;
    for (size_t i = 0; i < _include.size(); ++i)
        if (_include[i] != &pool) covered = std::min(covered, Align(*_include[i], _aligned[i]));
    size_t at = _exclude.empty() ? std::max(_verified, covered) : _verified;
    for (; at < count; ++at) {
        const Entity e = listed[at];
        bool matches = true;
        for (size_t i = 0; i < _include.size() && matches; ++i)
            matches = _include[i] == &pool || at < _aligned[i] || _include[i]->Has(e);
        for (size_t i = 0; i < _exclude.size() && matches; ++i) matches = !_exclude[i]->Has(e);
        if (!matches) break;
    }
    if (at == count) return;
    // It did not match when it came: the list was the pool's up to there,
    // and from there the entities that matched, in the order they came.
    _entities.assign(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(at));
    for (size_t i = 0; i < _entities.size(); ++i) {
        const auto slot = static_cast<size_t>(_entities[i]);
        if (slot >= _sparse.size()) GrowSparse(slot);
        _sparse[slot] = static_cast<int32_t>(i + 1);
    }
    for (size_t& aligned : _aligned) aligned = std::min(aligned, at);
    _mirror = nullptr;
    for (size_t i = at + 1; i < count; ++i)
        if (MatchesPoolsBesides(listed[i], pool)) Append(listed[i]);
}

void IPool::BeforeChange(bool removal) {
    for (Filter* f : _includedBy)
        if (f->_pending && (removal || f->_mirror != this)) f->VerifyPending();
    for (Filter* f : _excludedBy)
        if (f->_pending) f->VerifyPending();
    if (_walkedMirrors > 0)
        for (Filter* f : _includedBy)
            if (f->_mirror == this && f->IsLocked()) f->CopyOut();
}

void Filter::Sync(Entity entity) {
    const bool matches = Matches(entity);
    const bool listed = Contains(entity);
    if (matches && !listed)
        Append(entity);
    else if (!matches && listed)
        Remove(entity);
}

void Filter::Clear() {
    if (_pending) {
        Watch(-1);
        _pending = false;
    }
    for (Entity e : _entities) _sparse[static_cast<size_t>(e)] = 0;
    std::fill(_aligned.begin(), _aligned.end(), 0);
    _entities.clear();
    _mirror = nullptr;
}

// Doubling, so appends in id order stay amortised constant.
void Filter::GrowSparse(size_t slot) { _sparse.resize(std::max(slot + 1, _sparse.size() * 2), 0); }

void Filter::Settle() {
    // Settling may not defer again: the filter is unlocked now.
    for (size_t i = 0; i < _deferred.size(); ++i) Sync(_deferred[i]);
    _deferred.clear();
    _hasDeferred = false;
}

} // namespace Host::Ecs
