// A mesh's vertex attributes in the order its (reordered) triangles first use
// them, copied once per facing axis, so that a run of faces reads one short
// stretch of vertices: what the renderer puts in a vertex buffer.
#pragma once

#include "host/desktop/FaceOrder.h"

#include <vector>

namespace Host::Desktop {

struct VertexStreams {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals; // empty, or one per position
    std::vector<Color> colors;    // empty, or one per position

    // `indices` (into the mesh's vertices, in `faces`' order) are rewritten to index the streams.
    static VertexStreams Gather(const Mesh& mesh, const FaceOrder& faces, std::vector<uint32_t>& indices,
                                bool withNormals);
};

} // namespace Host::Desktop
