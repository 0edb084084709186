/*
 * Turns meshes into GL buffers on demand and hands one set of buffers to meshes of equal content.
 * Upload first asks whether the mesh's entry is still current, then looks for a live twin by
 * content hash, and only then builds. The per-mesh entries own the buffers while the hash table
 * merely watches them, so a set dies with the last entry using it. Uploading, sweeping and
 * clearing can each delete GL objects and need the context current.
 */
#include "host/desktop/GpuMeshCache.h"

#include "host/log/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Host::Desktop {
namespace {

uint64_t HashBytes(uint64_t hash, const void* data, size_t bytes) {
    // FNV-1a over 64-bit words, then the tail: only run on upload.
    const auto* p = static_cast<const uint8_t*>(data);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        hash = (hash ^ word) * 0x100000001b3ull;
    }
    for (; i < bytes; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
    return hash;
}

// Only narrows the search: the boundaries between the streams are not hashed, so Share confirms a
// match with SameContent.
uint64_t HashMesh(const Mesh& m) {
    uint64_t h = 0xcbf29ce484222325ull;
    h = HashBytes(h, m.vertices.data(), m.vertices.size() * sizeof(Vector3));
    h = HashBytes(h, m.normals.data(), m.normals.size() * sizeof(Vector3));
    h = HashBytes(h, m.colors.data(), m.colors.size() * sizeof(Color));
    h = HashBytes(h, m.indices.data(), m.indices.size() * sizeof(uint32_t));
    return h ^ m.vertices.size();
}

bool SameContent(const Mesh& a, const Mesh& b) {
    return a.vertices == b.vertices && a.normals == b.normals && a.colors == b.colors && a.indices == b.indices;
}

// Bad data from a mesh builder draws nothing rather than reading past the end.
bool IndicesInRange(const Mesh& m) {
    const size_t n = m.vertices.size();
    return std::all_of(m.indices.begin(), m.indices.end(), [n](uint32_t index) { return index < n; });
}

} // namespace

// The pointer returned belongs to the entry and lasts until the mesh is uploaded changed, swept or
// cleared.
const GpuBuffers* GpuMeshCache::Upload(const std::shared_ptr<const Mesh>& mesh) {
    const Mesh& m = *mesh;
    Entry& entry = _meshes[mesh.get()];
    if (Unchanged(entry, mesh)) return entry.buffers.get();
    entry.owner = mesh;
    entry.revision = m.revision;
    entry.vertexCount = m.vertices.size();
    entry.indexCount = m.indices.size();
    entry.data = m.vertices.data();
    // The state above is recorded before the checks below, so a mesh that draws nothing keeps a
    // null entry and is not checked again until it changes.
    entry.buffers.reset();
    if (!IndicesInRange(m)) {
        Log::Warning("Renderer: a mesh index is out of range; the mesh is not drawn");
        return nullptr;
    }
    if (m.indices.empty()) return nullptr;
    const uint64_t hash = HashMesh(m);
    entry.buffers = Share(m, hash);
    if (!entry.buffers) entry.buffers = Build(mesh, hash);
    return entry.buffers.get();
}

// A new mesh at a freed mesh's address finds the old entry, but the expired owner locks to null
// and fails the test. Edits in place that keep sizes and storage must raise the revision to be
// seen.
bool GpuMeshCache::Unchanged(const Entry& entry, const std::shared_ptr<const Mesh>& mesh) const {
    const Mesh& m = *mesh;
    return entry.owner.lock() == mesh && entry.revision == m.revision && entry.vertexCount == m.vertices.size() &&
           entry.indexCount == m.indices.size() && entry.data == m.vertices.data();
}

std::shared_ptr<GpuBuffers> GpuMeshCache::Share(const Mesh& mesh, uint64_t hash) const {
    auto [begin, end] = _shared.equal_range(hash);
    for (auto it = begin; it != end; ++it) {
        std::shared_ptr<GpuBuffers> buffers = it->second.lock();
        if (!buffers) continue;
        std::shared_ptr<const Mesh> source = buffers->source.lock();
        // The source must be alive and unedited since the upload, as it stands for what the
        // buffers hold.
        if (source && source->revision == buffers->sourceRevision && SameContent(*source, mesh)) return buffers;
    }
    return nullptr;
}

std::shared_ptr<GpuBuffers> GpuMeshCache::Build(const std::shared_ptr<const Mesh>& mesh, uint64_t hash) {
    const Mesh& m = *mesh;
    auto buffers = std::make_shared<GpuBuffers>();
    buffers->hash = hash;
    buffers->source = mesh;
    buffers->sourceRevision = m.revision;
    buffers->drawCount = m.indices.size();
    // Normals that do not match the vertices one to one are ignored, and the mesh then draws with
    // the flat programs.
    buffers->hasNormals = m.normals.size() == m.vertices.size();
    std::vector<uint32_t> indices;
    buffers->faces = FaceOrder::Sort(m, indices);
    const VertexStreams streams = VertexStreams::Gather(m, buffers->faces, indices, buffers->hasNormals);
    buffers->Load(streams, indices);
    _shared.emplace(hash, buffers);
    return buffers;
}

// Entries go first: erasing the last owner of a set expires its weak reference, so the second loop
// drops it in the same sweep.
void GpuMeshCache::Sweep() {
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        if (it->second.owner.expired())
            it = _meshes.erase(it);
        else
            ++it;
    }
    for (auto it = _shared.begin(); it != _shared.end();) {
        if (it->second.expired())
            it = _shared.erase(it);
        else
            ++it;
    }
}

void GpuMeshCache::Clear() {
    _meshes.clear();
    _shared.clear();
}

size_t GpuMeshCache::BufferCount() const {
    std::vector<const GpuBuffers*> seen;
    for (const auto& [key, entry] : _meshes)
        if (entry.buffers && std::find(seen.begin(), seen.end(), entry.buffers.get()) == seen.end())
            seen.push_back(entry.buffers.get());
    return seen.size();
}

} // namespace Host::Desktop
