// The rival of the ECS one-frame benchmark: the minimal sparse set that a
// plain ECS stores each component type in (entity -> dense index, dense
// entities, dense components), with nothing else: no filters to keep, no
// entity bookkeeping. Written here for the comparison; not used by the game.
#pragma once

#include <cstdint>
#include <vector>

template <class T>
class PlainSparseSet {
public:
    static constexpr uint32_t kAbsent = UINT32_MAX;

    T& Emplace(uint32_t entity) {
        if (entity >= _sparse.size()) _sparse.resize(entity + 1, kAbsent);
        _sparse[entity] = static_cast<uint32_t>(_dense.size());
        _dense.push_back(entity);
        return _components.emplace_back();
    }
    bool Contains(uint32_t entity) const { return entity < _sparse.size() && _sparse[entity] != kAbsent; }
    T& Get(uint32_t entity) { return _components[_sparse[entity]]; }
    void Clear() {
        for (uint32_t e : _dense) _sparse[e] = kAbsent;
        _dense.clear();
        _components.clear();
    }
    const std::vector<uint32_t>& Entities() const { return _dense; }
    std::vector<T>& Components() { return _components; }

private:
    std::vector<uint32_t> _sparse;
    std::vector<uint32_t> _dense;
    std::vector<T> _components;
};
