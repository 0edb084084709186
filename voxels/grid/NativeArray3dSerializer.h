// The voxel asset format: one flag byte (1 = the rest is gzip), then an
// MS-NRBF object graph holding one NativeArray3dSerializationData<int>
// record {SizeX, SizeY, SizeZ, Array}.
//
// The reader is strict and bounds-checked: it follows only the records this
// format uses, checks every length against the bytes left and against fixed
// caps before allocating, and throws VoxelAssetError with a clear message
// instead of returning a damaged grid.
#pragma once

#include "voxels/grid/NativeArray3d.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace VoxelEngine {

class VoxelAssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NativeArray3dSerializer {
public:
    static constexpr std::string_view ClassName =
        "VoxelEngine.NativeArray3dSerializer+NativeArray3dSerializationData`1[[System.Int32, mscorlib, "
        "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
    static constexpr std::string_view LibraryName =
        "com.pellwinder.voxel-engine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    // Caps on what an asset may hold: no side longer than MaxSize cells and
    // no more than MaxCells cells (16 MB of cells) in all.
    static constexpr int MaxSize = 1024;
    static constexpr int MaxCells = 1 << 22;

    template <typename T>
    struct NativeArray3dSerializationData {
        int SizeX = 0;
        int SizeY = 0;
        int SizeZ = 0;
        std::vector<T> Array;

        NativeArray3dSerializationData() = default;
        explicit NativeArray3dSerializationData(const NativeArray3d<T>& grid)
            : SizeX(grid.SizeX), SizeY(grid.SizeY), SizeZ(grid.SizeZ), Array(grid.ToArray()) {}
    };

    static std::vector<uint8_t> Serialize(const NativeArray3d<int>& grid, bool zip);
    // Empty input gives the default grid (no storage). The caller owns the result.
    static NativeArray3d<int> Deserialize(std::span<const uint8_t> bytes);
};

} // namespace VoxelEngine
