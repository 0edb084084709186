#include "core/uv/UVUtils.h"

#include "host/log/Log.h"

#include <gtest/gtest.h>

#include <pthread.h>

using namespace Kestrine;
using Host::Vector2;

TEST(UVUtils, IslandsJoinThroughTextureCornersNotPositions) {
    // Triangles 0 and 2 share one uv corner; triangle 1 touches 0 in space
    // (same vertex positions would not matter) but has its own uvs.
    std::vector<Vector2> uv = {{0, 0}, {1, 0}, {0, 1},  // t0
                               {5, 5}, {6, 5}, {5, 6},  // t1
                               {1, 0}, {2, 0}, {2, 1}}; // t2: (1,0) again
    std::vector<uint32_t> tris = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    auto islands = UVUtils::GetUVIslands(tris, uv);
    ASSERT_EQ(islands.size(), 2u);
    EXPECT_EQ(islands[0].TriangleIndices, (std::vector<int>{0, 2}));
    EXPECT_EQ(islands[1].TriangleIndices, (std::vector<int>{1}));
    EXPECT_FLOAT_EQ(islands[0].UVBounds.x, 0);
    EXPECT_FLOAT_EQ(islands[0].UVBounds.width, 2);
    EXPECT_FLOAT_EQ(islands[0].UVBounds.height, 1);
    EXPECT_FLOAT_EQ(islands[0].Area, 1.0f);
    EXPECT_FLOAT_EQ(islands[1].Area, 0.5f);
    EXPECT_TRUE(UVUtils::GetUVIslands({}, {}).empty());
}

TEST(UVUtils, GrowthIsDepthFirstInScanOrder) {
    // Chain 0 - 3 - 1, and 0 - 2: from 0 the scan finds 2? no: it finds 2
    // only after finishing 3's subtree (which reaches 1).
    std::vector<Vector2> uv = {{0, 0},    {0.1f, 0}, {0, 0.1f}, // t0 corners a b c
                               {9, 9},    {9.1f, 9}, {7, 7},    // t1 shares (7,7) with t3
                               {0, 0.1f}, {3, 3},    {3.1f, 3}, // t2 shares c with t0
                               {0.1f, 0}, {7, 7},    {8, 8}};   // t3 shares b with t0, (7,7) with t1
    std::vector<uint32_t> tris = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    auto islands = UVUtils::GetUVIslands(tris, uv);
    ASSERT_EQ(islands.size(), 1u);
    EXPECT_EQ(islands[0].TriangleIndices, (std::vector<int>{0, 2, 3, 1}));
}

namespace {

// Runs f on a thread with a small stack, where a growth that recursed once
// per triangle would overflow.
template <class F>
void OnSmallStack(F f) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<F*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &f), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

} // namespace

TEST(UVUtils, DeepIslandDoesNotOverflowTheStack) {
    // A strip of triangles, each sharing a corner with the next only.
    const int n = 8000;
    std::vector<Vector2> uv;
    std::vector<uint32_t> tris;
    for (int t = 0; t < n; ++t) {
        float x = static_cast<float>(t);
        uv.insert(uv.end(), {{x, 0}, {x + 1, 0}, {x + 0.5f, 1}});
        tris.insert(tris.end(), {uint32_t(3 * t), uint32_t(3 * t + 1), uint32_t(3 * t + 2)});
    }
    std::vector<UVIsland> islands;
    OnSmallStack([&] { islands = UVUtils::GetUVIslands(tris, uv); });
    ASSERT_EQ(islands.size(), 1u);
    ASSERT_EQ(islands[0].TriangleIndices.size(), static_cast<size_t>(n));
    EXPECT_EQ(islands[0].TriangleIndices.back(), n - 1);
    EXPECT_FLOAT_EQ(islands[0].UVBounds.width, static_cast<float>(n));
}

TEST(UVUtils, TrianglesWithoutTextureCoordinatesAreSkipped) {
    Host::LogCapture log;
    std::vector<Vector2> uv = {{0, 0}, {1, 0}, {0, 1}};
    std::vector<uint32_t> tris = {0, 1, 2, 0, 1, 7};
    auto islands = UVUtils::GetUVIslands(tris, uv);
    ASSERT_EQ(islands.size(), 1u);
    EXPECT_EQ(islands[0].TriangleIndices, (std::vector<int>{0}));
    EXPECT_TRUE(log.Contains("without texture coordinates"));
}

TEST(UVUtils, BestFitPicksTheSmallestThatHolds) {
    UVIsland island;
    island.UVBounds = {0, 0, 2, 1};
    std::vector<FreeSpaceRect> rects = {{0, 0, 1, 5}, {0, 0, 4, 4}, {1, 1, 2, 1}, {2, 2, 1, 2}, {3, 3, 2, 1}};
    auto fit = UVUtils::BestFitFreeSpaceRect(island, rects);
    ASSERT_TRUE(fit);
    EXPECT_FLOAT_EQ(fit->x, 1); // exactly the island's size; the later equal one loses
    std::vector<FreeSpaceRect> none = {{0, 0, 1.9f, 9}};
    EXPECT_FALSE(UVUtils::BestFitFreeSpaceRect(island, none));
}
