// One pool per component type per world: components live in a dense array
// (swap-with-last on delete), found through a sparse table by entity.
// References returned by Add/Get stay valid until the next Add or Del on the
// same pool.
#pragma once

#include "host/ecs/Entity.h"

#include <string>
#include <vector>

namespace Host::Ecs {

class IPool {
public:
    virtual ~IPool() = default;
    IPool(const IPool&) = delete;
    IPool& operator=(const IPool&) = delete;

    bool Has(Entity entity) const {
        return static_cast<size_t>(entity) < _sparseSize && _sparseData[static_cast<size_t>(entity)] != nullptr;
    }
    // Removing an absent component does nothing; removing the last one
    // deletes the entity.
    virtual void Del(Entity entity) = 0;
    virtual int GetCount() const = 0;
    virtual const std::string& GetTypeName() const = 0;
    int GetTypeId() const { return _typeId; }
    World& GetWorld() const { return *_world; }

protected:
    friend class World;
    IPool(World& world, int typeId) : _world(&world), _typeId(typeId) {}
    // Removal on behalf of a deleting entity: no entity bookkeeping.
    virtual void RemoveForDeletion(Entity entity) = 0;

    World* _world;
    int _typeId;
    void GrowSparse(Entity entity) {
        _sparse.resize(static_cast<size_t>(entity) + 1, nullptr);
        _sparseData = _sparse.data();
        _sparseSize = _sparse.size();
    }

    // entity -> its component in the dense array; null when absent. Pointers,
    // not indexes, so Get is one lookup.
    std::vector<void*> _sparse;
    // Mirrors of _sparse for the hot lookups.
    void** _sparseData = nullptr;
    size_t _sparseSize = 0;
};

template <class T>
class Pool final : public IPool {
public:
    Pool(World& world, int typeId) : IPool(world, typeId) {}

    // Adds a value-initialised component; throws when the entity has one.
    T& Add(Entity entity);
    // The component must be present (throws otherwise).
    T& Get(Entity entity) {
        const auto slot = static_cast<size_t>(entity); // negative ids wrap past any size
        if (slot < _sparseSize) [[likely]] {
            if (void* component = _sparseData[slot]) [[likely]]
                return *static_cast<T*>(component);
        }
        ThrowMissing(entity);
    }
    const T& Get(Entity entity) const { return const_cast<Pool*>(this)->Get(entity); }
    void Del(Entity entity) override;

    int GetCount() const override { return static_cast<int>(_dense.size()); }
    const std::string& GetTypeName() const override;
    // Dense views, in pool order; entities[i] owns components[i].
    const std::vector<Entity>& GetEntities() const { return _entities; }
    T* GetRawComponents() { return _dense.data(); }

private:
    void RemoveForDeletion(Entity entity) override { Remove(entity); }
    void Remove(Entity entity);
    void Repoint();
    [[noreturn, gnu::noinline, gnu::cold]] void ThrowMissing(Entity entity) const;

    std::vector<T> _dense;
    std::vector<Entity> _entities;
};

} // namespace Host::Ecs
