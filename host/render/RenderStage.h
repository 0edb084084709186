// The render phase of the frame, headless or not: simulates the particle
// systems, places each mesh renderer's bounds, tests them against the main
// camera's frustum and culling mask (a fixed overview without a main camera) and reports visibility changes (the
// renderer's callbacks, then OnBecameVisible / OnBecameInvisible on its object's behaviours). A renderer that is
// disabled, inactive or has nothing to draw is invisible. Culling groups on active objects are tested against the same
// frustum. When drawing is on it also gathers this frame's DrawList for the desktop, leaving out meshes wholly hidden
// behind opaque occluder boxes (drawing only: visibility and its callbacks stay with the frustum).
#pragma once

#include "host/render/DrawList.h"
#include "host/render/ImageChain.h"
#include "host/render/MeshRenderer.h"
#include "host/render/OcclusionCuller.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Host {

class Camera;
class CullingGroup;
class Engine;
class ImageEffect;
class LineRenderer;
class SpriteRenderer;
class ParticleSystem;
class RenderSettings;
class Scene;

class RenderStage {
public:
    // Replaces the main camera (tests, tools): fills the camera for a viewport
    // of this aspect; false: none this frame.
    using CameraProvider = std::function<bool(DrawCamera& camera, float aspect)>;

    // Adds the stage to the engine's render phase; the stage must outlive it.
    void Install(Engine& engine);
    void SetCameraProvider(CameraProvider provider) { _camera = std::move(provider); }
    void SetViewport(int width, int height);
    void SetDrawing(bool drawing) { _drawing = drawing; }
    // The device the frames are drawn on, for image effects that choose by it.
    void SetDevice(GraphicsDevice device) { _device = std::move(device); }
    const GraphicsDevice& Device() const { return _device; }
    // Leaving hidden meshes out of the drawing (on by default; off for comparisons).
    void SetOcclusionCulling(bool on) { _occlusionCulling = on; }

    // One frame: `dt` is the scaled delta for the particles.
    void Run(Scene& scene, float dt);
    const DrawList& Frame() const { return _frame; }
    DrawList& Frame() { return _frame; }
    int VisibleRendererCount() const { return static_cast<int>(_visible.size()); }
    // Meshes in view that the last frame left out of the drawing as hidden.
    int OccludedCount() const { return _occluded; }

    // The view used without a camera: from above and behind the origin.
    static DrawCamera DefaultCamera(float aspect);

private:
    struct Occluder {
        OcclusionCuller::Occluder box;
        Bounds worldBounds; // of the whole mesh
    };
    // Drops the gathered meshes hidden behind this frame's occluders.
    void CullOccluded(const DrawCamera& camera);
    // This frame's renderers, particle systems, culling groups and settings from the scene's registries.
    void Collect(const Scene& scene);
    // Tells the renderer and its object's behaviours of a visibility change.
    void Report(MeshRenderer& renderer, bool visible);
    // The frame's image chain from the first enabled effect on the main camera's object.
    void RunImageEffect(Scene& scene, const Camera* main);

    CameraProvider _camera;
    DrawList _frame;
    // Whether the renderer was found in view by this frame's walk.
    bool SeenThisFrame(const ComponentHandle<MeshRenderer>& handle) const;

    std::vector<ComponentHandle<MeshRenderer>> _visible, _nowVisible;
    // By behaviour slot: the last frame its renderer was found in view, and
    // the generation then, so last frame's list is checked without a sort.
    struct Seen {
        uint64_t frame = 0;
        uint32_t generation = 0;
    };
    std::vector<Seen> _seen;
    uint64_t _frameNumber = 0;
    // Reused from frame to frame, so a frame allocates nothing once they have grown.
    std::vector<MeshRenderer*> _meshes;
    std::vector<LineRenderer*> _lines;
    std::vector<SpriteRenderer*> _sprites;
    std::vector<ParticleSystem*> _particles;
    std::vector<CullingGroup*> _groups;
    std::vector<ImageEffect*> _effects;
    GraphicsDevice _device;
    RenderSettings* _settings = nullptr;
    std::vector<Behaviour*> _reportTargets;
    int _width = 1280, _height = 720;
    bool _drawing = false;
    bool _occlusionCulling = true;
    int _occluded = 0;
    OcclusionCuller _culler;
    std::vector<Occluder> _occluders;
    std::vector<OcclusionCuller::Occluder> _added;
    std::vector<Bounds> _drawnBounds; // world bounds of each gathered mesh
};

} // namespace Host
