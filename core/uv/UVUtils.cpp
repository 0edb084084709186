/*
 * Groups triangles into islands by comparing the positions of their texture corners, then picks a
 * free rectangle for an island. Because positions and not indices are compared, triangles with
 * separate vertices at the same texture coordinate still join. GetUVIslands fills in the bounds
 * that BestFitFreeSpaceRect later compares with the free rectangles.
 */
#include "core/uv/UVUtils.h"

#include "host/log/Log.h"

#include <cmath>
#include <limits>

namespace Kestrine {

namespace {

bool SameCorner(const Host::Vector2& a, const Host::Vector2& b) {
    Host::Vector2 d = a - b;
    // Both sides are squared, so corners match when they are less than about 1e-5 apart.
    return glm::dot(d, d) < UVUtils::kSameCornerSqr;
}

} // namespace

std::vector<UVIsland> UVUtils::GetUVIslands(std::span<const uint32_t> triangles, std::span<const Host::Vector2> uv) {
    // One or two indices left over at the end of the list are ignored.
    const int count = static_cast<int>(triangles.size() / 3);
    std::vector<bool> visited(static_cast<size_t>(count), false);
    int skipped = 0;
    for (int t = 0; t < count; ++t) {
        for (int k = 0; k < 3; ++k) {
            // This must run before any call of corner, which looks up uv without a range check.
            if (triangles[3 * t + k] >= uv.size()) {
                visited[t] = true; // never joins an island
                ++skipped;
                break;
            }
        }
    }
    if (skipped > 0)
        Host::Log::Warning("UV islands: skipping " + std::to_string(skipped) +
                           " triangles without texture coordinates");
    auto corner = [&](int t, int k) { return uv[triangles[3 * t + k]]; };
    auto shareCorner = [&](int a, int b) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (SameCorner(corner(a, i), corner(b, j))) return true;
        return false;
    };

    std::vector<UVIsland> islands;
    struct Frame {
        int triangle;
        int next; // where this triangle's scan goes on
    };
    std::vector<Frame> stack;
    for (int start = 0; start < count; ++start) {
        if (visited[start]) continue;
        UVIsland island;
        visited[start] = true;
        island.TriangleIndices.push_back(start);
        stack.push_back({start, 0});
        // If triangle 0 touches only 2, and 2 also touches 1, the scan from 0 passes over 1, takes
        // 2 and then reaches 1 from there: the order is 0, 2, 1.
        while (!stack.empty()) {
            Frame& top = stack.back();
            int u = top.next;
            while (u < count && (visited[u] || !shareCorner(top.triangle, u))) ++u;
            if (u >= count) {
                stack.pop_back();
                continue;
            }
            // Saved before the push below, which may move the stack's storage and leave top
            // dangling.
            top.next = u + 1;
            visited[u] = true;
            island.TriangleIndices.push_back(u);
            stack.push_back({u, 0}); // grow from u completely first
        }
        float minX = std::numeric_limits<float>::max(), minY = minX;
        float maxX = -std::numeric_limits<float>::max(), maxY = maxX;
        float area = 0;
        for (int t : island.TriangleIndices) {
            Host::Vector2 p[3] = {corner(t, 0), corner(t, 1), corner(t, 2)};
            for (const Host::Vector2& c : p) {
                minX = std::min(minX, c.x);
                minY = std::min(minY, c.y);
                maxX = std::max(maxX, c.x);
                maxY = std::max(maxY, c.y);
            }
            // Taking the absolute value lets mirrored triangles add to the area instead of
            // cancelling others. Corners (0,0), (1,0), (0,1) give 1 / 2 = 0.5.
            area += std::abs(p[0].x * (p[1].y - p[2].y) + p[1].x * (p[2].y - p[0].y) + p[2].x * (p[0].y - p[1].y)) / 2;
        }
        island.UVBounds = {minX, minY, maxX - minX, maxY - minY};
        island.Area = area;
        islands.push_back(std::move(island));
    }
    return islands;
}

std::optional<FreeSpaceRect> UVUtils::BestFitFreeSpaceRect(const UVIsland& island,
                                                           std::span<const FreeSpaceRect> freeSpaceRects) {
    std::optional<FreeSpaceRect> best;
    float bestArea = 0;
    for (const FreeSpaceRect& r : freeSpaceRects) {
        // Width is compared with width and height with height, so an island that would fit only
        // when turned is passed over. An exact fit is accepted.
        if (r.width < island.UVBounds.width || r.height < island.UVBounds.height) continue;
        float area = r.width * r.height;
        if (!best || area < bestArea) {
            best = r;
            bestArea = area;
        }
    }
    return best;
}

} // namespace Kestrine
