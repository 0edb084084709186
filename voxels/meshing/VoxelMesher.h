// The greedy mesher behind the mesh generation jobs and the whole-grid
// builders: faces that border empty space or the grid's edge, merged into one
// quad per run of same-coloured cells. Writes the quads into mesh in cell
// units, one colour per vertex, 32-bit triangle indices. It keeps its scratch
// flags to itself unless leaveFlags asks for them in bits 0-5 of the cells
// (the whole-grid builders leave them there).
//
// The plain variant gives each quad four vertices; the optimized one lets the
// quads of one start cell share corner vertices, but only corners that sit at
// the very same position, so both variants cover exactly the same faces.
#pragma once

#include "host/mesh/Mesh.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace VoxelEngine {

namespace MeshFace {
constexpr int PosZ = 0x01, PosY = 0x02, PosX = 0x04, NegX = 0x08, NegZ = 0x10, NegY = 0x20;
constexpr int All = 0x3F;
} // namespace MeshFace

// A mesh that would hold more than maxTriangles triangles is given up: the
// mesh is left empty and the call returns false.
constexpr size_t NoMeshBudget = SIZE_MAX;

// What the mesh jobs and the collider bake raise for a mesh over the budget.
class MeshBudgetError : public std::runtime_error {
public:
    explicit MeshBudgetError(size_t maxTriangles)
        : std::runtime_error("its mesh is over the budget of " + std::to_string(maxTriangles) + " triangles") {}
};
bool GenerateVoxelMesh(int sizeX, int sizeY, int sizeZ, int* cells, Host::Mesh& mesh, bool leaveFlags = false,
                       size_t maxTriangles = NoMeshBudget);
bool GenerateOptimizedVoxelMesh(int sizeX, int sizeY, int sizeZ, int* cells, Host::Mesh& mesh, bool leaveFlags = false,
                                size_t maxTriangles = NoMeshBudget);

} // namespace VoxelEngine

namespace VoxelEngine {
// Per-vertex normals from the triangles around each vertex (area weighted).
// The plain mesher's quads share no vertices, so its normals come out flat.
void RecalculateNormals(Host::Mesh& mesh);
} // namespace VoxelEngine
