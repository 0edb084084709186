// One pool per component type per world: components live densely in
// fixed-size pages (swap-with-last on delete), found through a sparse table by
// entity that points at each.
//
// Pages never move and are kept once allocated, so a reference returned by
// Add or Get stays valid across any number of later adds. A removal moves one
// component: the pool's last, into the removed one's slot. A reference to the
// removed component, or to the last one, is the only one a removal invalidates.
#pragma once

#include "host/ecs/Entity.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Host::Ecs {

class Filter;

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
    friend class Filter;
    IPool(World& world, int typeId) : _world(&world), _typeId(typeId) {}
    // Removal on behalf of a deleting entity: no entity bookkeeping. Returns
    // the dense index whose occupant changed (the removed one's).
    virtual size_t RemoveForDeletion(Entity entity) = 0;

    World* _world;
    int _typeId;
    void GrowSparse(Entity entity) {
        _sparse.resize(static_cast<size_t>(entity) + 1, nullptr);
        _sparseData = _sparse.data();
        _sparseSize = _sparse.size();
    }

    // entity -> its component; null when absent. Pointers, so Get is one
    // lookup with no page to find; a removal finds the dense index from the
    // page the component lies in.
    std::vector<void*> _sparse;
    // Mirrors of _sparse for the hot lookups.
    void** _sparseData = nullptr;
    size_t _sparseSize = 0;
    // The filters that include, and that exclude, this pool's type.
    std::vector<Filter*> _includedBy;
    std::vector<Filter*> _excludedBy;
    std::vector<Entity> _entities; // dense index -> owner
    // Filters of _includedBy that list this pool's own entities and are
    // being walked: the list must be copied out before it changes.
    int _walkedMirrors = 0;
    // Filters with entities not yet checked (Filter::VerifyPending) that
    // include or exclude this pool without listing its entities: checked
    // before this pool changes. And those that list its entities: checked
    // before a removal.
    int _pendingWatchers = 0;
    int _pendingMirrors = 0;
    // Before this pool changes: walked mirrors copied out, the pending
    // filters that depend on it checked (those that list its own entities
    // only for a removal).
    [[gnu::noinline, gnu::cold]] void BeforeChange(bool removal);
};

template <class T>
class Pool final : public IPool {
public:
    // About 16 KiB a page, a power of two so a dense index splits by shift.
    static constexpr size_t kPageSize = std::bit_floor(sizeof(T) >= 16384 ? size_t{1} : 16384 / sizeof(T));

    Pool(World& world, int typeId) : IPool(world, typeId) {}
    ~Pool() override;

    // Adds a value-initialised component; throws when the entity has one.
    [[gnu::always_inline]] T& Add(Entity entity);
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
    // Removes every component, as deleting each from the last to the first.
    void Clear();

    int GetCount() const override { return static_cast<int>(_entities.size()); }
    const std::string& GetTypeName() const override;
    // The owners in pool order: entities[i] owns the component at dense index
    // i. The vector itself may move on the next Add.
    const std::vector<Entity>& GetEntities() const { return _entities; }
    // The component at dense index index < GetCount(); unchecked.
    T& GetAt(size_t index) { return *SlotAt(index); }

private:
    friend class Filter;
    // For walks of a filter that includes T: the entity has one.
    T& GetPresent(Entity entity) { return *static_cast<T*>(_sparseData[static_cast<size_t>(entity)]); }
    size_t RemoveForDeletion(Entity entity) override { return Remove(entity); }
    size_t Remove(Entity entity);
    [[noreturn, gnu::noinline, gnu::cold]] void ThrowMissing(Entity entity) const;
    [[noreturn, gnu::noinline, gnu::cold]] void ThrowPresent(Entity entity) const;
    [[gnu::noinline]] void GrowFor(Entity entity);
    [[gnu::noinline]] void AddPage();
    T* SlotAt(size_t index) const { return _pages[index / kPageSize] + index % kPageSize; }
    // The dense index of a component of this pool.
    size_t IndexOf(const T* component) const;

    std::vector<T*> _pages; // kPageSize slots each; constructed up to GetCount()
    struct PageStart {
        const T* first;
        size_t page;
        bool operator<(const PageStart& other) const { return std::less<const T*>()(first, other.first); }
    };
    std::vector<PageStart> _pagesByAddress; // sorted, for IndexOf
    size_t _capacity = 0;                   // slots in _pages; _entities is reserved as far
};

} // namespace Host::Ecs
