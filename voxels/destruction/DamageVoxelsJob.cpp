#include "voxels/destruction/DamageVoxelsJob.h"

#include "voxels/grid/Utilities.h"

#include <algorithm>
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
    const long long r = Radius;
    const long long c[3] = {LocalPoint[0], LocalPoint[1], LocalPoint[2]};
    const long long size[3] = {Voxels.SizeX, Voxels.SizeY, Voxels.SizeZ};
    // Offsets whose cell lies outside the grid are skipped, so only the part
    // of the cube that overlaps the grid is walked; the order stays the same.
    long long lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::max(-r, -c[a]);
        hi[a] = std::min(r, size[a] - 1 - c[a]);
        if (lo[a] > hi[a]) return;
    }
    for (long long dx = lo[0]; dx <= hi[0]; ++dx)
        for (long long dy = lo[1]; dy <= hi[1]; ++dy)
            for (long long dz = lo[2]; dz <= hi[2]; ++dz) {
                if (dx * dx + dy * dy + dz * dz > r * r) continue;
                const int x = static_cast<int>(c[0] + dx), y = static_cast<int>(c[1] + dy),
                          z = static_cast<int>(c[2] + dz);
                int& cell = Voxels(x, y, z);
                if (cell == 0) continue;
                if (Result)
                    Result->push_back(
                        {Host::Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)),
                         Utilities::VoxelColor(cell)});
                cell = 0;
            }
}

} // namespace VoxelEngine
