#include "host/desktop/MeshQueue.h"

#include "host/render/Frustum.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Host::Desktop {
namespace {

// The pixels a box can touch: the rectangle of its projected corners, a
// pixel wider on each side; the whole screen when a corner is behind the eye.
ScreenRect Project(const Bounds& world, const Matrix4x4& viewProjection, int width, int height) {
    const ScreenRect all{0, 0, width, height};
    float x0 = 1.0f, y0 = 1.0f, x1 = -1.0f, y1 = -1.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
        const Vector4 clip = viewProjection * Vector4(world.center + world.extents * sign, 1.0f);
        if (!(clip.w > 1e-4f)) return all;
        const float x = clip.x / clip.w, y = clip.y / clip.w;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    const auto pixel = [](float ndc, int size) {
        const float p = (ndc * 0.5f + 0.5f) * static_cast<float>(size);
        return static_cast<int>(std::clamp(p, -1.0f, static_cast<float>(size) + 1.0f));
    };
    return {pixel(x0, width) - 1, pixel(y0, height) - 1, pixel(x1, width) + 2, pixel(y1, height) + 2};
}

} // namespace

void MeshQueue::Build(const DrawList& list, GpuMeshCache& cache, int width, int height, bool coverSides) {
    opaque.clear();
    transparent.clear();
    groups.clear();
    outlines.clear();
    const Vector3 eye = list.camera.position;
    const Matrix4x4 viewProjection = list.camera.projection * list.camera.view;
    // Linear fog that ends in the background colour hides what lies wholly beyond its end.
    const RenderSettingsData& fog = list.settings;
    const Color& sky = list.camera.background;
    const bool fogHides =
        fog.fog && fog.fogMode == FogMode::Linear && fog.fogEndDistance > 0.0f &&
        glm::all(glm::lessThan(glm::abs(Vector3(fog.fogColor) - Vector3(sky)), Vector3(1.0f / 255.0f)));
    for (const MeshDraw& d : list.meshes) {
        if (!d.mesh || d.mesh->indices.empty()) continue;
        if (d.outline)
            if (const GpuBuffers* buffers = cache.Upload(d.mesh); buffers && buffers->drawCount)
                outlines.push_back({&d, buffers});
        const Vector3 centre(d.localToWorld * Vector4(d.mesh->bounds.center, 1.0f));
        const Vector3 reach(d.localToWorld * Vector4(d.mesh->bounds.extents, 0.0f));
        const float distance = glm::distance(centre, eye);
        const Bounds world = TransformBounds(d.localToWorld, d.mesh->bounds);
        const float radius = glm::length(world.extents);
        if (fogHides && distance - radius > fog.fogEndDistance && !d.outline) continue;
        const GpuBuffers* buffers = cache.Upload(d.mesh);
        if (!buffers || !buffers->drawCount) continue;
        // Opaque front to back, so the depth test spares the shading of hidden
        // pixels; large things (the ground) last among them: they hide little and are hidden much.
        (d.transparent ? transparent : opaque)
            .push_back({d.transparent ? distance : distance + glm::length(reach) * 4.0f, &d, buffers,
                        Project(world, viewProjection, width, height)});
    }
    std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.key > b.key; });
    if (coverSides) FindCoveredSides(list, cache, eye);
    // Copies of one mesh (cars, props, shapes, voxel pieces of one asset) go
    // in one instanced draw, at the place of the nearest: the software
    // rasteriser pays per draw call.
    std::unordered_map<const GpuBuffers*, std::vector<uint32_t>> copies;
    for (uint32_t i = 0; i < opaque.size(); ++i)
        if (!opaque[i].draw->unlit) copies[opaque[i].buffers].push_back(i);
    for (uint32_t i = 0; i < opaque.size(); ++i) {
        Item& item = opaque[i];
        if (item.draw->unlit) continue;
        auto it = copies.find(item.buffers);
        if (it == copies.end() || it->second.size() < 2) continue;
        if (it->second.front() == i) {
            item.leads = true;
            for (uint32_t member : it->second) opaque[member].group = static_cast<int>(groups.size());
            groups.push_back(std::move(it->second));
        }
    }
}

void MeshQueue::FindCoveredSides(const DrawList& list, GpuMeshCache& cache, Vector3 eye) {
    // The boxes in the list's order, which the camera's moves hardly change
    // (the drawing order changes with every step), so that the sides found
    // last frame serve again while the same boxes are drawn.
    const auto describe = [](const MeshDraw& d, const GpuBuffers* buffers, CoveredSides::Box& box,
                             CoveredSides::SideMap& map) {
        if (buffers && buffers->faces.usable && (buffers->faces.edgeSides | buffers->faces.closedSides) &&
            CoveredSides::MapSides(d.localToWorld, map)) {
            const FaceOrder& faces = buffers->faces;
            box.world = TransformBounds(d.localToWorld, faces.box);
            box.edgeSides = CoveredSides::ToWorld(map, faces.edgeSides);
            box.closedSides = CoveredSides::ToWorld(map, faces.closedSides);
        }
    };
    _boxes.assign(list.meshes.size(), {});
    _sideMaps.assign(list.meshes.size(), {});
    const auto at = [&](const Item& item) { return static_cast<size_t>(item.draw - list.meshes.data()); };
    for (const Item& item : opaque) describe(*item.draw, item.buffers, _boxes[at(item)], _sideMaps[at(item)]);
    // The occluded take part as neighbours, so culling them changes no drawn face.
    for (const MeshDraw& d : list.occluded) {
        if (!d.mesh || d.transparent || d.mesh->indices.empty()) continue;
        _boxes.emplace_back();
        _sideMaps.emplace_back();
        describe(d, cache.Upload(d.mesh), _boxes.back(), _sideMaps.back());
    }
    _covered.Find(_boxes, eye, _coveredBits, _sealed);
    for (Item& item : opaque)
        item.hidden = static_cast<uint8_t>(CoveredSides::ToLocal(_sideMaps[at(item)], _coveredBits[at(item)]) |
                                           (_sealed[at(item)] ? BoxSide::OnlyOwnSides : 0));
}

} // namespace Host::Desktop
