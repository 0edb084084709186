#include "host/ecs/Filter.h"

#include "host/ecs/World.h"

#include <algorithm>
#include <stdexcept>

namespace Host::Ecs {

Filter::Filter(World& world, std::vector<IPool*> include, std::vector<IPool*> exclude, int capacity)
    : _world(&world), _worldRecords(&world._records), _include(std::move(include)), _exclude(std::move(exclude)),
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
    if (!_hasDeferred) {
        // Listed entities are alive and unchanged until a change concerns
        // them, and every change to one defers: only an entity being deleted
        // right now can differ, and deletion turns generation g into -(g + 1).
        _walkGens.resize(_entities.size());
        for (size_t i = 0; i < _entities.size(); ++i) {
            const int32_t gen = (*_worldRecords)[static_cast<size_t>(_entities[i])].Gen;
            _walkGens[i] = gen > 0 ? gen : -gen - 1;
        }
    }
    _deferred.push_back(entity);
    _hasDeferred = true;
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
