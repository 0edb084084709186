// The meshes the renderer has uploaded, by mesh: uploaded again when a mesh
// changes (its revision, size or storage), dropped some frames after it is
// gone. Copies of one voxel asset are meshed one by one; meshes of equal
// content share one set of buffers, so they draw as instances of one mesh.
#pragma once

#include "host/desktop/GpuBuffers.h"

#include <memory>
#include <unordered_map>

namespace Host::Desktop {

class GpuMeshCache {
public:
    GpuMeshCache() = default;
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    // The mesh's buffers, uploaded if need be; null when there is nothing to
    // draw (no triangles, or an index out of range, warned about once).
    const GpuBuffers* Upload(const std::shared_ptr<const Mesh>& mesh);
    // Forgets the meshes that are gone.
    void Sweep();
    // Releases every buffer (the context current).
    void Clear();

    size_t MeshCount() const { return _meshes.size(); }
    size_t BufferCount() const;

private:
    struct Entry {
        std::weak_ptr<const Mesh> owner;
        uint64_t revision = 0;
        size_t vertexCount = 0, indexCount = 0;
        const void* data = nullptr;
        std::shared_ptr<GpuBuffers> buffers; // null: nothing to draw
    };

    bool Unchanged(const Entry& entry, const std::shared_ptr<const Mesh>& mesh) const;
    std::shared_ptr<GpuBuffers> Share(const Mesh& mesh, uint64_t hash) const;
    std::shared_ptr<GpuBuffers> Build(const std::shared_ptr<const Mesh>& mesh, uint64_t hash);

    std::unordered_map<const Mesh*, Entry> _meshes;
    std::unordered_multimap<uint64_t, std::weak_ptr<GpuBuffers>> _shared; // by content hash
};

} // namespace Host::Desktop
