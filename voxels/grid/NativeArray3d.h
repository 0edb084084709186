// A box-shaped grid of cells over a NativeArray. Cell (x, y, z) is element
// x + SizeX * (y + SizeY * z). Copies share the storage (see NativeArray);
// Copy() makes a deep copy. Cells of the voxel engine are int: 0 is empty,
// bits 8-31 hold the colour (see Utilities).
#pragma once

#include "voxels/grid/NativeArray.h"

#include <algorithm>
#include <cassert>
#include <span>
#include <vector>

namespace VoxelEngine {

template <typename T>
struct NativeArray3d {
    int SizeX = 0;
    int SizeY = 0;
    int SizeZ = 0;
    VoxelEngine::NativeArray<T> NativeArray;

    NativeArray3d() = default;
    NativeArray3d(int sizeX, int sizeY, int sizeZ)
        : SizeX(sizeX), SizeY(sizeY), SizeZ(sizeZ), NativeArray(sizeX * sizeY * sizeZ, Allocator::Persistent) {}
    // A copy of cells, which should hold sizeX * sizeY * sizeZ elements; a
    // shorter array leaves the rest empty, a longer one is cut, so the
    // storage always matches the sizes.
    NativeArray3d(int sizeX, int sizeY, int sizeZ, std::span<const T> cells) : NativeArray3d(sizeX, sizeY, sizeZ) {
        assert(static_cast<long long>(cells.size()) == static_cast<long long>(sizeX) * sizeY * sizeZ);
        auto storage = NativeArray.AsSpan();
        std::copy_n(cells.begin(), std::min(cells.size(), storage.size()), storage.begin());
    }
    // Takes over storage without copying.
    NativeArray3d(int sizeX, int sizeY, int sizeZ, VoxelEngine::NativeArray<T> storage)
        : SizeX(sizeX), SizeY(sizeY), SizeZ(sizeZ), NativeArray(std::move(storage)) {}

    bool IsCreated() const { return NativeArray.IsCreated(); }

    // No bounds check beyond debug asserts: callers test IsCoordsValid first.
    T& operator()(int x, int y, int z) const { return NativeArray[CoordToIndex(x, y, z)]; }

    bool IsCoordsValid(int x, int y, int z) const {
        return x >= 0 && x < SizeX && y >= 0 && y < SizeY && z >= 0 && z < SizeZ;
    }
    int CoordToIndex(int x, int y, int z) const { return x + SizeX * (y + SizeY * z); }

    std::vector<T> ToArray() const {
        auto cells = NativeArray.AsSpan();
        return {cells.begin(), cells.end()};
    }
    VoxelEngine::NativeArray<T> AllocateNativeDataCopy(Allocator allocator) const {
        return VoxelEngine::NativeArray<T>(std::span<const T>(NativeArray.AsSpan()), allocator);
    }
    NativeArray3d Copy(Allocator allocator) const {
        return NativeArray3d(SizeX, SizeY, SizeZ, AllocateNativeDataCopy(allocator));
    }
    void Dispose() { NativeArray.Dispose(); }
};

} // namespace VoxelEngine
