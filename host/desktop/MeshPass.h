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
// derivatives (flat), one draw per mesh or per set of instances; all four for
// one fog mode (0 none, 1 linear, 2 exponential, 3 squared exponential; 4:
// any, chosen per frame, for comparisons).
struct MeshPrograms {
    unsigned lit = 0, flat = 0, litInstanced = 0, flatInstanced = 0;
    int fogMode = -1;

    // Links the four in the current context; false (the log filled, nothing
    // linked) if one fails.
    bool Link(std::string& log, int fog);
    // Builds for `fog` unless they are built for it already; the old builds go
    // (their locations forgotten) only once the new ones link.
    bool Ensure(int fog, UniformLocations& uniforms, std::string& log);
    void Delete();
};

// The fog mode a frame's settings ask for, as MeshPrograms number them.
int FogModeOf(const RenderSettingsData& settings);

class MeshPass {
public:
    MeshPass(UniformLocations& uniforms, DrawCounters& counters) : _uniforms(uniforms), _counters(counters) {}
    // `instanceVbo`: a buffer of this context for the per-instance model
    // matrices and tints. `ownVertexArrays`: the meshes' vertex arrays belong
    // to this context (else one scratch array `scratchVao` is pointed at each mesh).
    // The programs are rebuilt in place when a frame's fog mode changes.
    void SetContext(MeshPrograms& programs, unsigned instanceVbo, bool ownVertexArrays, unsigned scratchVao = 0) {
        _programs = &programs;
        _instanceVbo = instanceVbo;
        _ownVertexArrays = ownVertexArrays;
        _scratchVao = scratchVao;
    }
    // Shaders built for the frame's fog mode (on by default), or one build for
    // any mode (off, for comparisons).
    void SetFogPerMode(bool on) { _fogPerMode = on; }
    // `precull`: skip the faces turned away (only under a perspective
    // projection). Draws what touches `band`; the caller scissors to it.
    void Draw(const DrawList& list, const MeshQueue& queue, bool precull, const ScreenRect& band);

private:
    void SetFrameUniforms(const DrawList& list);
    void DrawOpaque(const MeshQueue& queue, const ScreenRect& band);
    // Copies of one mesh in one instanced draw per run of the faces they show.
    void DrawCopies(const GpuBuffers& buffers, const std::vector<const MeshQueue::Item*>& copies);
    void DrawOutlines(const MeshQueue& queue);
    void DrawTransparent(const MeshQueue& queue, const ScreenRect& band);
    // `hidden`: BoxSide bits of the sides whose faces are left out.
    void DrawOne(const GpuBuffers& b, const Matrix4x4& model, Color color, bool unlit, bool allFaces, uint8_t hidden);
    void Bind(const GpuBuffers& b);

    UniformLocations& _uniforms;
    DrawCounters& _counters;
    MeshPrograms* _programs = nullptr;
    bool _warned = false; // of programs that would not build for a fog mode
    bool _fogPerMode = true;
    unsigned _instanceVbo = 0, _scratchVao = 0;
    bool _ownVertexArrays = true;

    // This frame's
    Vector3 _eye{0.0f};
    bool _precull = false;
    unsigned _current = 0; // program in use
    std::vector<const MeshQueue::Item*> _members;
    std::vector<float> _instances;
};

} // namespace Host::Desktop
