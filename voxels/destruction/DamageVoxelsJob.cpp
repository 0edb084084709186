#include "voxels/destruction/DamageVoxelsJob.h"

#include "voxels/grid/Utilities.h"

#include <cmath>
#include <limits>

namespace VoxelEngine {

namespace {
// Saturates instead of overflowing on a huge or non-finite value.
int ToCell(double value) {
    if (!(value == value)) return 0;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (value <= lo) return std::numeric_limits<int>::min();
    if (value >= hi) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}
} // namespace

int DamageCellRadius(float radius, float scaleX) {
    const double cells = std::ceil(static_cast<double>(radius) / static_cast<double>(scaleX));
    // A sphere wider than any grid is no different from one as wide as the largest.
    constexpr int kMaxRadius = 1 << 12;
    const int r = ToCell(cells);
    return r < 0 ? 0 : (r > kMaxRadius ? kMaxRadius : r);
}

Int3 TruncateToCell(const Host::Vector3& local) {
    return {ToCell(std::trunc(local.x)), ToCell(std::trunc(local.y)), ToCell(std::trunc(local.z))};
}

void DamageVoxelsJob::Execute() {
    if (!Voxels.IsCreated()) return;
    ForEachSphereCell({Voxels.SizeX, Voxels.SizeY, Voxels.SizeZ}, LocalPoint, Radius, [this](int x, int y, int z) {
        int& cell = Voxels(x, y, z);
        if (cell == 0) return;
        if (Result)
            Result->push_back({Host::Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)),
                               Utilities::VoxelColor(cell)});
        cell = 0;
    });
}

} // namespace VoxelEngine
