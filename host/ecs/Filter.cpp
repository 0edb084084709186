#include "host/ecs/Filter.h"

#include "host/ecs/World.h"

#include <stdexcept>

namespace Host::Ecs {

Filter::Filter(World& world, std::vector<IPool*> include, std::vector<IPool*> exclude, int capacity)
    : _world(&world), _worldGens(&world._gens), _include(std::move(include)), _exclude(std::move(exclude)) {
    _entities.reserve(static_cast<size_t>(capacity));
    _gens.reserve(static_cast<size_t>(capacity));
    _deferred.reserve(static_cast<size_t>(capacity));
}

IPool& Filter::FindIncluded(int typeId, const std::string& typeName) const {
    for (IPool* p : _include)
        if (p->GetTypeId() == typeId) return *p;
    throw std::logic_error("A filter walk asks for " + typeName + ", which the filter does not include");
}

void Filter::OnMatch(Entity entity) {
    if (_lockCount > 0)
        Defer(entity);
    else if (!Contains(entity))
        Append(entity);
}

void Filter::OnUnmatch(Entity entity) {
    if (_lockCount > 0)
        Defer(entity);
    else if (Contains(entity))
        Remove(entity);
}

void Filter::Defer(Entity entity) {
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
    else if (matches)
        _gens[static_cast<size_t>(_sparse[static_cast<size_t>(entity)] - 1)] = _world->GetEntityGen(entity);
}

void Filter::Append(Entity entity) {
    if (static_cast<size_t>(entity) >= _sparse.size()) _sparse.resize(static_cast<size_t>(entity) + 1, 0);
    _entities.push_back(entity);
    _gens.push_back(_world->GetEntityGen(entity));
    _sparse[static_cast<size_t>(entity)] = static_cast<int32_t>(_entities.size());
}

void Filter::Remove(Entity entity) {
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

void Filter::Settle() {
    // Settling may not defer again: the filter is unlocked now.
    for (size_t i = 0; i < _deferred.size(); ++i) Sync(_deferred[i]);
    _deferred.clear();
    _hasDeferred = false;
}

} // namespace Host::Ecs
