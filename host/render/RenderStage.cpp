/*
 * Turns the scene's tracked renderers into visibility reports and, when drawing is on, a DrawList.
 * Run drives it: Collect fills the member lists, a camera gives the frustum, and the mesh walk
 * records what is in view and calls Report on changes. Occlusion culling comes next and must
 * precede the sprites, because it pairs _frame.meshes with _drawnBounds by index. _visible and
 * _seen carry the result to the next frame, where renderers that dropped out of the walk are
 * found.
 */
#include "host/render/RenderStage.h"

#include "host/camera/Camera.h"
#include "host/render/CullingGroup.h"
#include "host/render/Frustum.h"
#include "host/render/ImageEffect.h"
#include "host/render/LineRenderer.h"
#include "host/render/ParticleSystem.h"
#include "host/render/RenderSettings.h"
#include "host/render/SpriteRenderer.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <algorithm>

namespace Host {

// The renderer's own callback fires inside Update, before any behaviour hears of the change. Calls
// without a change end at the first line, so Run can report every walked renderer each frame.
void RenderStage::Report(MeshRenderer& renderer, bool visible) {
    if (renderer.visibility.IsVisible() == visible) return;
    renderer.visibility.Update(visible);
    SceneObject& object = renderer.Object();
    // Pointers are gathered first because a callback may add behaviours to the object and so
    // change the list being walked.
    std::vector<Behaviour*>& behaviours = _reportTargets;
    behaviours.clear();
    for (const auto& b : object.Behaviours()) behaviours.push_back(b.get());
    for (Behaviour* b : behaviours) {
        // Checked at each turn, not while gathering, since an earlier callback may have disabled
        // or destroyed this one.
        if (!b->Enabled() || b->IsPendingDestroy()) continue;
        if (visible)
            object.GetScene().Invoke(*b, "OnBecameVisible", [b] { b->OnBecameVisible(); });
        else
            object.GetScene().Invoke(*b, "OnBecameInvisible", [b] { b->OnBecameInvisible(); });
    }
}

void RenderStage::Collect(const Scene& scene) {
    // Callbacks below may enable or disable renderers: work on copies of the lists.
    scene.Tracked<MeshRenderer>().CopyTo(_meshes);
    scene.Tracked<LineRenderer>().CopyTo(_lines);
    scene.Tracked<SpriteRenderer>().CopyTo(_sprites);
    scene.Tracked<ParticleSystem>().CopyTo(_particles);
    scene.Tracked<CullingGroup>().CopyTo(_groups);
    scene.Tracked<ImageEffect>().CopyTo(_effects);
    // Null when the scene has no active settings; Run then falls back to default values.
    _settings = scene.Tracked<RenderSettings>().First();
}

// The generation must match as well as the frame: a slot can be reused, and its new owner must not
// pass for the old renderer.
bool RenderStage::SeenThisFrame(const ComponentHandle<MeshRenderer>& handle) const {
    if (handle.Index() >= _seen.size()) return false;
    const Seen& seen = _seen[handle.Index()];
    return seen.frame == _frameNumber && seen.generation == handle.Generation();
}

void RenderStage::Install(Engine& engine) {
    engine.AddStage(FramePhase::Render, "render", [this](Engine& e) { Run(e.GetScene(), e.GetTime().DeltaTime()); });
}

void RenderStage::SetViewport(int width, int height) {
    // At least 1 each way, so the aspect division in Run never meets a zero height.
    _width = std::max(width, 1);
    _height = std::max(height, 1);
}

DrawCamera RenderStage::DefaultCamera(float aspect) {
    const Vector3 position(0.0f, 25.0f, -40.0f);
    // Pitches the view down by 30 degrees. Over the 40 units to the origin it drops about 23.1, so
    // from a height of 25 it passes roughly 1.9 above the origin.
    const Quaternion rotation = glm::angleAxis(glm::radians(30.0f), Vector3(1.0f, 0.0f, 0.0f));
    return DrawCamera::FromPose(position, rotation, 60.0f, aspect);
}

void RenderStage::Run(Scene& scene, float dt) {
    Collect(scene);

    for (ParticleSystem* system : _particles) system->Simulate(dt);

    const float aspect = static_cast<float>(_width) / static_cast<float>(_height);
    DrawCamera camera;
    // All bits set: every layer passes unless a scene camera brings its own mask.
    int32_t cullingMask = -1;
    bool hasCamera = true;
    Camera* main = nullptr;
    // A provider takes precedence over the scene's camera. `main` then stays null, so no image
    // effect runs either.
    if (_camera) {
        hasCamera = _camera(camera, aspect);
    } else if ((main = Camera::Main(scene))) {
        camera.view = main->ViewMatrix();
        camera.projection = main->ProjectionMatrix();
        camera.position = main->GetTransform().Position();
        cullingMask = main->cullingMask;
    } else {
        camera = DefaultCamera(aspect);
    }
    const Frustum frustum = Frustum::FromViewProjection(camera.ViewProjection());

    _frame.Clear();
    // Copied by value, so the frame does not depend on the settings behaviour afterwards.
    _frame.settings = _settings ? _settings->values : RenderSettingsData{};
    camera.background = _frame.settings.background;
    _frame.camera = camera;

    if (hasCamera)
        for (CullingGroup* group : _groups) group->TestSpheres(frustum);

    _nowVisible.clear();
    _occluders.clear();
    _drawnBounds.clear();
    _occluded = 0;
    // Raised before the walk, so the first frame is 1 and untouched _seen entries, which hold 0,
    // never match.
    ++_frameNumber;
    for (MeshRenderer* renderer : _meshes) {
        // Looked at without taking a share of it: only a drawn mesh is kept.
        const Mesh* mesh = renderer->DrawnMeshPointer();
        bool visible = false;
        Matrix4x4 localToWorld(1.0f);
        if (mesh) {
            localToWorld = renderer->GetTransform().LocalToWorldMatrix();
            renderer->worldBounds = TransformBounds(localToWorld, mesh->bounds);
            // Bit n of the mask admits layer n: a mask of 5 (binary 101) admits layers 0 and 2.
            visible = hasCamera && ((cullingMask >> renderer->Object().Layer()) & 1) &&
                      frustum.IntersectsBounds(renderer->worldBounds);
        }
        if (visible) {
            const ComponentHandle<Behaviour> handle = renderer->Handle();
            _nowVisible.emplace_back(handle.GetScene(), handle.Index(), handle.Generation());
            if (_seen.size() <= handle.Index()) _seen.resize(handle.Index() + 1);
            _seen[handle.Index()] = {_frameNumber, handle.Generation()};
            if (_drawing) {
                MeshDraw draw;
                // Takes a share of the mesh, so it lives as long as the draw entry does.
                draw.mesh = renderer->DrawnMesh();
                draw.localToWorld = localToWorld;
                draw.color = renderer->DrawnColor();
                if (MaterialPtr material = renderer->SharedMaterial()) {
                    draw.transparent = material->blend == BlendMode::Transparent;
                    draw.unlit = material->unlit;
                }
                draw.outline = renderer->outline;
                draw.outlineColor = renderer->outlineColor;
                // Only an opaque renderer drawing its own `mesh` may hide others; with a
                // substitute mesh the boxes need not match what is drawn.
                if (!draw.transparent && draw.mesh == renderer->mesh && !draw.mesh->indices.empty())
                    for (const Bounds& box : renderer->occluderBoxes)
                        _occluders.push_back({{localToWorld, box}, renderer->worldBounds});
                // Pushed together with the mesh draw, so entry i of both lists is the same object;
                // CullOccluded relies on this.
                _drawnBounds.push_back(renderer->worldBounds);
                _frame.meshes.push_back(std::move(draw));
            }
        }
        // Comes after the draw data is taken, so a callback that changes the renderer does not
        // alter this frame's entry.
        Report(*renderer, visible);
    }
    // Renderers seen last frame and not walked now (disabled, inactive) are gone from view.
    for (const auto& handle : _visible) {
        // Null when the renderer was destroyed since last frame; there is nobody left to tell.
        MeshRenderer* renderer = handle.Get();
        if (renderer && renderer->visibility.IsVisible() && !SeenThisFrame(handle)) Report(*renderer, false);
    }
    // Swapping keeps the capacity of both lists for the next frame.
    std::swap(_visible, _nowVisible);

    if (!_drawing) return;
    if (_occlusionCulling && hasCamera) CullOccluded(camera);
    for (LineRenderer* line : _lines) {
        if (line->PositionCount() < 2) continue;
        LineDraw draw;
        draw.points = line->Positions();
        if (!line->useWorldSpace) {
            const Matrix4x4 m = line->GetTransform().LocalToWorldMatrix();
            // The points are a copy, so the renderer keeps its local ones. The w of 1 makes the
            // matrix's translation count.
            for (Vector3& p : draw.points) p = Vector3(m * Vector4(p, 1.0f));
        }
        draw.loop = line->loop;
        draw.startWidth = line->startWidth;
        draw.endWidth = line->endWidth;
        draw.startColor = line->startColor;
        draw.endColor = line->endColor;
        _frame.lines.push_back(std::move(draw));
    }
    for (SpriteRenderer* sprite : _sprites) {
        std::shared_ptr<const Mesh> mesh = sprite->DrawnMesh();
        // Sprites are chosen by layer alone, without a frustum test or a visibility report.
        if (!mesh || !((cullingMask >> sprite->Object().Layer()) & 1)) continue;
        MeshDraw draw;
        draw.mesh = std::move(mesh);
        draw.localToWorld = sprite->GetTransform().LocalToWorldMatrix();
        draw.color = sprite->DrawnColor();
        const MaterialPtr material = sprite->GetMaterial();
        draw.transparent = material->blend == BlendMode::Transparent;
        draw.unlit = material->unlit;
        _frame.meshes.push_back(std::move(draw));
    }
    for (ParticleSystem* system : _particles) {
        const bool local = system->emitter.simulationSpace == ParticleSimulationSpace::Local;
        // World-space particles are already placed; only local ones go through the object's
        // matrix.
        const Matrix4x4 m = local ? system->GetTransform().LocalToWorldMatrix() : Matrix4x4(1.0f);
        const Color tint = system->SharedMaterial() ? system->SharedMaterial()->DrawnColor() : Color(1.0f);
        for (const Particle& p : system->emitter.Particles())
            _frame.points.push_back(
                {local ? Vector3(m * Vector4(p.position, 1.0f)) : p.position, p.size, p.color * tint});
    }
    RunImageEffect(scene, main);
}

void RenderStage::RunImageEffect(Scene& scene, const Camera* main) {
    ImageDesc picture;
    picture.width = _width;
    picture.height = _height;
    picture.depthBits = 24;
    // Begun even without a main camera, so no chain from an earlier frame lingers.
    _frame.image.Begin(picture, &_device);
    if (!main) return;
    for (ImageEffect* effect : _effects) {
        if (&effect->Object() != &main->Object() || !effect->Enabled()) continue;
        // A half-recorded chain is dropped: the picture stays as drawn.
        if (!scene.Invoke(*effect, "OnRenderImage", [&] { effect->OnRenderImage(_frame.image); }))
            _frame.image.Begin(picture, &_device);
        // The first enabled effect on the camera's object ends the search, whether it succeeded or
        // not; later ones do not run.
        return;
    }
}

void RenderStage::CullOccluded(const DrawCamera& camera) {
    if (_occluders.empty()) return;
    _culler.Begin(camera.ViewProjection());
    // Linear fog can hide a whole mesh from the drawing; such a mesh hides nothing.
    const RenderSettingsData& s = _frame.settings;
    // Only linear fog becomes complete at a set distance, so the other modes never rule out an
    // occluder.
    const bool fogCuts = s.fog && s.fogMode == FogMode::Linear && s.fogEndDistance > 0.0f;
    _added.clear();
    for (const Occluder& o : _occluders) {
        const Bounds& w = o.worldBounds;
        // Centre distance less the half diagonal is the nearest the mesh can be. With fog ending
        // at 300 the limit is 297: a centre at 310 with a half diagonal of 10 gives 300 and is
        // skipped, one at 305 gives 295 and may still hide others.
        if (fogCuts && glm::distance(w.center, camera.position) - glm::length(w.extents) > s.fogEndDistance * 0.99f)
            continue;
        // From inside the object's bounds its faces may turn away from the eye.
        if (glm::all(glm::lessThanEqual(glm::abs(camera.position - w.center), w.extents + Vector3(1.0f)))) continue;
        _added.push_back(o.box);
    }
    if (_added.empty()) return;
    _culler.AddOccluders(_added);
    // Compacts the list in place and keeps its order. Of five meshes with 1 and 3 hidden, 2 moves
    // to slot 1 and 4 to slot 2, leaving `kept` at 3 and _occluded at 2.
    size_t kept = 0;
    for (size_t i = 0; i < _frame.meshes.size(); ++i) {
        // An outline is drawn larger than the bounds.
        if (!_frame.meshes[i].outline && !_culler.IsVisible(_drawnBounds[i])) {
            // Moved out before a later kept mesh can overwrite the slot.
            _frame.occluded.push_back(std::move(_frame.meshes[i]));
            continue;
        }
        if (kept != i) _frame.meshes[kept] = std::move(_frame.meshes[i]);
        ++kept;
    }
    _occluded = static_cast<int>(_frame.meshes.size() - kept);
    _frame.meshes.resize(kept);
}

} // namespace Host
