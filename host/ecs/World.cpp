/*
 * Keeps entity lifetimes, the pool table and the filter cache in step. An entity id indexes both
 * _gens and _counts; a deleted id waits in _recycled and returns with a higher generation, which
 * tells packed entities that theirs is gone. Removals report through OnComponentRemoved, which
 * updates the filters and deletes an entity whose count reaches zero.
 */
#include "host/ecs/World.h"

#include <algorithm>

namespace Host::Ecs {

World::World() : World(Config{}) {}

World::World(const Config& config) : _alive(std::make_shared<bool>(true)) {
    _gens.reserve(static_cast<size_t>(config.Entities));
    _counts.reserve(static_cast<size_t>(config.Entities));
    _recycled.reserve(static_cast<size_t>(config.RecycledEntities));
    _poolsById.reserve(static_cast<size_t>(config.Pools));
    _pools.reserve(static_cast<size_t>(config.Pools));
    _filters.reserve(static_cast<size_t>(config.Filters));
}

World::~World() { Destroy(); }

void World::Destroy() {
    if (!*_alive) return;
    for (Entity e = 0; e < GetEntitiesRange(); ++e)
        if (IsEntityAlive(e)) DelEntity(e);
    *_alive = false;
}

Entity World::NewEntity() {
    if (!*_alive) throw std::logic_error("New entity in a destroyed world");
    if (!_recycled.empty()) {
        Entity e = _recycled.back();
        _recycled.pop_back();
        // The stored value is already the next generation, negated: first life 1, deleted -2,
        // reused 2.
        _gens[static_cast<size_t>(e)] = -_gens[static_cast<size_t>(e)];
        return e;
    }
    _gens.push_back(1);
    _counts.push_back(0);
    return static_cast<Entity>(_gens.size() - 1);
}

void World::DelEntity(Entity entity) {
    if (!IsEntityAlive(entity)) return;
    const auto index = static_cast<size_t>(entity);
    // Marked dead first, so filters no longer match it while its components go.
    _gens[index] = -(_gens[index] + 1);
    // Stops once the count reaches zero. The last removal calls DelEntity again from
    // OnComponentRemoved; that call returns at once because the entity is already dead, so the id
    // is recycled only once.
    for (size_t i = 0; i < _pools.size() && _counts[index] > 0; ++i) {
        IPool* pool = _pools[i];
        if (!pool->Has(entity)) continue;
        const size_t moved = pool->RemoveForDeletion(entity);
        OnComponentRemoved(entity, *pool, moved);
    }
    _recycled.push_back(entity);
}

PackedEntity World::PackEntity(Entity entity) const { return PackedEntity{entity, GetEntityGen(entity)}; }

bool World::Unpack(const PackedEntity& packed, Entity& entity) const {
    // The alive check comes before the lookup as it also bounds the index; the generation then
    // rejects a handle whose id was reused.
    if (!*_alive || !IsEntityAlive(packed.Id) || _gens[static_cast<size_t>(packed.Id)] != packed.Gen) return false;
    entity = packed.Id;
    return true;
}

PackedEntityWithWorld World::PackEntityWithWorld(Entity entity) {
    return PackedEntityWithWorld{entity, GetEntityGen(entity), this, _alive};
}

bool PackedEntityWithWorld::Unpack(World*& world, Entity& entity) const {
    // Checked before WorldPtr is followed, since the world may have been freed.
    auto alive = WorldAlive.lock();
    if (!alive || !*alive || WorldPtr == nullptr) return false;
    if (!WorldPtr->Unpack(PackedEntity{Id, Gen}, entity)) return false;
    world = WorldPtr;
    return true;
}

void World::RegisterPool(std::unique_ptr<IPool> pool) {
    const auto id = static_cast<size_t>(pool->GetTypeId());
    // Type ids are shared by all worlds, so this table may hold gaps for types this world has not
    // used.
    if (id >= _poolsById.size()) _poolsById.resize(id + 1);
    _pools.push_back(pool.get());
    _poolsById[id] = std::move(pool);
}

void World::ThrowDeadEntity(Entity entity, const std::string& typeName) const {
    throw std::logic_error("Adding " + typeName + " to dead entity " + std::to_string(entity));
}

bool World::ClearIncludeFilters(const IPool& pool) {
    const auto& filters = pool._includedBy;
    // All locks are checked before any filter is emptied, so a false return leaves them as they
    // were.
    for (const Filter* f : filters)
        if (f->IsLocked()) return false;
    for (Filter* f : filters) f->Clear();
    return true;
}

Filter& World::FindOrMakeFilter(std::vector<IPool*> include, std::vector<IPool*> exclude, int capacity) {
    auto byId = [](IPool* a, IPool* b) { return a->GetTypeId() < b->GetTypeId(); };
    // Sorted so that the order asked for does not matter: including types 4 and 1 and excluding 7
    // gives the key "1,4,|7,". On a cache hit, capacity is ignored.
    std::sort(include.begin(), include.end(), byId);
    std::sort(exclude.begin(), exclude.end(), byId);
    std::string key;
    for (IPool* p : include) key += std::to_string(p->GetTypeId()) + ",";
    key += "|";
    for (IPool* p : exclude) key += std::to_string(p->GetTypeId()) + ",";
    auto found = _filters.find(key);
    if (found != _filters.end()) return *found->second;

    auto filter = std::unique_ptr<Filter>(new Filter(*this, include, exclude, capacity));
    for (IPool* p : include) p->_includedBy.push_back(filter.get());
    for (IPool* p : exclude) p->_excludedBy.push_back(filter.get());
    // Entities that already match join in id order.
    for (Entity e = 0; e < GetEntitiesRange(); ++e)
        if (filter->Matches(e)) filter->Append(e);
    Filter& result = *filter;
    _filters.emplace(std::move(key), std::move(filter));
    return result;
}

} // namespace Host::Ecs
