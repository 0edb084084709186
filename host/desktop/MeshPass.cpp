#include "host/desktop/MeshPass.h"

#include "host/desktop/Gl.h"
#include "host/render/Frustum.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace Host::Desktop {

void MeshPass::Draw(const DrawList& list, bool precull) {
    _eye = list.camera.position;
    _precull = precull;
    _current = 0;
    SetFrameUniforms(list);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW); // clockwise seen from the front, left-handed
    glCullFace(GL_BACK);
    Queue(list);
    DrawOpaque();
    if (_anyOutline) DrawOutlines(list);
    if (!_transparent.empty()) DrawTransparent();
    glDisable(GL_CULL_FACE);
}

void MeshPass::SetFrameUniforms(const DrawList& list) {
    const Matrix4x4 viewProjection = list.camera.projection * list.camera.view;
    const RenderSettingsData& s = list.settings;
    const Vector3 sun = glm::length(s.sunDirection) > 0.0f ? glm::normalize(s.sunDirection) : Vector3(0, -1, 0);
    const int fogMode = !s.fog ? 0 : s.fogMode == FogMode::Linear ? 1 : s.fogMode == FogMode::Exponential ? 2 : 3;
    for (unsigned p : {_programs.lit, _programs.flat, _programs.litInstanced, _programs.flatInstanced}) {
        glUseProgram(p);
        glUniformMatrix4fv(_uniforms.Get(p, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3fv(_uniforms.Get(p, "uCamera"), 1, glm::value_ptr(list.camera.position));
        glUniform3fv(_uniforms.Get(p, "uAmbient"), 1, glm::value_ptr(Vector3(s.ambientLight)));
        glUniform3fv(_uniforms.Get(p, "uSunDirection"), 1, glm::value_ptr(sun));
        glUniform3fv(_uniforms.Get(p, "uSunColor"), 1, glm::value_ptr(Vector3(s.sunColor) * s.sunIntensity));
        glUniform1i(_uniforms.Get(p, "uFogMode"), fogMode);
        glUniform3fv(_uniforms.Get(p, "uFogColor"), 1, glm::value_ptr(Vector3(s.fogColor)));
        glUniform3f(_uniforms.Get(p, "uFog"), s.fogStartDistance, s.fogEndDistance, s.fogDensity);
    }
    glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f); // meshes without colours are white
    glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
}

void MeshPass::Queue(const DrawList& list) {
    // Linear fog that ends in the background colour hides what lies wholly beyond its end.
    const RenderSettingsData& fog = list.settings;
    const Color& sky = list.camera.background;
    const bool fogHides =
        fog.fog && fog.fogMode == FogMode::Linear && fog.fogEndDistance > 0.0f &&
        glm::all(glm::lessThan(glm::abs(Vector3(fog.fogColor) - Vector3(sky)), Vector3(1.0f / 255.0f)));

    _opaque.clear();
    _transparent.clear();
    _anyOutline = false;
    for (const MeshDraw& d : list.meshes) {
        if (!d.mesh || d.mesh->indices.empty()) continue;
        _anyOutline |= d.outline;
        const Vector3 centre(d.localToWorld * Vector4(d.mesh->bounds.center, 1.0f));
        const Vector3 reach(d.localToWorld * Vector4(d.mesh->bounds.extents, 0.0f));
        const float distance = glm::distance(centre, _eye);
        const float radius = glm::length(TransformBounds(d.localToWorld, d.mesh->bounds).extents);
        if (fogHides && distance - radius > fog.fogEndDistance && !d.outline) continue;
        const GpuBuffers* buffers = _cache.Upload(d.mesh);
        if (!buffers || !buffers->drawCount) continue;
        // Opaque front to back, so the depth test spares the shading of hidden
        // pixels; large things (the ground) last among them: they hide little and are hidden much.
        (d.transparent ? _transparent : _opaque)
            .push_back({d.transparent ? distance : distance + glm::length(reach) * 4.0f, &d, buffers});
    }
    std::sort(_opaque.begin(), _opaque.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
}

void MeshPass::DrawOpaque() {
    glDisable(GL_BLEND);
    // Copies of one mesh (cars, props, shapes, voxel pieces of one asset) go
    // in one instanced draw, at the place of the nearest: the software
    // rasteriser pays per draw call.
    std::unordered_map<const GpuBuffers*, std::vector<const MeshDraw*>> copies;
    for (const Item& item : _opaque)
        if (!item.draw->unlit) copies[item.buffers].push_back(item.draw);
    for (const Item& item : _opaque) {
        const MeshDraw* d = item.draw;
        auto it = d->unlit ? copies.end() : copies.find(item.buffers);
        if (it == copies.end() || it->second.size() < 2) {
            DrawOne(*d, d->localToWorld, d->color, d->unlit, false);
            continue;
        }
        if (it->second.front() != d) continue; // drawn with the nearest copy
        DrawCopies(*item.buffers, it->second);
    }
}

void MeshPass::DrawCopies(const GpuBuffers& b, const std::vector<const MeshDraw*>& copies) {
    // Copies that see the same faces (all on one side of the camera, as a
    // rule) go in one instanced draw per run of those faces.
    using Runs = std::array<uint32_t, 8>; // (first, count) x 4
    std::vector<std::pair<Runs, std::vector<const MeshDraw*>>> bands;
    uint32_t firsts[4], counts[4];
    for (const MeshDraw* c : copies) {
        Runs runs{};
        if (_precull && b.faces.usable) {
            b.faces.Ranges(Vector3(glm::inverse(c->localToWorld) * Vector4(_eye, 1.0f)), firsts, counts);
            for (int k = 0; k < 4; ++k) runs[2 * k] = firsts[k], runs[2 * k + 1] = counts[k];
        } else {
            runs[1] = static_cast<uint32_t>(b.drawCount);
        }
        auto band = std::find_if(bands.begin(), bands.end(), [&](const auto& x) { return x.first == runs; });
        if (band == bands.end())
            bands.push_back({runs, {c}});
        else
            band->second.push_back(c);
    }
    const unsigned p = b.hasNormals ? _programs.litInstanced : _programs.flatInstanced;
    glUseProgram(p);
    _current = p;
    glUniform1i(_uniforms.Get(p, "uUnlit"), 0);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
    const GLsizei stride = 20 * sizeof(float);
    for (int k = 0; k < 5; ++k) {
        glEnableVertexAttribArray(3 + k);
        glVertexAttribDivisor(3 + k, 1);
    }
    for (const auto& [runs, members] : bands) {
        _counters.KeepRasteriserBusy();
        _instances.clear();
        for (const MeshDraw* c : members) {
            const float* m = glm::value_ptr(c->localToWorld);
            _instances.insert(_instances.end(), m, m + 16);
            _instances.insert(_instances.end(), {c->color.r, c->color.g, c->color.b, c->color.a});
        }
        glBufferData(GL_ARRAY_BUFFER, _instances.size() * sizeof(float), _instances.data(), GL_STREAM_DRAW);
        for (int k = 0; k < 5; ++k)
            glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(k * 4 * sizeof(float)));
        for (int k = 0; k < 4; ++k) {
            if (!runs[2 * k + 1]) continue;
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

void MeshPass::DrawOutlines(const DrawList& list) {
    // The back faces of a slightly larger copy, so only a rim shows.
    glCullFace(GL_FRONT);
    for (const MeshDraw& d : list.meshes) {
        if (!d.outline || !d.mesh || d.mesh->indices.empty()) continue;
        const Vector3 c = d.mesh->bounds.center;
        const float grow = 1.0f + 0.08f / std::max(glm::length(d.mesh->bounds.extents), 0.25f);
        const Matrix4x4 m = d.localToWorld * glm::translate(Matrix4x4(1.0f), c) *
                            glm::scale(Matrix4x4(1.0f), Vector3(grow)) * glm::translate(Matrix4x4(1.0f), -c);
        DrawOne(d, m, d.outlineColor, true, true);
    }
    glCullFace(GL_BACK);
}

void MeshPass::DrawTransparent() {
    std::sort(_transparent.begin(), _transparent.end(), [](const Item& a, const Item& b) { return a.key > b.key; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Item& item : _transparent)
        DrawOne(*item.draw, item.draw->localToWorld, item.draw->color, item.draw->unlit, false);
    glDepthMask(GL_TRUE);
}

void MeshPass::DrawOne(const MeshDraw& d, const Matrix4x4& m, Color c, bool unlit, bool allFaces) {
    const GpuBuffers* b = _cache.Upload(d.mesh);
    if (!b || !b->drawCount) return;
    _counters.KeepRasteriserBusy();
    const unsigned p = b->hasNormals ? _programs.lit : _programs.flat;
    if (p != _current) {
        glUseProgram(p);
        _current = p;
    }
    glUniformMatrix4fv(_uniforms.Get(p, "uModel"), 1, GL_FALSE, glm::value_ptr(m));
    if (b->hasNormals)
        glUniformMatrix3fv(_uniforms.Get(p, "uNormalMatrix"), 1, GL_FALSE,
                           glm::value_ptr(glm::inverseTranspose(glm::mat3(m))));
    glUniform4fv(_uniforms.Get(p, "uColor"), 1, glm::value_ptr(c));
    glUniform1i(_uniforms.Get(p, "uUnlit"), unlit ? 1 : 0);
    glBindVertexArray(b->vao);
    if (allFaces || !_precull || !b->faces.usable) {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b->drawCount), GL_UNSIGNED_INT, nullptr);
        ++_counters.drawCalls;
        _counters.submitted += b->drawCount / 3;
        return;
    }
    uint32_t firsts[4], counts[4];
    b->faces.Ranges(Vector3(glm::inverse(m) * Vector4(_eye, 1.0f)), firsts, counts);
    GLsizei sizes[4];
    const void* offsets[4];
    GLsizei runs = 0;
    for (int k = 0; k < 4; ++k) {
        if (!counts[k]) continue;
        sizes[runs] = static_cast<GLsizei>(counts[k]);
        _counters.submitted += counts[k] / 3;
        offsets[runs++] = reinterpret_cast<const void*>(static_cast<uintptr_t>(firsts[k]) * sizeof(uint32_t));
    }
    if (runs) glMultiDrawElements(GL_TRIANGLES, sizes, GL_UNSIGNED_INT, offsets, runs);
    _counters.drawCalls += static_cast<size_t>(runs);
}

} // namespace Host::Desktop
