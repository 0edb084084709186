#include "host/desktop/GlRenderer.h"

#include "host/desktop/Gl.h"
#include "host/log/Log.h"
#include "host/render/Frustum.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstring>

namespace Host::Desktop {
namespace {

// Lighting per vertex: a directional sun on flat voxel faces looks the same
// as per pixel, and the software rasteriser shades far fewer vertices than
// pixels. Meshes without normals (optimised voxel meshes) light
// per pixel from the screen derivatives of the world position instead.
const char* MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
#ifdef INSTANCED
layout(location = 3) in mat4 aModel; // 3..6
layout(location = 7) in vec4 aTint;
#define MODEL aModel
#define TINT aTint
#define NORMAL_MATRIX transpose(inverse(mat3(aModel)))
#else
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec4 uColor;
#define MODEL uModel
#define TINT uColor
#define NORMAL_MATRIX uNormalMatrix
#endif
uniform mat4 uViewProjection;
uniform int uUnlit;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vec4 world = MODEL * vec4(aPosition, 1.0);
    vec4 base = TINT * aColor;
    vWorld = world.xyz;
#ifdef FLAT
    vColor = base;
#else
    vec3 lit = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(NORMAL_MATRIX * aNormal);
        lit *= uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0);
    }
    vColor = vec4(lit, base.a);
#endif
    gl_Position = uViewProjection * world;
}
)";

const char* MeshFragment = R"(#version 330 core
in vec4 vColor;
in vec3 vWorld;
#ifdef FLAT
uniform int uUnlit;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
#endif
uniform vec3 uCamera;
uniform int uFogMode;
uniform vec3 uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec3 lit = vColor.rgb;
#ifdef FLAT
    if (uUnlit == 0) {
        vec3 n = normalize(cross(dFdy(vWorld), dFdx(vWorld)));
        lit *= uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0);
    }
#endif
    // Fog per pixel: the ground and the roads are a few huge triangles.
    float fog = 1.0;
    if (uFogMode != 0) {
        float d = distance(vWorld, uCamera);
        fog = uFogMode == 1 ? clamp((uFog.y - d) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0)
            : uFogMode == 2 ? exp(-uFog.z * d) : exp(-(uFog.z * d) * (uFog.z * d));
    }
    fragColor = vec4(mix(uFogColor, lit, fog), vColor.a);
}
)";

const char* ColorVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

const char* ColorFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float coverage = vUv.x < 0.0 ? 1.0 : texture(uAtlas, vUv).r;
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

const char* PointVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in float aSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform float uPixelsPerUnit;
out vec4 vColor;
void main() {
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    gl_PointSize = clamp(aSize * uPixelsPerUnit / max(gl_Position.w, 0.001), 1.0, 256.0);
    vColor = aColor;
}
)";

const char* PointFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec2 d = gl_PointCoord * 2.0 - 1.0;
    float r = dot(d, d);
    if (r > 1.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.5, 1.0, r)));
}
)";

unsigned Compile(GLenum kind, const char* source, std::string& log, const char* defines = "") {
    const unsigned shader = glCreateShader(kind);
    // Defines go after the #version line.
    const std::string text(source);
    const size_t line = text.find('\n') + 1;
    const std::string full = text.substr(0, line) + defines + text.substr(line);
    const char* pointer = full.c_str();
    glShaderSource(shader, 1, &pointer, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log += text;
    }
    return shader;
}

unsigned Link(const char* vertex, const char* fragment, std::string& log, const char* defines = "") {
    const unsigned vs = Compile(GL_VERTEX_SHADER, vertex, log, defines),
                   fs = Compile(GL_FRAGMENT_SHADER, fragment, log, defines);
    const unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetProgramInfoLog(program, sizeof text, nullptr, text);
        log += text;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void SetColorAttributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(float) * 9, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(float) * 9, reinterpret_cast<void*>(sizeof(float) * 3));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(float) * 9, reinterpret_cast<void*>(sizeof(float) * 5));
}

} // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::GpuBuffers::~GpuBuffers() {
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
}

GlRenderer::~GlRenderer() {
    _meshes.clear();
    _shared.clear();
    glDeleteProgram(_meshProgram);
    glDeleteProgram(_flatProgram);
    glDeleteProgram(_meshInstanced);
    glDeleteProgram(_flatInstanced);
    glDeleteBuffers(1, &_instanceVbo);
    glDeleteProgram(_colorProgram);
    glDeleteProgram(_pointProgram);
    glDeleteVertexArrays(1, &_streamVao);
    glDeleteBuffers(1, &_streamVbo);
    glDeleteVertexArrays(1, &_pointVao);
    glDeleteBuffers(1, &_pointVbo);
    glDeleteTextures(1, &_atlas);
}

bool GlRenderer::Initialize(std::string* error) {
    std::string log;
    _meshProgram = Link(MeshVertex, MeshFragment, log);
    _flatProgram = Link(MeshVertex, MeshFragment, log, "#define FLAT 1\n");
    _meshInstanced = Link(MeshVertex, MeshFragment, log, "#define INSTANCED 1\n");
    _flatInstanced = Link(MeshVertex, MeshFragment, log, "#define FLAT 1\n#define INSTANCED 1\n");
    _colorProgram = Link(ColorVertexShader, ColorFragment, log);
    _pointProgram = Link(PointVertex, PointFragment, log);
    if (!_meshProgram || !_flatProgram || !_meshInstanced || !_flatInstanced || !_colorProgram || !_pointProgram) {
        if (error) *error = "shader build failed: " + log;
        return false;
    }
    glGenVertexArrays(1, &_streamVao);
    glGenBuffers(1, &_streamVbo);
    glBindVertexArray(_streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, _streamVbo);
    SetColorAttributes();

    glGenBuffers(1, &_instanceVbo);
    glGenVertexArrays(1, &_pointVao);
    glGenBuffers(1, &_pointVbo);
    glBindVertexArray(_pointVao);
    glBindBuffer(GL_ARRAY_BUFFER, _pointVbo);
    const GLsizei stride = sizeof(PointDraw);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PointDraw, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PointDraw, size)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PointDraw, color)));
    glBindVertexArray(0);

    _font = Font::Load(Font::DefaultRegularPath(), Font::DefaultBoldPath());
    glGenTextures(1, &_atlas);
    glBindTexture(GL_TEXTURE_2D, _atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::AtlasSize, Font::AtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 _font->Atlas().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

int GlRenderer::Uniform(unsigned program, const char* name) {
    std::string key = std::to_string(program) + ":" + name;
    auto it = _uniforms.find(key);
    if (it != _uniforms.end()) return it->second;
    const int location = glGetUniformLocation(program, name);
    _uniforms.emplace(std::move(key), location);
    return location;
}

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

// Faces closer than this (in the mesh's own units) to being edge-on are kept.
constexpr float kPlaneSlack = 1e-3f;

// The software rasteriser fills pixels only once the draws are flushed, and
// works out vertices on the calling thread: flushing every so many triangles
// lets its threads fill the first part of the frame while the rest is set up.
// Each flush costs a little, so not too often.
constexpr size_t kTrianglesPerFlush = 6000;

} // namespace

int GlRenderer::FaceOrder::Ranges(Vector3 camera, uint32_t* first, uint32_t* count) const {
    for (int k = 0; k < 3; ++k) {
        const Axis& axis = axes[k];
        const float c = camera[k];
        // Towards +axis: seen from above the plane; falling, so a suffix.
        const size_t posStart =
            static_cast<size_t>(std::partition_point(axis.positive.begin(), axis.positive.end(),
                                                     [c](float p) { return p >= c + kPlaneSlack; }) -
                                axis.positive.begin());
        // Towards -axis: seen from below the plane; falling, so a prefix.
        const size_t negEnd = static_cast<size_t>(std::partition_point(axis.negative.begin(), axis.negative.end(),
                                                                       [c](float p) { return p > c - kPlaneSlack; }) -
                                                  axis.negative.begin());
        first[k] = axis.first + static_cast<uint32_t>(posStart * 3);
        count[k] = static_cast<uint32_t>((axis.positive.size() - posStart + negEnd) * 3);
    }
    first[3] = otherFirst;
    count[3] = otherCount;
    return 4;
}

size_t GlRenderer::BufferCount() const {
    std::vector<const GpuBuffers*> seen;
    for (const auto& [key, gpu] : _meshes)
        if (gpu.buffers && std::find(seen.begin(), seen.end(), gpu.buffers.get()) == seen.end())
            seen.push_back(gpu.buffers.get());
    return seen.size();
}

void GlRenderer::SweepMeshes() {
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

std::shared_ptr<GlRenderer::GpuBuffers> GlRenderer::Share(const Mesh& mesh, uint64_t hash) const {
    auto [begin, end] = _shared.equal_range(hash);
    for (auto it = begin; it != end; ++it) {
        std::shared_ptr<GpuBuffers> buffers = it->second.lock();
        if (!buffers) continue;
        std::shared_ptr<const Mesh> source = buffers->source.lock();
        if (source && source->revision == buffers->sourceRevision && SameContent(*source, mesh)) return buffers;
    }
    return nullptr;
}

GlRenderer::GpuMesh* GlRenderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
    const Mesh& m = *mesh;
    GpuMesh& gpu = _meshes[mesh.get()];
    const bool same = gpu.owner.lock() == mesh && gpu.revision == m.revision && gpu.vertexCount == m.vertices.size() &&
                      gpu.indexCount == m.indices.size() && gpu.data == m.vertices.data();
    if (same) return &gpu;
    gpu.owner = mesh;
    gpu.revision = m.revision;
    gpu.vertexCount = m.vertices.size();
    gpu.indexCount = m.indices.size();
    gpu.data = m.vertices.data();
    gpu.buffers.reset();
    // Bad data from a mesh builder draws nothing rather than reading past the end.
    const size_t n = m.vertices.size();
    for (uint32_t index : m.indices)
        if (index >= n) {
            Log::Warning("Renderer: a mesh index is out of range; the mesh is not drawn");
            return &gpu;
        }
    if (m.indices.empty()) return &gpu;
    // Copies of one voxel asset are meshed one by one; equal ones share one
    // set of buffers, so they draw as instances of one mesh.
    const uint64_t hash = HashMesh(m);
    if ((gpu.buffers = Share(m, hash))) return &gpu;

    auto buffers = std::make_shared<GpuBuffers>();
    buffers->hash = hash;
    buffers->source = mesh;
    buffers->sourceRevision = m.revision;
    buffers->drawCount = m.indices.size();
    buffers->hasNormals = m.normals.size() == n;

    // Reorder the triangles by facing (see FaceOrder).
    std::vector<std::pair<float, uint32_t>> positive[3], negative[3];
    std::vector<uint32_t> other;
    const size_t triangles = m.indices.size() / 3;
    for (uint32_t t = 0; t < triangles; ++t) {
        const Vector3 a = m.vertices[m.indices[3 * t]], b = m.vertices[m.indices[3 * t + 1]],
                      c = m.vertices[m.indices[3 * t + 2]];
        const Vector3 normal = glm::cross(b - a, c - a); // outward, as the meshes wind them
        const float length = glm::length(normal);
        int axis = -1;
        for (int k = 0; k < 3 && length > 0.0f; ++k)
            if (std::abs(normal[k]) >= 0.9999f * length) axis = k;
        if (axis < 0 || a[axis] != b[axis] || a[axis] != c[axis]) {
            other.push_back(t);
            continue;
        }
        (normal[axis] > 0.0f ? positive : negative)[axis].push_back({a[axis], t});
    }
    std::vector<uint32_t> indices;
    indices.reserve(m.indices.size() + 2);
    const auto put = [&](uint32_t t) {
        indices.insert(indices.end(), {m.indices[3 * t], m.indices[3 * t + 1], m.indices[3 * t + 2]});
    };
    const auto falling = [](const auto& x, const auto& y) { return x.first > y.first; };
    for (int k = 0; k < 3; ++k) {
        FaceOrder::Axis& axis = buffers->faces.axes[k];
        axis.first = static_cast<uint32_t>(indices.size());
        std::stable_sort(positive[k].begin(), positive[k].end(), falling);
        std::stable_sort(negative[k].begin(), negative[k].end(), falling);
        for (const auto& [plane, t] : positive[k]) {
            axis.positive.push_back(plane);
            put(t);
        }
        for (const auto& [plane, t] : negative[k]) {
            axis.negative.push_back(plane);
            put(t);
        }
    }
    buffers->faces.otherFirst = static_cast<uint32_t>(indices.size());
    buffers->faces.otherCount = static_cast<uint32_t>(other.size() * 3);
    for (uint32_t t : other) put(t);
    indices.insert(indices.end(), m.indices.begin() + static_cast<std::ptrdiff_t>(triangles * 3), m.indices.end());
    buffers->faces.usable = other.size() < triangles;

    // Vertices in the order the reordered triangles first use them, copied
    // per axis, so that a run of faces reads one short stretch of vertices.
    const bool hasColors = m.colors.size() == n;
    std::vector<Vector3> positions, normals;
    std::vector<Color> colors;
    positions.reserve(n);
    std::vector<uint32_t> remap(n);
    const FaceOrder& faces = buffers->faces;
    const size_t blocks[5] = {faces.axes[0].first, faces.axes[1].first, faces.axes[2].first, faces.otherFirst,
                              indices.size()};
    for (int block = 0; block < 4; ++block) {
        std::fill(remap.begin(), remap.end(), ~0u);
        for (size_t i = blocks[block]; i < blocks[block + 1]; ++i) {
            const uint32_t from = indices[i];
            uint32_t& to = remap[from];
            if (to == ~0u) {
                to = static_cast<uint32_t>(positions.size());
                positions.push_back(m.vertices[from]);
                if (buffers->hasNormals) normals.push_back(m.normals[from]);
                if (hasColors) colors.push_back(m.colors[from]);
            }
            indices[i] = to;
        }
    }

    glGenVertexArrays(1, &buffers->vao);
    glGenBuffers(1, &buffers->vbo);
    glGenBuffers(1, &buffers->ebo);
    const size_t count = positions.size();
    const size_t positionBytes = count * sizeof(Vector3);
    const size_t normalBytes = buffers->hasNormals ? count * sizeof(Vector3) : 0;
    const size_t colorBytes = hasColors ? count * sizeof(Color) : 0;
    glBindVertexArray(buffers->vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers->vbo);
    glBufferData(GL_ARRAY_BUFFER, positionBytes + normalBytes + colorBytes, nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, positionBytes, positions.data());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (normalBytes) {
        glBufferSubData(GL_ARRAY_BUFFER, positionBytes, normalBytes, normals.data());
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(positionBytes));
    } else {
        glDisableVertexAttribArray(1);
    }
    if (colorBytes) {
        glBufferSubData(GL_ARRAY_BUFFER, positionBytes + normalBytes, colorBytes, colors.data());
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(positionBytes + normalBytes));
    } else {
        glDisableVertexAttribArray(2);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers->ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    _shared.emplace(hash, buffers);
    gpu.buffers = std::move(buffers);
    return &gpu;
}

void GlRenderer::Draw(const DrawList& list, int width, int height) {
    if (++_frame % 60 == 0) SweepMeshes();
    _submitted = 0;
    _flushedAt = 0;
    _drawCalls = 0;
    glViewport(0, 0, width, height);
    const Color& bg = list.camera.background;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawMeshes(list);
    DrawLines(list);
    DrawPoints(list, height);
    DrawUi(list, width, height);
    glBindVertexArray(0);
}

void GlRenderer::Finish() { glFinish(); }

void GlRenderer::KeepRasteriserBusy() {
    if (_submitted < _flushedAt + kTrianglesPerFlush) return;
    glFlush();
    _flushedAt = _submitted;
}

void GlRenderer::DrawMeshes(const DrawList& list) {
    const Matrix4x4 viewProjection = list.camera.projection * list.camera.view;
    const RenderSettingsData& s = list.settings;
    const Vector3 sun = glm::length(s.sunDirection) > 0.0f ? glm::normalize(s.sunDirection) : Vector3(0, -1, 0);
    const int fogMode = !s.fog ? 0 : s.fogMode == FogMode::Linear ? 1 : s.fogMode == FogMode::Exponential ? 2 : 3;
    for (unsigned p : {_meshProgram, _flatProgram, _meshInstanced, _flatInstanced}) {
        glUseProgram(p);
        glUniformMatrix4fv(Uniform(p, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3fv(Uniform(p, "uCamera"), 1, glm::value_ptr(list.camera.position));
        glUniform3fv(Uniform(p, "uAmbient"), 1, glm::value_ptr(Vector3(s.ambientLight)));
        glUniform3fv(Uniform(p, "uSunDirection"), 1, glm::value_ptr(sun));
        glUniform3fv(Uniform(p, "uSunColor"), 1, glm::value_ptr(Vector3(s.sunColor) * s.sunIntensity));
        glUniform1i(Uniform(p, "uFogMode"), fogMode);
        glUniform3fv(Uniform(p, "uFogColor"), 1, glm::value_ptr(Vector3(s.fogColor)));
        glUniform3f(Uniform(p, "uFog"), s.fogStartDistance, s.fogEndDistance, s.fogDensity);
    }
    glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f); // meshes without colours are white
    glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW); // clockwise seen from the front, left-handed
    glCullFace(GL_BACK);

    unsigned current = 0;
    const Vector3 eye = list.camera.position;
    // Facing follows from the eye's position only under a perspective projection.
    const bool precull = _precull && list.camera.projection[2][3] != 0.0f;
    uint32_t firsts[4], counts[4];
    auto drawOne = [&](const MeshDraw& d, const Matrix4x4& m, Color c, bool isUnlit, bool allFaces) {
        GpuMesh* gpu = Upload(d.mesh);
        const GpuBuffers* b = gpu->buffers.get();
        if (!b || !b->drawCount) return;
        KeepRasteriserBusy();
        const unsigned p = b->hasNormals ? _meshProgram : _flatProgram;
        if (p != current) {
            glUseProgram(p);
            current = p;
        }
        glUniformMatrix4fv(Uniform(p, "uModel"), 1, GL_FALSE, glm::value_ptr(m));
        if (b->hasNormals)
            glUniformMatrix3fv(Uniform(p, "uNormalMatrix"), 1, GL_FALSE,
                               glm::value_ptr(glm::inverseTranspose(glm::mat3(m))));
        glUniform4fv(Uniform(p, "uColor"), 1, glm::value_ptr(c));
        glUniform1i(Uniform(p, "uUnlit"), isUnlit ? 1 : 0);
        glBindVertexArray(b->vao);
        if (allFaces || !precull || !b->faces.usable) {
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b->drawCount), GL_UNSIGNED_INT, nullptr);
            ++_drawCalls;
            _submitted += b->drawCount / 3;
            return;
        }
        b->faces.Ranges(Vector3(glm::inverse(m) * Vector4(eye, 1.0f)), firsts, counts);
        GLsizei sizes[4];
        const void* offsets[4];
        GLsizei runs = 0;
        for (int k = 0; k < 4; ++k) {
            if (!counts[k]) continue;
            sizes[runs] = static_cast<GLsizei>(counts[k]);
            _submitted += counts[k] / 3;
            offsets[runs++] = reinterpret_cast<const void*>(static_cast<uintptr_t>(firsts[k]) * sizeof(uint32_t));
        }
        if (runs) glMultiDrawElements(GL_TRIANGLES, sizes, GL_UNSIGNED_INT, offsets, runs);
        _drawCalls += static_cast<size_t>(runs);
    };

    // Linear fog that ends in the background colour hides what lies wholly beyond its end.
    const RenderSettingsData& fog = list.settings;
    const Color& sky = list.camera.background;
    const bool fogHides =
        fog.fog && fog.fogMode == FogMode::Linear && fog.fogEndDistance > 0.0f &&
        glm::all(glm::lessThan(glm::abs(Vector3(fog.fogColor) - Vector3(sky)), Vector3(1.0f / 255.0f)));

    // Opaque front to back, so the depth test spares the shading of hidden pixels.
    struct Item {
        float key;
        const MeshDraw* draw;
        const GpuBuffers* buffers;
    };
    std::vector<Item> opaque, transparent;
    bool anyOutline = false;
    for (const MeshDraw& d : list.meshes) {
        if (!d.mesh || d.mesh->indices.empty()) continue;
        anyOutline |= d.outline;
        const Vector3 centre(d.localToWorld * Vector4(d.mesh->bounds.center, 1.0f));
        const Vector3 reach(d.localToWorld * Vector4(d.mesh->bounds.extents, 0.0f));
        const float distance = glm::distance(centre, eye);
        const float radius = glm::length(TransformBounds(d.localToWorld, d.mesh->bounds).extents);
        if (fogHides && distance - radius > fog.fogEndDistance && !d.outline) continue;
        const GpuBuffers* buffers = Upload(d.mesh)->buffers.get();
        if (!buffers || !buffers->drawCount) continue;
        // Large things (the ground) last among the opaque: they hide little and are hidden much.
        (d.transparent ? transparent : opaque)
            .push_back({d.transparent ? distance : distance + glm::length(reach) * 4.0f, &d, buffers});
    }
    std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    glDisable(GL_BLEND);
    // Copies of one mesh (cars, props, shapes, voxel pieces of one asset) go
    // in one instanced draw, at the place of the nearest: the software
    // rasteriser pays per draw call.
    std::unordered_map<const GpuBuffers*, std::vector<const MeshDraw*>> copies;
    for (const Item& item : opaque)
        if (!item.draw->unlit) copies[item.buffers].push_back(item.draw);
    std::vector<float> instances;
    for (const Item& item : opaque) {
        const MeshDraw* d = item.draw;
        auto it = d->unlit ? copies.end() : copies.find(item.buffers);
        if (it == copies.end() || it->second.size() < 2) {
            drawOne(*d, d->localToWorld, d->color, d->unlit, false);
            continue;
        }
        if (it->second.front() != d) continue; // drawn with the nearest copy
        const GpuBuffers* b = item.buffers;
        // Copies that see the same faces (all on one side of the camera, as a
        // rule) go in one instanced draw per run of those faces.
        using Runs = std::array<uint32_t, 8>; // (first, count) x 4
        std::vector<std::pair<Runs, std::vector<const MeshDraw*>>> bands;
        for (const MeshDraw* c : it->second) {
            Runs runs{};
            if (precull && b->faces.usable) {
                b->faces.Ranges(Vector3(glm::inverse(c->localToWorld) * Vector4(eye, 1.0f)), firsts, counts);
                for (int k = 0; k < 4; ++k) runs[2 * k] = firsts[k], runs[2 * k + 1] = counts[k];
            } else {
                runs[1] = static_cast<uint32_t>(b->drawCount);
            }
            auto band = std::find_if(bands.begin(), bands.end(), [&](const auto& x) { return x.first == runs; });
            if (band == bands.end())
                bands.push_back({runs, {c}});
            else
                band->second.push_back(c);
        }
        const unsigned p = b->hasNormals ? _meshInstanced : _flatInstanced;
        glUseProgram(p);
        current = p;
        glUniform1i(Uniform(p, "uUnlit"), 0);
        glBindVertexArray(b->vao);
        glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
        const GLsizei stride = 20 * sizeof(float);
        for (int k = 0; k < 5; ++k) {
            glEnableVertexAttribArray(3 + k);
            glVertexAttribDivisor(3 + k, 1);
        }
        for (const auto& [runs, members] : bands) {
            KeepRasteriserBusy();
            instances.clear();
            for (const MeshDraw* c : members) {
                const float* m = glm::value_ptr(c->localToWorld);
                instances.insert(instances.end(), m, m + 16);
                instances.insert(instances.end(), {c->color.r, c->color.g, c->color.b, c->color.a});
            }
            glBufferData(GL_ARRAY_BUFFER, instances.size() * sizeof(float), instances.data(), GL_STREAM_DRAW);
            for (int k = 0; k < 5; ++k)
                glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<void*>(k * 4 * sizeof(float)));
            for (int k = 0; k < 4; ++k) {
                if (!runs[2 * k + 1]) continue;
                _submitted += runs[2 * k + 1] / 3 * members.size();
                ++_drawCalls;
                glDrawElementsInstanced(
                    GL_TRIANGLES, static_cast<GLsizei>(runs[2 * k + 1]), GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(static_cast<uintptr_t>(runs[2 * k]) * sizeof(uint32_t)),
                    static_cast<GLsizei>(members.size()));
            }
        }
        // The mesh's own vertex array keeps no instance streams for single draws.
        for (int k = 0; k < 5; ++k) glDisableVertexAttribArray(3 + k);
    }
    // Outlines: the back faces of a slightly larger copy, so only a rim shows.
    if (anyOutline) {
        glCullFace(GL_FRONT);
        for (const MeshDraw& d : list.meshes) {
            if (!d.outline || !d.mesh || d.mesh->indices.empty()) continue;
            const Vector3 c = d.mesh->bounds.center;
            const float grow = 1.0f + 0.08f / std::max(glm::length(d.mesh->bounds.extents), 0.25f);
            const Matrix4x4 m = d.localToWorld * glm::translate(Matrix4x4(1.0f), c) *
                                glm::scale(Matrix4x4(1.0f), Vector3(grow)) * glm::translate(Matrix4x4(1.0f), -c);
            drawOne(d, m, d.outlineColor, true, true);
        }
        glCullFace(GL_BACK);
    }
    if (!transparent.empty()) {
        std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.key > b.key; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Item& item : transparent)
            drawOne(*item.draw, item.draw->localToWorld, item.draw->color, item.draw->unlit, false);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_CULL_FACE);
}

void GlRenderer::FlushColor(const std::vector<ColorVertex>& vertices, const Matrix4x4& matrix, unsigned mode) {
    if (vertices.empty()) return;
    glUseProgram(_colorProgram);
    glUniformMatrix4fv(Uniform(_colorProgram, "uMatrix"), 1, GL_FALSE, glm::value_ptr(matrix));
    glUniform1i(Uniform(_colorProgram, "uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _atlas);
    glBindVertexArray(_streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, _streamVbo);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(ColorVertex), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
    ++_drawCalls;
}

void GlRenderer::DrawLines(const DrawList& list) {
    if (list.lines.empty()) return;
    std::vector<ColorVertex> vertices;
    const Vector3 eye = list.camera.position;
    for (const LineDraw& line : list.lines) {
        std::vector<Vector3> pts = line.points;
        if (line.loop && pts.size() > 2) pts.push_back(pts.front());
        if (pts.size() < 2) continue;
        const float count = static_cast<float>(pts.size() - 1);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vector3 a = pts[i], b = pts[i + 1];
            const float ta = i / count, tb = (i + 1) / count;
            Vector3 side = glm::cross(b - a, eye - (a + b) * 0.5f);
            if (glm::dot(side, side) < 1e-12f) continue;
            side = glm::normalize(side) * 0.5f;
            const Vector3 sa = side * glm::mix(line.startWidth, line.endWidth, ta);
            const Vector3 sb = side * glm::mix(line.startWidth, line.endWidth, tb);
            const Color ca = glm::mix(line.startColor, line.endColor, ta),
                        cb = glm::mix(line.startColor, line.endColor, tb);
            const Vector2 none(-1.0f);
            vertices.insert(vertices.end(), {{a - sa, none, ca},
                                             {a + sa, none, ca},
                                             {b + sb, none, cb},
                                             {a - sa, none, ca},
                                             {b + sb, none, cb},
                                             {b - sb, none, cb}});
        }
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    FlushColor(vertices, list.camera.projection * list.camera.view, GL_TRIANGLES);
}

void GlRenderer::DrawPoints(const DrawList& list, int height) {
    if (list.points.empty()) return;
    glUseProgram(_pointProgram);
    glUniformMatrix4fv(Uniform(_pointProgram, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(list.camera.projection * list.camera.view));
    glUniform1f(Uniform(_pointProgram, "uPixelsPerUnit"), list.camera.projection[1][1] * height * 0.5f);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(_pointVao);
    glBindBuffer(GL_ARRAY_BUFFER, _pointVbo);
    glBufferData(GL_ARRAY_BUFFER, list.points.size() * sizeof(PointDraw), list.points.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(list.points.size()));
    ++_drawCalls;
    glDepthMask(GL_TRUE);
}

void GlRenderer::AppendUi(const UiDraw& item, std::vector<ColorVertex>& out) const {
    const auto put = [&](Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, Color c, float slant) {
        const auto at = [&](float x, float y, float u, float v, float shift) {
            const Vector4 world = item.transform * Vector4(x + shift, y, 0.0f, 1.0f);
            return ColorVertex{Vector3(world), Vector2(u, v), c};
        };
        const float h = p1.y - p0.y;
        const ColorVertex a = at(p0.x, p0.y, uv0.x, uv0.y, slant * h), b = at(p1.x, p0.y, uv1.x, uv0.y, slant * h),
                          d = at(p1.x, p1.y, uv1.x, uv1.y, 0.0f), e = at(p0.x, p1.y, uv0.x, uv1.y, 0.0f);
        out.insert(out.end(), {a, b, d, a, d, e});
    };
    if (item.kind == UiDraw::Kind::Rect) {
        put(item.rect.min, item.rect.max, Vector2(-1.0f), Vector2(-1.0f), item.rect.color, 0.0f);
        return;
    }
    if (item.kind == UiDraw::Kind::Fan) {
        const auto at = [&](Vector2 p) {
            return ColorVertex{Vector3(item.transform * Vector4(p, 0.0f, 1.0f)), Vector2(-1.0f), item.rect.color};
        };
        for (size_t i = 2; i < item.fan.size(); ++i)
            out.insert(out.end(), {at(item.fan[0]), at(item.fan[i - 1]), at(item.fan[i])});
        return;
    }
    const UiTextDraw& text = item.text;
    for (GlyphQuad q : _font->Layout(text)) {
        if (text.clip) {
            // Trim the quad to the box, moving its atlas corners with it.
            const Vector2 size = q.max - q.min;
            if (size.x <= 0.0f || size.y <= 0.0f) continue;
            const Vector2 lo = glm::max(q.min, text.min), hi = glm::min(q.max, text.max);
            if (lo.x >= hi.x || lo.y >= hi.y) continue;
            const Vector2 uvSize = q.uvMax - q.uvMin;
            const Vector2 uvLo = q.uvMin + (lo - q.min) / size * uvSize, uvHi = q.uvMin + (hi - q.min) / size * uvSize;
            q.min = lo;
            q.max = hi;
            q.uvMin = uvLo;
            q.uvMax = uvHi;
        }
        put(q.min, q.max, q.uvMin, q.uvMax, q.color, q.slant);
    }
}

void GlRenderer::DrawUi(const DrawList& list, int width, int height) {
    if (list.ui.empty()) return;
    std::vector<ColorVertex> world, screen;
    for (const UiDraw& item : list.ui) AppendUi(item, item.worldSpace ? world : screen);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    FlushColor(world, list.camera.projection * list.camera.view, GL_TRIANGLES);
    glDisable(GL_DEPTH_TEST);
    // Pixels from the top-left to clip space.
    const Matrix4x4 pixels = glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
    FlushColor(screen, pixels, GL_TRIANGLES);
    glDepthMask(GL_TRUE);
}

} // namespace Host::Desktop
