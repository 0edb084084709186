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

void Filter::CopyOut(size_t dropLast) {
    IPool& pool = *_mirror;
    const size_t count = pool._entities.size() - dropLast;
    _entities.assign(pool._entities.begin(), pool._entities.begin() + static_cast<std::ptrdiff_t>(count));
    for (size_t i = 0; i < count; ++i) {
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

void IPool::CopyOutWalkedMirrors() {
    for (Filter* f : _includedBy)
        if (f->_mirror == this && f->IsLocked()) f->CopyOut(0);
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
