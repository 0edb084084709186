// Splitting a mesh's texture layout into islands and placing an island in
// free space. The mesh is given as its triangle index list and its first
// texture-coordinate set.
#pragma once

#include "core/uv/UVIsland.h"

#include <optional>
#include <span>
#include <vector>

namespace Kestrine {

class UVUtils {
public:
    // Corners closer than this (squared) are the same corner.
    static constexpr float kSameCornerSqr = 9.9999994e-11f;

    // Islands in the order of their lowest triangle; inside an island the
    // triangles in the order a depth-first growth reaches them. The growth
    // keeps its own stack, so a long chain of triangles cannot overflow the
    // call stack. Triangles naming a corner without a texture coordinate are
    // left out (with a warning). Costs O(n^2) corner tests for n triangles.
    static std::vector<UVIsland> GetUVIslands(std::span<const uint32_t> triangles, std::span<const Host::Vector2> uv);

    // The smallest (by area) free rectangle that holds the island's bounds;
    // the earlier one on equal areas; none when nothing fits.
    static std::optional<FreeSpaceRect> BestFitFreeSpaceRect(const UVIsland& island,
                                                             std::span<const FreeSpaceRect> freeSpaceRects);
};

} // namespace Kestrine
