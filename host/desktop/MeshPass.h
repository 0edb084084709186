// Drawing a frame's queued meshes in one context, over the whole screen or
// one band of it: the opaque front to back (copies of one mesh as instances,
// split by the faces they show), then the outlines, then the transparent
// back to front. Faces turned away from the camera are skipped before the GPU.
#pragma once

#include "host/desktop/DrawCounters.h"
#include "host/desktop/MeshQueue.h"
#include "host/desktop/ShaderProgram.h"

#include <vector>

namespace Host::Desktop {

// The four builds of the mesh shaders: with normals or lit from screen
// derivatives (flat), one draw per mesh or per set of instances.
struct MeshPrograms {
    unsigned lit = 0, flat = 0, litInstanced = 0, flatInstanced = 0;

    // Links the four in the current context; false (the log filled) if one fails.
    bool Link(std::string& log);
    void Delete();
};

class MeshPass {
public:
    MeshPass(UniformLocations& uniforms, DrawCounters& counters) : _uniforms(uniforms), _counters(counters) {}
    // `instanceVbo`: a buffer of this context for the per-instance model
    // matrices and tints. `ownVertexArrays`: the meshes' vertex arrays belong
    // to this context (else one scratch array `scratchVao` is pointed at each mesh).
    void SetContext(const MeshPrograms& programs, unsigned instanceVbo, bool ownVertexArrays, unsigned scratchVao = 0) {
        _programs = programs;
        _instanceVbo = instanceVbo;
        _ownVertexArrays = ownVertexArrays;
        _scratchVao = scratchVao;
    }
    // `precull`: skip the faces turned away (only under a perspective
    // projection). Draws what touches `band`; the caller scissors to it.
    void Draw(const DrawList& list, const MeshQueue& queue, bool precull, const ScreenRect& band);

private:
    void SetFrameUniforms(const DrawList& list);
    void DrawOpaque(const MeshQueue& queue, const ScreenRect& band);
    // Copies of one mesh in one instanced draw per run of the faces they show.
    void DrawCopies(const GpuBuffers& buffers, const std::vector<const MeshDraw*>& copies);
    void DrawOutlines(const MeshQueue& queue);
    void DrawTransparent(const MeshQueue& queue, const ScreenRect& band);
    void DrawOne(const GpuBuffers& b, const Matrix4x4& model, Color color, bool unlit, bool allFaces);
    void Bind(const GpuBuffers& b);

    UniformLocations& _uniforms;
    DrawCounters& _counters;
    MeshPrograms _programs;
    unsigned _instanceVbo = 0, _scratchVao = 0;
    bool _ownVertexArrays = true;

    // This frame's
    Vector3 _eye{0.0f};
    bool _precull = false;
    unsigned _current = 0; // program in use
    std::vector<const MeshDraw*> _members;
    std::vector<float> _instances;
};

} // namespace Host::Desktop
