/*
 * Draws a prepared queue of meshes with GL: opaque ones first, then outlines, then transparent
 * ones blended over them. Draw picks the shader builds for the fog and sets the values shared by
 * the four programs before it issues draws, so these set just what differs per mesh. Single meshes
 * and instanced copies can both skip faces turned from the camera, using index runs worked out
 * from the eye in mesh space. _current holds the program in use between draws and must follow each
 * glUseProgram made there. Meshes outside the given screen band are skipped, outlines excepted.
 */
#include "host/desktop/MeshPass.h"

#include "host/desktop/Gl.h"
#include "host/desktop/Shaders.h"
#include "host/log/Log.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace Host::Desktop {
namespace {

// One above the modes 0 to 3 that FogModeOf returns: this build is told the mode at run time
// through uFogMode.
constexpr int kAnyFogMode = 4;

} // namespace

// Builds into a local and takes it over only when all four programs link, so a failure leaves the
// present programs usable.
bool MeshPrograms::Link(std::string& log, int fog) {
    using Shaders::MeshFragment, Shaders::MeshVertex;
    const std::string mode = "#define FOG_MODE " + std::to_string(fog) + "\n";
    const auto link = [&](const char* defines) {
        return LinkShaderProgram(MeshVertex, MeshFragment, log, (mode + defines).c_str());
    };
    MeshPrograms built;
    built.lit = link("");
    built.flat = link("#define FLAT 1\n");
    built.litInstanced = link("#define INSTANCED 1\n");
    built.flatInstanced = link("#define FLAT 1\n#define INSTANCED 1\n");
    built.fogMode = fog;
    if (!built.lit || !built.flat || !built.litInstanced || !built.flatInstanced) {
        built.Delete();
        return false;
    }
    *this = built;
    return true;
}

// Link overwrites the members, so the old names are copied first, both to delete the programs and
// to drop their cached uniform locations: GL may give a deleted name to a later program whose
// locations differ.
bool MeshPrograms::Ensure(int fog, UniformLocations& uniforms, std::string& log) {
    if (fog == fogMode) return true;
    MeshPrograms old = *this;
    if (!Link(log, fog)) return false;
    for (unsigned p : {old.lit, old.flat, old.litInstanced, old.flatInstanced}) uniforms.Forget(p);
    old.Delete();
    return true;
}

void MeshPrograms::Delete() {
    for (unsigned p : {lit, flat, litInstanced, flatInstanced}) glDeleteProgram(p);
    *this = {};
}

int FogModeOf(const RenderSettingsData& s) {
    return !s.fog ? 0 : s.fogMode == FogMode::Linear ? 1 : s.fogMode == FogMode::Exponential ? 2 : 3;
}

void MeshPass::Draw(const DrawList& list, const MeshQueue& queue, bool precull, const ScreenRect& band) {
    std::string log;
    const int fog = _fogPerMode ? FogModeOf(list.settings) : kAnyFogMode;
    if (!_programs->Ensure(fog, _uniforms, log) && !_warned) {
        // Drawn on with the fog of the builds there are.
        Log::Warning("Renderer: the mesh shaders do not build for this fog: " + log);
        _warned = true;
    }
    _eye = list.camera.position;
    _precull = precull;
    // No program has the name 0, so the first draw binds its own, whatever SetFrameUniforms leaves
    // in use.
    _current = 0;
    SetFrameUniforms(list);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW); // clockwise seen from the front, left-handed
    glCullFace(GL_BACK);
    DrawOpaque(queue, band);
    if (!queue.outlines.empty()) DrawOutlines(queue);
    if (!queue.transparent.empty()) DrawTransparent(queue, band);
    glDisable(GL_CULL_FACE);
}

void MeshPass::SetFrameUniforms(const DrawList& list) {
    const Matrix4x4 viewProjection = list.camera.projection * list.camera.view;
    const RenderSettingsData& s = list.settings;
    // Normalizing a zero vector would give NaN and spoil the lighting, so straight down stands in.
    const Vector3 sun = glm::length(s.sunDirection) > 0.0f ? glm::normalize(s.sunDirection) : Vector3(0, -1, 0);
    const MeshPrograms& programs = *_programs;
    for (unsigned p : {programs.lit, programs.flat, programs.litInstanced, programs.flatInstanced}) {
        glUseProgram(p);
        glUniformMatrix4fv(_uniforms.Get(p, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3fv(_uniforms.Get(p, "uCamera"), 1, glm::value_ptr(list.camera.position));
        glUniform3fv(_uniforms.Get(p, "uAmbient"), 1, glm::value_ptr(Vector3(s.ambientLight)));
        glUniform3fv(_uniforms.Get(p, "uSunDirection"), 1, glm::value_ptr(sun));
        glUniform3fv(_uniforms.Get(p, "uSunColor"), 1, glm::value_ptr(Vector3(s.sunColor) * s.sunIntensity));
        glUniform1i(_uniforms.Get(p, "uFogMode"), FogModeOf(s)); // build 4 only
        glUniform3fv(_uniforms.Get(p, "uFogColor"), 1, glm::value_ptr(Vector3(s.fogColor)));
        // The last value is one over the fog's length: 10 to 60 gives 0.02. The floor of 0.001
        // avoids dividing by zero when start and end meet.
        glUniform4f(_uniforms.Get(p, "uFog"), s.fogStartDistance, s.fogEndDistance, s.fogDensity,
                    1.0f / std::max(s.fogEndDistance - s.fogStartDistance, 0.001f));
    }
    glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f); // meshes without colours are white
    glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
}

void MeshPass::DrawOpaque(const MeshQueue& queue, const ScreenRect& band) {
    glDisable(GL_BLEND);
    for (const MeshQueue::Item& item : queue.opaque) {
        // A negative group marks a mesh drawn alone. A group is drawn once, when its leading item
        // comes up, from the members that touch the band, even if the leader itself does not.
        if (item.group < 0) {
            if (item.screen.Overlaps(band))
                DrawOne(*item.buffers, item.draw->localToWorld, item.draw->color, item.draw->unlit, false, item.hidden);
            continue;
        }
        if (!item.leads) continue; // drawn with the nearest copy
        // Drawn as instances even when one copy touches the band: the same
        // shading as when the whole screen is drawn at once.
        _members.clear();
        for (uint32_t member : queue.groups[static_cast<size_t>(item.group)])
            if (queue.opaque[member].screen.Overlaps(band)) _members.push_back(&queue.opaque[member]);
        if (!_members.empty()) DrawCopies(*item.buffers, _members);
    }
}

// GL does not share vertex arrays between contexts, so without its own the pass points one scratch
// array at each mesh in turn.
void MeshPass::Bind(const GpuBuffers& b) {
    if (_ownVertexArrays) {
        glBindVertexArray(b.vao);
        return;
    }
    glBindVertexArray(_scratchVao);
    b.BindAttributes();
}

// Sorts the copies by their visible index runs, then makes up to four instanced draws per distinct
// set, as one instanced draw uses the same index range for all its instances.
void MeshPass::DrawCopies(const GpuBuffers& b, const std::vector<const MeshQueue::Item*>& copies) {
    // Copies that see the same faces (all on one side of the camera, as a
    // rule) go in one instanced draw per run of those faces.
    using Runs = std::array<uint32_t, 8>; // (first, count) x 4
    std::vector<std::pair<Runs, std::vector<const MeshDraw*>>> facings;
    uint32_t firsts[4], counts[4];
    for (const MeshQueue::Item* copy : copies) {
        const MeshDraw* c = copy->draw;
        Runs runs{};
        if (_precull && b.faces.usable) {
            b.faces.Ranges(Vector3(glm::inverse(c->localToWorld) * Vector4(_eye, 1.0f)), firsts, counts, copy->hidden);
            for (int k = 0; k < 4; ++k) runs[2 * k] = firsts[k], runs[2 * k + 1] = counts[k];
        } else {
            // One run over the whole index buffer, from 0; the other three keep count 0 and are
            // skipped when drawing.
            runs[1] = static_cast<uint32_t>(b.drawCount);
        }
        auto facing = std::find_if(facings.begin(), facings.end(), [&](const auto& x) { return x.first == runs; });
        if (facing == facings.end())
            facings.push_back({runs, {c}});
        else
            facing->second.push_back(c);
    }
    const unsigned p = b.hasNormals ? _programs->litInstanced : _programs->flatInstanced;
    glUseProgram(p);
    _current = p;
    // Copies are shaded lit whatever their unlit flag, so a group must hold lit draws only.
    glUniform1i(_uniforms.Get(p, "uUnlit"), 0);
    Bind(b);
    // glVertexAttribPointer records the buffer bound at that moment, so this comes after Bind,
    // which may bind another.
    glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
    const GLsizei stride = 20 * sizeof(float);
    // Locations 3 to 6 take the matrix columns and 7 the colour: 16 floats plus 4 make the stride
    // of 80 bytes. Divisor 1 advances them per copy, not per vertex.
    for (int k = 0; k < 5; ++k) {
        glEnableVertexAttribArray(3 + k);
        glVertexAttribDivisor(3 + k, 1);
    }
    for (const auto& [runs, members] : facings) {
        _counters.KeepRasteriserBusy();
        _instances.clear();
        for (const MeshDraw* c : members) {
            const float* m = glm::value_ptr(c->localToWorld);
            _instances.insert(_instances.end(), m, m + 16);
            _instances.insert(_instances.end(), {c->color.r, c->color.g, c->color.b, c->color.a});
        }
        // Fresh storage for each set of runs lets earlier draws keep the data they were issued
        // with.
        glBufferData(GL_ARRAY_BUFFER, _instances.size() * sizeof(float), _instances.data(), GL_STREAM_DRAW);
        for (int k = 0; k < 5; ++k)
            glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(k * 4 * sizeof(float)));
        for (int k = 0; k < 4; ++k) {
            if (!runs[2 * k + 1]) continue;
            // Counts triangles, not indices: a run of 36 over 5 copies adds 60.
            _counters.submitted += runs[2 * k + 1] / 3 * members.size();
            ++_counters.drawCalls;
            glDrawElementsInstanced(
                GL_TRIANGLES, static_cast<GLsizei>(runs[2 * k + 1]), GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(static_cast<uintptr_t>(runs[2 * k]) * sizeof(uint32_t)),
                static_cast<GLsizei>(members.size()));
        }
    }
    // The mesh's own vertex array keeps no instance streams for single draws.
    for (int k = 0; k < 5; ++k) glDisableVertexAttribArray(3 + k);
}

void MeshPass::DrawOutlines(const MeshQueue& queue) {
    // The back faces of a slightly larger copy, so only a rim shows.
    glCullFace(GL_FRONT);
    for (const MeshQueue::Outline& outline : queue.outlines) {
        const MeshDraw& d = *outline.draw;
        const Vector3 c = d.mesh->bounds.center;
        // Scales less the larger the mesh, to keep the rim about as wide: extents of length 0.8
        // give 1.1, of length 8 give 1.01. The floor of 0.25 caps the factor at 1.32 for tiny
        // meshes.
        const float grow = 1.0f + 0.08f / std::max(glm::length(d.mesh->bounds.extents), 0.25f);
        // Read from right to left: the centre moves to the origin, is scaled and moves back, so
        // the copy grows about its centre and not about the mesh's origin.
        const Matrix4x4 m = d.localToWorld * glm::translate(Matrix4x4(1.0f), c) *
                            glm::scale(Matrix4x4(1.0f), Vector3(grow)) * glm::translate(Matrix4x4(1.0f), -c);
        // All faces are asked for, since the runs favour faces turned to the eye, the very ones
        // culled here.
        DrawOne(*outline.buffers, m, d.outlineColor, true, true, 0);
    }
    glCullFace(GL_BACK);
}

void MeshPass::DrawTransparent(const MeshQueue& queue, const ScreenRect& band) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent meshes test depth but do not write it, so one does not hide another drawn later
    // behind it. Writing is turned on again below, as the mask would also block depth clears.
    glDepthMask(GL_FALSE);
    for (const MeshQueue::Item& item : queue.transparent)
        if (item.screen.Overlaps(band))
            DrawOne(*item.buffers, item.draw->localToWorld, item.draw->color, item.draw->unlit, false, 0);
    glDepthMask(GL_TRUE);
}

void MeshPass::DrawOne(const GpuBuffers& b, const Matrix4x4& m, Color c, bool unlit, bool allFaces, uint8_t hidden) {
    _counters.KeepRasteriserBusy();
    const unsigned p = b.hasNormals ? _programs->lit : _programs->flat;
    if (p != _current) {
        glUseProgram(p);
        _current = p;
    }
    glUniformMatrix4fv(_uniforms.Get(p, "uModel"), 1, GL_FALSE, glm::value_ptr(m));
    if (b.hasNormals)
        glUniformMatrix3fv(_uniforms.Get(p, "uNormalMatrix"), 1, GL_FALSE,
                           glm::value_ptr(glm::inverseTranspose(glm::mat3(m))));
    glUniform4fv(_uniforms.Get(p, "uColor"), 1, glm::value_ptr(c));
    glUniform1i(_uniforms.Get(p, "uUnlit"), unlit ? 1 : 0);
    Bind(b);
    if (allFaces || !_precull || !b.faces.usable) {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.drawCount), GL_UNSIGNED_INT, nullptr);
        ++_counters.drawCalls;
        _counters.submitted += b.drawCount / 3;
        return;
    }
    uint32_t firsts[4], counts[4];
    b.faces.Ranges(Vector3(glm::inverse(m) * Vector4(_eye, 1.0f)), firsts, counts, hidden);
    GLsizei sizes[4];
    const void* offsets[4];
    GLsizei runs = 0;
    // Packs the runs that are not empty: counts 6, 0, 12, 0 give sizes 6 and 12 in one multi-draw,
    // counted as two draw calls and six triangles.
    for (int k = 0; k < 4; ++k) {
        if (!counts[k]) continue;
        sizes[runs] = static_cast<GLsizei>(counts[k]);
        _counters.submitted += counts[k] / 3;
        // GL wants the offset in bytes: first index 12 becomes 48.
        offsets[runs++] = reinterpret_cast<const void*>(static_cast<uintptr_t>(firsts[k]) * sizeof(uint32_t));
    }
    if (runs) glMultiDrawElements(GL_TRIANGLES, sizes, GL_UNSIGNED_INT, offsets, runs);
    _counters.drawCalls += static_cast<size_t>(runs);
}

} // namespace Host::Desktop
