// Bakes a collision mesh on a worker from a copy of a render mesh's
// triangles, taken on the main thread when the job is made, so the render
// mesh may be rebuilt while the bake runs.
#pragma once

#include "host/mesh/Mesh.h"
#include "host/physics/CollisionMesh.h"
#include "voxels/meshing/VoxelMesher.h"

#include <memory>
#include <vector>

namespace VoxelEngine {

struct BakeMeshJob {
    struct Output {
        std::shared_ptr<const Host::CollisionMesh> Mesh;
    };

    std::vector<Host::Vector3> Vertices;
    std::vector<uint32_t> Indices;
    bool Convex = false;
    std::shared_ptr<Output> Result = std::make_shared<Output>();
    // Past this many triangles the bake gives up with MeshBudgetError.
    size_t MaxTriangles = NoMeshBudget;

    static BakeMeshJob From(const Host::Mesh& mesh, bool convex, size_t maxTriangles = NoMeshBudget) {
        if (mesh.indices.size() / 3 > maxTriangles) throw MeshBudgetError(maxTriangles); // before copying it
        return {mesh.vertices, mesh.indices, convex, std::make_shared<Output>(), maxTriangles};
    }
    void Execute(int index) {
        if (Indices.size() / 3 > MaxTriangles) throw MeshBudgetError(MaxTriangles);
        Result->Mesh = Host::CollisionMesh::Bake(Vertices, Indices, Convex);
    }
};

} // namespace VoxelEngine
