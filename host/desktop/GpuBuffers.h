// The GL objects of one uploaded mesh: a vertex array over one vertex buffer
// (positions, then normals and colours where the mesh has them) and an index
// buffer in face order. Meshes of equal content share one set.
#pragma once

#include "host/desktop/FaceOrder.h"
#include "host/desktop/VertexStreams.h"

#include <cstdint>
#include <memory>

namespace Host::Desktop {

struct GpuBuffers {
    unsigned vao = 0, vbo = 0, ebo = 0;
    size_t drawCount = 0;   // indices
    size_t vertexCount = 0; // in the vertex buffer
    bool hasNormals = false, hasColors = false;
    FaceOrder faces;
    uint64_t hash = 0;
    std::weak_ptr<const Mesh> source; // content compared against for sharing
    uint64_t sourceRevision = 0;

    GpuBuffers() = default;
    GpuBuffers(const GpuBuffers&) = delete;
    GpuBuffers& operator=(const GpuBuffers&) = delete;
    ~GpuBuffers(); // needs the context current

    // Creates the GL objects and fills them (the context current).
    void Load(const VertexStreams& streams, const std::vector<uint32_t>& indices);
    // Points the bound vertex array at these buffers: for a context that
    // shares the buffers but not `vao`.
    void BindAttributes() const;
};

} // namespace Host::Desktop
