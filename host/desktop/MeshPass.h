// Drawing a frame's meshes: the opaque front to back (copies of one mesh as
// instances, in bands that see the same faces), then the outlines, then the
// transparent back to front. Faces turned away from the camera are skipped
// before the GPU, and what linear fog hides wholly is not drawn.
#pragma once

#include "host/desktop/DrawCounters.h"
#include "host/desktop/GpuMeshCache.h"
#include "host/desktop/ShaderProgram.h"
#include "host/render/DrawList.h"

#include <unordered_map>
#include <vector>

namespace Host::Desktop {

// The four builds of the mesh shaders: with normals or lit from screen
// derivatives (flat), one draw per mesh or per set of instances.
struct MeshPrograms {
    unsigned lit = 0, flat = 0, litInstanced = 0, flatInstanced = 0;
};

class MeshPass {
public:
    MeshPass(GpuMeshCache& cache, UniformLocations& uniforms, DrawCounters& counters)
        : _cache(cache), _uniforms(uniforms), _counters(counters) {}
    // `instanceVbo`: a buffer for the per-instance model matrices and tints.
    void SetPrograms(const MeshPrograms& programs, unsigned instanceVbo) {
        _programs = programs;
        _instanceVbo = instanceVbo;
    }
    // `precull`: skip the faces turned away (only under a perspective projection).
    void Draw(const DrawList& list, bool precull);

private:
    struct Item {
        float key; // distance, weighted for sorting
        const MeshDraw* draw;
        const GpuBuffers* buffers;
    };

    void SetFrameUniforms(const DrawList& list);
    // Sorts the visible meshes into the opaque and the transparent queues.
    void Queue(const DrawList& list);
    void DrawOpaque();
    // Copies of one mesh in one instanced draw per band of copies that see the same faces.
    void DrawCopies(const GpuBuffers& buffers, const std::vector<const MeshDraw*>& copies);
    void DrawOutlines(const DrawList& list);
    void DrawTransparent();
    void DrawOne(const MeshDraw& d, const Matrix4x4& model, Color color, bool unlit, bool allFaces);

    GpuMeshCache& _cache;
    UniformLocations& _uniforms;
    DrawCounters& _counters;
    MeshPrograms _programs;
    unsigned _instanceVbo = 0;

    // This frame's
    Vector3 _eye{0.0f};
    bool _precull = false;
    unsigned _current = 0; // program in use
    bool _anyOutline = false;
    std::vector<Item> _opaque, _transparent;
    std::vector<float> _instances;
};

} // namespace Host::Desktop
