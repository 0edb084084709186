/*
 * Turns a DrawList into OpenGL calls on the framebuffer bound by the caller. Draw builds the mesh
 * queue from the list and the mesh cache, then draws the meshes, either here or split into
 * vertical bands shared with worker contexts. Blended lines and points follow over the meshes'
 * depth, then the image pass, and last the UI. Lines and UI become coloured triangles sent through
 * one streaming buffer by FlushColor, while points have a buffer and program of their own.
 * Initialize must have succeeded before Draw, with the same context current for both and for
 * destruction.
 */
#include "host/desktop/GlRenderer.h"

#include "host/desktop/Gl.h"
#include "host/desktop/Shaders.h"
#include "host/log/Log.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace Host::Desktop {
namespace {

// Describes ColorVertex as nine tightly packed floats: three of position, two of uv, four of
// colour. The offsets must change together with that struct. The target vertex array and its
// buffer must be bound first, as OpenGL records both here.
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

GlRenderer::~GlRenderer() {
    // Workers go first, because their jobs point at this renderer's queue, which is built from the
    // cache cleared next. Names that were never created are zero, which the glDelete calls ignore.
    _workers.clear();
    _cache.Clear();
    _meshPrograms.Delete();
    glDeleteBuffers(1, &_instanceVbo);
    glDeleteProgram(_colorProgram);
    glDeleteProgram(_pointProgram);
    glDeleteVertexArrays(1, &_streamVao);
    glDeleteBuffers(1, &_streamVbo);
    glDeleteVertexArrays(1, &_pointVao);
    glDeleteBuffers(1, &_pointVbo);
    glDeleteTextures(1, &_atlas);
}

// The shader programs and the image pass are all tried before the check. A missing font is not a
// failure: the result is still true and text is simply absent.
bool GlRenderer::Initialize(std::string* error) {
    std::string log;
    const bool meshes = _meshPrograms.Link(log, FogModeOf(RenderSettingsData{}));
    _colorProgram = LinkShaderProgram(Shaders::ColorVertex, Shaders::ColorFragment, log);
    _pointProgram = LinkShaderProgram(Shaders::PointVertex, Shaders::PointFragment, log);
    const bool images = _imagePass.Initialize(log);
    if (!meshes || !_colorProgram || !_pointProgram || !images) {
        if (error) *error = "shader build failed: " + log;
        return false;
    }
    glGenVertexArrays(1, &_streamVao);
    glGenBuffers(1, &_streamVbo);
    glBindVertexArray(_streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, _streamVbo);
    SetColorAttributes();

    glGenBuffers(1, &_instanceVbo);
    _meshPass.SetContext(_meshPrograms, _instanceVbo, true);
    glGenVertexArrays(1, &_pointVao);
    glGenBuffers(1, &_pointVbo);
    glBindVertexArray(_pointVao);
    glBindBuffer(GL_ARRAY_BUFFER, _pointVbo);
    // Points are uploaded as they lie in the DrawList, so PointDraw itself is the vertex format
    // and offsetof keeps the attributes in step with it.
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
    // The atlas has one byte per texel and no row padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::AtlasSize, Font::AtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 _font->Atlas().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// The order of the passes matters: blended geometry needs the meshes' colour and depth in place,
// and the image pass must see the finished world but not the UI.
void GlRenderer::Draw(const DrawList& list, int width, int height) {
    if (++_frame % 60 == 0) _cache.Sweep();
    _counters.Reset();
    glViewport(0, 0, width, height);
    const Color& bg = list.camera.background;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClearDepth(1.0);
    // glClear leaves depth untouched while depth writes are off, so they are switched on before
    // either path below clears.
    glDepthMask(GL_TRUE);
    _queue.Build(list, _cache, width, height, _coverSides);
    // Facing follows from the eye's position only under a perspective projection.
    const bool precull = _precull && list.camera.projection[2][3] != 0.0f;
    _bandsDrawn = 1;
    // False means that no band was drawn, so the whole target is cleared and drawn here instead.
    if (!DrawMeshBands(list, width, height, precull)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        _meshPass.Draw(list, _queue, precull, {0, 0, width, height});
    }
    DrawLines(list);
    DrawPoints(list, height);
    _imagePass.Run(list.image, width, height);
    DrawUi(list, width, height);
    glBindVertexArray(0);
}

void GlRenderer::Finish() { glFinish(); }

int GlRenderer::DefaultSubmitBands() { return 1; }

bool GlRenderer::DrawMeshBands(const DrawList& list, int width, int height, bool precull) {
    // Columns on whole 64-pixel tiles of the rasteriser, so no tile is
    // written from two contexts; at least one tile wide each.
    const int bands = std::min(_bands, std::max(1, width / 64));
    TargetAttachments target;
    // A failed worker start is remembered, so later frames do not try again and log again.
    if (bands < 2 || _workersFailed || !TargetAttachments::OfBound(target)) return false;
    // Workers are kept between frames and only added to; when fewer bands are wanted, the surplus
    // ones get no job.
    while (static_cast<int>(_workers.size()) < bands - 1) {
        auto worker = BandWorker::Start();
        if (!worker) {
            Log::Info("Renderer: no second GL context to draw with; meshes are drawn by one thread");
            _workersFailed = true;
            _workers.clear();
            return false;
        }
        _workers.push_back(std::move(worker));
    }
    std::vector<ScreenRect> rects;
    for (int k = 0; k < bands; ++k) {
        // Inner edges are rounded down to a multiple of 64 and the last one is the full width.
        // Three bands over 1000 pixels start at 0, 320 and 640, and the last ends at 1000.
        const auto edge = [&](int i) { return i == bands ? width : (width * i / bands) / 64 * 64; };
        rects.push_back({edge(k), 0, edge(k + 1), height});
    }
    // The uploads and the previous frame's drawing, done before the other contexts read and overwrite.
    GLsync ready = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // The fence must reach the GPU before another context waits on it; without a flush it could
    // stay in this context's command queue.
    glFlush();
    for (int k = 1; k < bands; ++k) {
        // The job holds pointers to the list and the queue, so neither may change until Wait has
        // returned for every worker.
        BandJob job;
        job.list = &list;
        job.queue = &_queue;
        job.precull = precull;
        job.fogPerMode = _fogPerMode;
        job.band = rects[static_cast<size_t>(k)];
        job.width = width;
        job.height = height;
        job.target = target;
        job.ready = ready;
        _workers[static_cast<size_t>(k - 1)]->Begin(job);
    }
    const auto drawHere = [&](const ScreenRect& r) {
        // The scissor also limits glClear, so this clears only its own band and leaves the
        // workers' pixels alone.
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        _meshPass.Draw(list, _queue, precull, r);
        glDisable(GL_SCISSOR_TEST);
    };
    drawHere(rects[0]);
    for (int k = 1; k < bands; ++k) {
        BandWorker& worker = *_workers[static_cast<size_t>(k - 1)];
        // The worker's counters are read only after Wait, when it has finished with them. A band
        // it could not draw is cleared and drawn here, so no strip of the screen is left out.
        const bool drawn = worker.Wait();
        _counters.submitted += worker.Counters().submitted;
        _counters.drawCalls += worker.Counters().drawCalls;
        if (!drawn) drawHere(rects[static_cast<size_t>(k)]);
    }
    // Deleted only after all workers are done, since each job carries this fence.
    glDeleteSync(ready);
    _bandsDrawn = bands;
    return true;
}

// Blending, depth test and depth writes are left to the caller. Each call replaces the buffer's
// storage, so several flushes in one frame do not disturb draws already issued.
void GlRenderer::FlushColor(const std::vector<ColorVertex>& vertices, const Matrix4x4& matrix, unsigned mode) {
    if (vertices.empty()) return;
    glUseProgram(_colorProgram);
    glUniformMatrix4fv(_uniforms.Get(_colorProgram, "uMatrix"), 1, GL_FALSE, glm::value_ptr(matrix));
    glUniform1i(_uniforms.Get(_colorProgram, "uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _atlas);
    glBindVertexArray(_streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, _streamVbo);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(ColorVertex), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
    ++_counters.drawCalls;
}

// Builds each segment as a flat quad of two triangles turned towards the eye. Width and colour are
// interpolated by point index, not by length: with three points and widths from 1 to 3, the first
// segment goes from 1 to 2.
void GlRenderer::DrawLines(const DrawList& list) {
    if (list.lines.empty()) return;
    std::vector<ColorVertex> vertices;
    const Vector3 eye = list.camera.position;
    for (const LineDraw& line : list.lines) {
        std::vector<Vector3> pts = line.points;
        // Closing the loop repeats the first point, so the closing segment counts in the
        // interpolation. Two points are not closed, as that would only draw the same segment
        // twice.
        if (line.loop && pts.size() > 2) pts.push_back(pts.front());
        if (pts.size() < 2) continue;
        const float count = static_cast<float>(pts.size() - 1);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const Vector3 a = pts[i], b = pts[i + 1];
            const float ta = i / count, tb = (i + 1) / count;
            Vector3 side = glm::cross(b - a, eye - (a + b) * 0.5f);
            // The cross product vanishes for a segment of no length or one pointing straight at
            // the eye. Normalising it would divide by zero, and such a segment has no visible side
            // to widen.
            if (glm::dot(side, side) < 1e-12f) continue;
            // Half a unit long, because the width is laid out to both sides of the line.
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
    glUniformMatrix4fv(_uniforms.Get(_pointProgram, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(list.camera.projection * list.camera.view));
    // Pixels covered by one world unit at clip w = 1: a projection[1][1] of 1 and a height of 1080
    // give 540.
    glUniform1f(_uniforms.Get(_pointProgram, "uPixelsPerUnit"), list.camera.projection[1][1] * height * 0.5f);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Points are hidden by nearer geometry but write no depth, so overlapping sprites blend
    // instead of cutting each other out. Writes are restored after the draw for the passes that
    // follow.
    glDepthMask(GL_FALSE);
    glBindVertexArray(_pointVao);
    glBindBuffer(GL_ARRAY_BUFFER, _pointVbo);
    glBufferData(GL_ARRAY_BUFFER, list.points.size() * sizeof(PointDraw), list.points.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(list.points.size()));
    ++_counters.drawCalls;
    glDepthMask(GL_TRUE);
}

// Appends triangles already moved by the item's transform, so items with different transforms can
// share one draw. Solid shapes carry a uv of -1, which marks them as untextured, and so can be
// batched with text.
void GlRenderer::AppendUi(const UiDraw& item, std::vector<ColorVertex>& out) const {
    const auto put = [&](Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, Color c, float slant) {
        const auto at = [&](float x, float y, float u, float v, float shift) {
            const Vector4 world = item.transform * Vector4(x + shift, y, 0.0f, 1.0f);
            return ColorVertex{Vector3(world), Vector2(u, v), c};
        };
        const float h = p1.y - p0.y;
        // Only the p0.y edge is shifted, which leans the quad: a slant of 0.2 on a glyph 20 high
        // moves its top by 4.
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
        // All triangles share point 0, so n points give n - 2 triangles and fewer than three give
        // none.
        for (size_t i = 2; i < item.fan.size(); ++i)
            out.insert(out.end(), {at(item.fan[0]), at(item.fan[i - 1]), at(item.fan[i])});
        return;
    }
    const UiTextDraw& text = item.text;
    for (GlyphQuad q : _font->Layout(text)) {
        if (text.clip) {
            // Trim the quad to the box, moving its atlas corners with it.
            const Vector2 size = q.max - q.min;
            // Guards the divisions by size below.
            if (size.x <= 0.0f || size.y <= 0.0f) continue;
            const Vector2 lo = glm::max(q.min, text.min), hi = glm::min(q.max, text.max);
            if (lo.x >= hi.x || lo.y >= hi.y) continue;
            const Vector2 uvSize = q.uvMax - q.uvMin;
            // A quad from x 10 to 20 with u from 0.2 to 0.4, cut at 15, keeps half its width and
            // so ends at u = 0.3.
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
    // Items keep their list order within each group, but screen items are drawn after all world
    // ones and so cover them.
    for (const UiDraw& item : list.ui) AppendUi(item, item.worldSpace ? world : screen);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // World-space UI can be hidden by the scene; the screen group is drawn with the test off and
    // so lies on top.
    glEnable(GL_DEPTH_TEST);
    FlushColor(world, list.camera.projection * list.camera.view, GL_TRIANGLES);
    glDisable(GL_DEPTH_TEST);
    // Pixels from the top-left to clip space.
    const Matrix4x4 pixels = glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
    FlushColor(screen, pixels, GL_TRIANGLES);
    glDepthMask(GL_TRUE);
}

} // namespace Host::Desktop
