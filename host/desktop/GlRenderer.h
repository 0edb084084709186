// Draws a DrawList with OpenGL 3.3 core into the bound framebuffer: lit,
// vertex-coloured meshes with fog and outlines, camera-facing lines,
// round particle sprites, then the UI (rects and text).
#pragma once

#include "host/desktop/Font.h"
#include "host/render/DrawList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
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

    size_t CachedMeshCount() const { return _meshes.size(); }
    // Sets of GPU buffers behind the cached meshes: meshes of equal content share one.
    size_t BufferCount() const;
    const Font* GetFont() const { return _font.get(); }
    // Skipping, before the GPU, the axis-aligned faces that turn away from the
    // camera (on by default; off for comparisons in tests and benchmarks).
    void SetFacePreculling(bool on) { _precull = on; }
    // Triangles (times instances) sent to the GPU by the last Draw.
    size_t SubmittedTriangles() const { return _submitted; }
    // Draws the last Draw sent to the GPU (each run of a multi-draw counts).
    size_t DrawCalls() const { return _drawCalls; }

private:
    // A mesh's triangles reordered by facing: per axis, the faces towards +axis
    // by falling plane coordinate, then those towards -axis the same way, so
    // the faces a camera can see on one axis are one run of indices. Other
    // triangles come last and are always drawn.
    struct FaceOrder {
        struct Axis {
            uint32_t first = 0;          // first index of the axis' triangles
            std::vector<float> positive; // plane coordinates, falling
            std::vector<float> negative; // plane coordinates, falling
        };
        Axis axes[3];
        uint32_t otherFirst = 0, otherCount = 0; // indices
        bool usable = false;
        // Index runs a camera at this local position can see: up to four (first, count) pairs.
        int Ranges(Vector3 camera, uint32_t* first, uint32_t* count) const;
    };
    struct GpuBuffers {
        unsigned vao = 0, vbo = 0, ebo = 0;
        size_t drawCount = 0;
        bool hasNormals = false;
        FaceOrder faces;
        uint64_t hash = 0;
        std::weak_ptr<const Mesh> source; // content compared against for sharing
        uint64_t sourceRevision = 0;
        ~GpuBuffers();
    };
    struct GpuMesh {
        std::weak_ptr<const Mesh> owner;
        uint64_t revision = 0;
        size_t vertexCount = 0, indexCount = 0;
        const void* data = nullptr;
        std::shared_ptr<GpuBuffers> buffers; // null: nothing to draw
    };
    struct ColorVertex {
        Vector3 position;
        Vector2 uv; // negative: untextured
        Color color;
    };

    GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
    void SweepMeshes();
    // Flushes when enough has been drawn since the last flush (see kTrianglesPerFlush).
    void KeepRasteriserBusy();
    void DrawMeshes(const DrawList& list);
    void DrawLines(const DrawList& list);
    void DrawPoints(const DrawList& list, int height);
    void DrawUi(const DrawList& list, int width, int height);
    void AppendUi(const UiDraw& item, std::vector<ColorVertex>& out) const;
    void FlushColor(const std::vector<ColorVertex>& vertices, const Matrix4x4& matrix, unsigned mode);

    std::shared_ptr<GpuBuffers> Share(const Mesh& mesh, uint64_t hash) const;

    std::unordered_map<const Mesh*, GpuMesh> _meshes;
    std::unordered_multimap<uint64_t, std::weak_ptr<GpuBuffers>> _shared; // by content hash
    bool _precull = true;
    size_t _submitted = 0, _flushedAt = 0, _drawCalls = 0;
    unsigned _meshProgram = 0, _flatProgram = 0, _meshInstanced = 0, _flatInstanced = 0, _colorProgram = 0,
             _pointProgram = 0;
    unsigned _streamVao = 0, _streamVbo = 0, _instanceVbo = 0, _pointVao = 0, _pointVbo = 0;
    unsigned _atlas = 0;
    std::unique_ptr<Font> _font;
    std::unordered_map<std::string, int> _uniforms;
    int Uniform(unsigned program, const char* name);
    int _frame = 0;
};

} // namespace Host::Desktop
