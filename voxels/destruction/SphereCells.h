// The damage sphere's walk over a grid, shared by the damage and fracture
// cuts: every offset with dx² + dy² + dz² <= r² (dx outermost, dz innermost)
// whose cell lies inside the grid, in that order. Only the part of the cube
// that overlaps the grid is walked; a huge radius or a far centre costs
// nothing beyond the overlap.
#pragma once

#include <algorithm>
#include <array>

namespace VoxelEngine {

using Int3 = std::array<int, 3>;

template <class Visit>
void ForEachSphereCell(const Int3& size, const Int3& centre, int radius, Visit&& visit) {
    const long long r = radius;
    const long long c[3] = {centre[0], centre[1], centre[2]};
    long long lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::max(-r, -c[a]);
        hi[a] = std::min(r, static_cast<long long>(size[a]) - 1 - c[a]);
        if (lo[a] > hi[a]) return;
    }
    for (long long dx = lo[0]; dx <= hi[0]; ++dx)
        for (long long dy = lo[1]; dy <= hi[1]; ++dy)
            for (long long dz = lo[2]; dz <= hi[2]; ++dz) {
                if (dx * dx + dy * dy + dz * dz > r * r) continue;
                visit(static_cast<int>(c[0] + dx), static_cast<int>(c[1] + dy), static_cast<int>(c[2] + dz));
            }
}

} // namespace VoxelEngine
