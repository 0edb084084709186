// Draws a DrawList with OpenGL 3.3 core into the bound framebuffer: lit,
// vertex-coloured meshes with fog and outlines, camera-facing lines,
// round particle sprites, then the UI (rects and text).
#pragma once

#include "host/desktop/BandWorker.h"
#include "host/desktop/DrawCounters.h"
#include "host/desktop/Font.h"
#include "host/desktop/GpuMeshCache.h"
#include "host/desktop/ImagePass.h"
#include "host/desktop/MeshPass.h"
#include "host/desktop/MeshQueue.h"
#include "host/desktop/ShaderProgram.h"
#include "host/render/DrawList.h"

#include <memory>
#include <string>
#include <vector>

namespace Host::Desktop {

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current GL 3.3 context; false (with the reason) if shaders fail.
    bool Initialize(std::string* error = nullptr);
    void Draw(const DrawList& list, int width, int height);
    // Waits until the drawing is done (timings, read-back).
    void Finish();

    size_t CachedMeshCount() const { return _cache.MeshCount(); }
    // Sets of GPU buffers behind the cached meshes: meshes of equal content share one.
    size_t BufferCount() const { return _cache.BufferCount(); }
    const Font* GetFont() const { return _font.get(); }
    // Skipping, before the GPU, the axis-aligned faces that turn away from the
    // camera (on by default; off for comparisons in tests and benchmarks).
    void SetFacePreculling(bool on) { _precull = on; }
    // Leaving out, with the turned-away faces, those on a mesh's boundary
    // side that a neighbour's solid side covers (on by default; off for comparisons).
    void SetCoveredSides(bool on) { _coverSides = on; }
    // Mesh shaders built for the frame's fog mode (on by default), or one
    // build that picks the mode per pixel (off, for comparisons).
    void SetFogPerMode(bool on) {
        _fogPerMode = on;
        _meshPass.SetFogPerMode(on);
    }
    // Meshes drawn by this many threads at once, each its own band of the
    // screen (1: all on the calling thread). Needs an EGL context and a
    // framebuffer object bound for Draw; otherwise drawn by the calling thread.
    void SetSubmitBands(int bands) { _bands = bands < 1 ? 1 : bands; }
    // One: on the software rasteriser each band's context keeps rasteriser
    // threads of its own and sets up again what crosses its edges, so bands
    // cost more processor time than they save the drawing thread (see the
    // demo frame benchmark: one band has the fastest median on a quiet machine).
    static int DefaultSubmitBands();
    // Bands the last Draw was split into.
    int BandsDrawn() const { return _bandsDrawn; }
    // Triangles (times instances) sent to the GPU by the last Draw, summed
    // over the bands (a mesh across two bands counts twice).
    size_t SubmittedTriangles() const { return _counters.submitted; }
    // Draws the last Draw sent to the GPU (each run of a multi-draw counts).
    size_t DrawCalls() const { return _counters.drawCalls; }
    // The image effect's passes (the blur behind windows), run between the world and the UI.
    const ImagePass& Images() const { return _imagePass; }

private:
    struct ColorVertex {
        Vector3 position;
        Vector2 uv; // negative: untextured
        Color color;
    };

    // The meshes in bands across the screen, this thread drawing the first.
    bool DrawMeshBands(const DrawList& list, int width, int height, bool precull);
    void DrawLines(const DrawList& list);
    void DrawPoints(const DrawList& list, int height);
    void DrawUi(const DrawList& list, int width, int height);
    void AppendUi(const UiDraw& item, std::vector<ColorVertex>& out) const;
    void FlushColor(const std::vector<ColorVertex>& vertices, const Matrix4x4& matrix, unsigned mode);

    GpuMeshCache _cache;
    UniformLocations _uniforms;
    DrawCounters _counters;
    MeshQueue _queue;
    MeshPass _meshPass{_uniforms, _counters};
    ImagePass _imagePass;
    std::vector<std::unique_ptr<BandWorker>> _workers;
    int _bands = 1, _bandsDrawn = 1;
    bool _workersFailed = false;
    MeshPrograms _meshPrograms;
    bool _precull = true;
    bool _coverSides = true;
    bool _fogPerMode = true;
    unsigned _colorProgram = 0, _pointProgram = 0;
    unsigned _streamVao = 0, _streamVbo = 0, _instanceVbo = 0, _pointVao = 0, _pointVbo = 0;
    unsigned _atlas = 0;
    std::unique_ptr<Font> _font;
    int _frame = 0;
};

} // namespace Host::Desktop
