/*
 * Renumbers a mesh's vertices by first use within each of four index blocks, one per facing axis
 * plus the remainder.
 */
#include "host/desktop/VertexStreams.h"

#include <algorithm>

namespace Host::Desktop {

VertexStreams VertexStreams::Gather(const Mesh& m, const FaceOrder& faces, std::vector<uint32_t>& indices,
                                    bool withNormals) {
    const size_t n = m.vertices.size();
    const bool hasColors = m.colors.size() == n;
    VertexStreams streams;
    streams.positions.reserve(n);
    std::vector<uint32_t> remap(n);
    const size_t blocks[5] = {faces.axes[0].first, faces.axes[1].first, faces.axes[2].first, faces.otherFirst,
                              indices.size()};
    // The remap restarts for each block, so a vertex shared between blocks is copied again:
    // indices 5 7 5 become 0 1 0, and a 5 in the next block becomes 2.
    for (int block = 0; block < 4; ++block) {
        std::fill(remap.begin(), remap.end(), ~0u);
        for (size_t i = blocks[block]; i < blocks[block + 1]; ++i) {
            const uint32_t from = indices[i];
            uint32_t& to = remap[from];
            if (to == ~0u) {
                to = static_cast<uint32_t>(streams.positions.size());
                streams.positions.push_back(m.vertices[from]);
                // With withNormals set, the mesh must have a normal for every vertex used.
                if (withNormals) streams.normals.push_back(m.normals[from]);
                if (hasColors) streams.colors.push_back(m.colors[from]);
            }
            indices[i] = to;
        }
    }
    return streams;
}

} // namespace Host::Desktop
