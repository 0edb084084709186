// Draws a DrawList with OpenGL 3.3 core into the bound framebuffer: lit,
// vertex-coloured meshes with fog and outlines, camera-facing lines,
// round particle sprites, then the UI (rects and text).
#pragma once

#include "host/desktop/Font.h"
#include "host/render/DrawList.h"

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
    const Font* GetFont() const { return _font.get(); }

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> owner;
        uint64_t revision = 0;
        size_t vertexCount = 0, indexCount = 0, drawCount = 0;
        const void* data = nullptr;
        unsigned vao = 0, vbo = 0, ebo = 0;
        bool hasNormals = false;
    };
    struct ColorVertex {
        Vector3 position;
        Vector2 uv; // negative: untextured
        Color color;
    };

    GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
    void Release(GpuMesh& gpu);
    void SweepMeshes();
    void DrawMeshes(const DrawList& list);
    void DrawLines(const DrawList& list);
    void DrawPoints(const DrawList& list, int height);
    void DrawUi(const DrawList& list, int width, int height);
    void AppendUi(const UiDraw& item, std::vector<ColorVertex>& out) const;
    void FlushColor(const std::vector<ColorVertex>& vertices, const Matrix4x4& matrix, unsigned mode);

    std::unordered_map<const Mesh*, GpuMesh> _meshes;
    unsigned _meshProgram = 0, _flatProgram = 0, _meshInstanced = 0, _flatInstanced = 0, _colorProgram = 0, _pointProgram = 0;
    unsigned _streamVao = 0, _streamVbo = 0, _instanceVbo = 0, _pointVao = 0, _pointVbo = 0;
    unsigned _atlas = 0;
    std::unique_ptr<Font> _font;
    std::unordered_map<std::string, int> _uniforms;
    int Uniform(unsigned program, const char* name);
    int _frame = 0;
};

} // namespace Host::Desktop
