// The voxel engine's global settings, read once from the designers'
// "VoxelEngineConfig" asset on first use. Without the asset every setting is
// off or 0, but for the mesh budget, which keeps its default.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace VoxelEngine {

struct VoxelEngineConfigData {
    bool UseOptimizedMeshGenerationAtRuntime = false;
    bool RunJointsCheckTask = false;
    int MaxFracturesPerObject = 0;
    int IncreaseFractureSizeRadiusThreshold = 0;
    // The most triangles one voxel mesh (and its collider) may have: a small
    // asset can describe a grid whose mesh would not fit in memory. The
    // largest demo asset has under a thousand; a 16-cell cube shot into a
    // checkerboard, the worst a building block can become, 24,576.
    int MaxMeshTriangles = DefaultMaxMeshTriangles;
    static constexpr int DefaultMaxMeshTriangles = 200000;

    template <class V>
    void Fields(V& v) {
        v("UseOptimizedMeshGenerationAtRuntime", UseOptimizedMeshGenerationAtRuntime);
        v("RunJointsCheckTask", RunJointsCheckTask);
        v("MaxFracturesPerObject", MaxFracturesPerObject);
        v("IncreaseFractureSizeRadiusThreshold", IncreaseFractureSizeRadiusThreshold);
        v("MaxMeshTriangles", MaxMeshTriangles);
    }
};

class VoxelEngineConfig {
public:
    static constexpr std::string_view ConfigResourcePath = "VoxelEngineConfig";

    // Loads a settings asset by resource path (null when there is none); the
    // composition root installs one over the content resources.
    using Loader = std::function<std::shared_ptr<const VoxelEngineConfigData>(std::string_view path)>;
    static void SetLoader(Loader loader);
    // Forgets the loaded values, so the next read loads again (tests).
    static void Reset();

    static bool UseOptimizedMeshGenerationAtRuntime() { return Values().UseOptimizedMeshGenerationAtRuntime; }
    static bool RunJointsCheckTask() { return Values().RunJointsCheckTask; }
    static int MaxFracturesPerObject() { return Values().MaxFracturesPerObject; }
    static int IncreaseFractureSizeRadiusThreshold() { return Values().IncreaseFractureSizeRadiusThreshold; }
    static size_t MaxMeshTriangles() { return size_t(Values().MaxMeshTriangles); }

private:
    static const VoxelEngineConfigData& Values();
};

} // namespace VoxelEngine
