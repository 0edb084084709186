// Scene layer costs: one frame over many behaviours, instantiating and
// destroying a template with internal references, world positions deep in a
// hierarchy, resuming many routines, resolving component handles, and the
// render stage's gathering and the canvas layout beside the full walks.
#include "host/render/CullingGroup.h"
#include "host/render/LineRenderer.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleSystem.h"
#include "host/render/RenderSettings.h"
#include "host/scene/Engine.h"
#include "host/ui/Canvas.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Screen.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
using namespace Host;

// A minimal Update load: one read and one write of the local position. With a 0.016 s frame it
// moves 0.016 along x and 0.008 along z.
struct Mover : Behaviour {
    Vector3 velocity{1.0f, 0.0f, 0.5f};
    void Update() override {
        Transform& t = GetTransform();
        t.SetLocalPosition(t.LocalPosition() + velocity * GetTime().DeltaTime());
    }
};

// Holds one reference to an object and one to a behaviour on it. Fields is a template so that the
// same list serves whatever visitor is passed in; a new handle has to be added there for visitors
// to see it.
struct Linked : Behaviour {
    ObjectHandle target;
    ComponentHandle<Mover> mover;
    template <class V>
    void Fields(V& v) {
        v("target", target);
        v("mover", mover);
    }
};

void BM_SceneFrame(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < state.range(0); ++i) engine.GetScene().CreateObject("M").AddBehaviour<Mover>();
    // One frame runs untimed, so work done only on the first frame stays out of the result.
    engine.RunFrame(0.016);
    for (auto _ : state) engine.RunFrame(0.016);
    // Counting one item per object makes the rates of the 1000 and 10000 runs comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneFrame)->Arg(1000)->Arg(10000);

void BM_InstantiateDestroy(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.GetScene();
    SceneObject& root = scene.CreateTemplate("Car");
    SceneObject* parent = &root;
    // Builds a chain nine parts deep under the root. Each pass also puts another Linked on the
    // root, aimed at the new part, so a copy carries nine Linked behaviours with 18 handles
    // between them.
    for (int i = 0; i < 9; ++i) {
        SceneObject& part = scene.CreateObject("Part", parent);
        // The Mover has to be added before GetHandle<Mover> is asked for below.
        Mover& mover = part.AddBehaviour<Mover>();
        Linked& linked = root.AddBehaviour<Linked>();
        linked.target = part.Handle();
        linked.mover = part.GetHandle<Mover>();
        (void)mover;
        // The new part becomes the next one's parent, which makes a chain rather than nine
        // siblings.
        parent = &part;
    }
    for (auto _ : state) {
        SceneObject& copy = scene.Instantiate(root, Vector3(1, 2, 3), IdentityQuaternion());
        scene.Destroy(copy);
        // No engine frame runs in this loop, so pending destruction is processed by hand; the cost
        // of removal then falls in the same iteration as its copy.
        scene.ProcessDestroyed();
    }
    // Ten objects per copy: the root and its nine parts.
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_InstantiateDestroy);

void BM_DeepWorldPosition(benchmark::State& state) {
    Engine engine;
    // Null for the first pass, so the first level becomes a root object; each later level hangs
    // under the one before.
    SceneObject* object = nullptr;
    for (int i = 0; i < state.range(0); ++i) {
        object = &engine.GetScene().CreateObject("Level", object);
        object->GetTransform().SetLocalPosition({1, 0, 0});
        // Every level is rotated as well as offset, so the deepest world position depends on the
        // rotations of all its ancestors and not on a plain sum of offsets.
        object->GetTransform().SetLocalRotation(Euler(0, 10, 0));
    }
    // Nothing in the chain changes during the loop, so this times repeated reads of an unmoved
    // hierarchy.
    for (auto _ : state) benchmark::DoNotOptimize(object->GetTransform().Position());
}
BENCHMARK(BM_DeepWorldPosition)->Arg(4)->Arg(16);

// Never finishes: it suspends until the next frame each time, so the number of live routines stays
// constant through the run.
Routine Ticker() {
    for (;;) co_await NextFrame{};
}

void BM_RoutinesStep(benchmark::State& state) {
    // The scheduler is driven without an Engine. Time is declared first because the scheduler is
    // built on it and must be destroyed before it.
    Time time;
    TaskScheduler tasks(time);
    for (int i = 0; i < state.range(0); ++i) tasks.Start(Ticker());
    for (auto _ : state) {
        // The frame has to begin before ResumeDue, so that routines waiting for the next frame
        // have become due.
        time.BeginFrame(0.016);
        tasks.ResumeDue();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutinesStep)->Arg(10000);

void BM_ComponentHandleGet(benchmark::State& state) {
    Engine engine;
    std::vector<ComponentHandle<Mover>> handles;
    // A thousand separate objects, so that the loop resolves many different handles rather than
    // the same one over and over.
    for (int i = 0; i < 1000; ++i)
        handles.push_back(engine.GetScene().CreateObject("M").AddBehaviour<Mover>().Object().GetHandle<Mover>());
    for (auto _ : state)
        for (const auto& handle : handles) benchmark::DoNotOptimize(handle.Get());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ComponentHandleGet);

} // namespace

// ---- the per-frame scene walks beside the full walks they replace ----
//
// A city-sized scene: blocks of objects carrying a renderer and a few other
// behaviours, and a HUD of nested panels under one canvas. "Walk" is the
// full walk of the scene with a cast per behaviour (the old way), "Tracked"
// reads the scene's lists of enabled behaviours.
namespace {

// Empty behaviours that no collector looks for. In the walk they are the costly case, since each
// fails all five casts.
struct Prop : Behaviour {};
struct Tag : Behaviour {};

// Each block makes 41 objects: itself, 20 props and 20 parts. With the two single objects at the
// end, 50 blocks give 2052 objects and 500 give 20502. A block holds 10 mesh renderers and 2 line
// renderers; no particle systems are added.
void BuildCity(Scene& scene, int blocks) {
    for (int b = 0; b < blocks; ++b) {
        SceneObject& block = scene.CreateObject("Block");
        for (int i = 0; i < 20; ++i) {
            SceneObject& object = scene.CreateObject("Prop", &block);
            object.AddBehaviour<Prop>();
            object.AddBehaviour<Tag>();
            if (i % 2 == 0) object.AddBehaviour<MeshRenderer>();
            if (i % 10 == 0) object.AddBehaviour<LineRenderer>();
            scene.CreateObject("Part", &object).AddBehaviour<Prop>();
        }
    }
    scene.CreateObject("Settings").AddBehaviour<RenderSettings>();
    scene.CreateObject("Culling").AddBehaviour<CullingGroup>();
}

// The HUD: a screen canvas with `panels` panels of rows of icons (four levels).
Canvas& BuildHud(Scene& scene, int panels) {
    SceneObject& root = scene.CreateObject("HUD");
    Canvas& canvas = root.AddBehaviour<Canvas>();
    root.AddBehaviour<RectTransform>().Stretch();
    for (int p = 0; p < panels; ++p) {
        SceneObject& panel = scene.CreateObject("Panel", &root);
        panel.AddBehaviour<RectTransform>().sizeDelta = {300, 200};
        for (int r = 0; r < 4; ++r) {
            SceneObject& row = scene.CreateObject("Row", &panel);
            RectTransform& rowRect = row.AddBehaviour<RectTransform>();
            // Each row is anchored to a quarter of the panel's height: row 1 spans 0.25 to 0.5.
            rowRect.anchorMin = {0, 0.25f * r};
            rowRect.anchorMax = {1, 0.25f * (r + 1)};
            rowRect.sizeDelta = {0, 0};
            for (int i = 0; i < 4; ++i) {
                SceneObject& icon = scene.CreateObject("Icon", &row);
                icon.AddBehaviour<RectTransform>().sizeDelta = {40, 40};
                icon.AddBehaviour<Tag>();
            }
        }
    }
    return canvas;
}

// Result of both collectors. The pointers are borrowed from the scene and hold only while those
// behaviours live.
struct Walked {
    std::vector<MeshRenderer*> meshes;
    std::vector<LineRenderer*> lines;
    std::vector<ParticleSystem*> particles;
    std::vector<CullingGroup*> groups;
    RenderSettings* settings = nullptr;
};

// The render stage's gathering as it was: every object, up to five casts per behaviour.
void WalkCollect(SceneObject& object, Walked& found) {
    // Returning here skips the whole subtree, which is why testing the object's own flag is
    // enough: a child is reached only through active parents.
    if (!object.ActiveSelf()) return;
    for (const auto& behaviour : object.Behaviours()) {
        Behaviour* b = behaviour.get();
        if (!b->Enabled()) continue;
        // The first match ends the chain, so a mesh renderer costs one cast and an unrelated
        // behaviour five. For settings, the first one in walk order wins.
        if (auto* m = dynamic_cast<MeshRenderer*>(b))
            found.meshes.push_back(m);
        else if (auto* l = dynamic_cast<LineRenderer*>(b))
            found.lines.push_back(l);
        else if (auto* p = dynamic_cast<ParticleSystem*>(b))
            found.particles.push_back(p);
        else if (auto* g = dynamic_cast<CullingGroup*>(b))
            found.groups.push_back(g);
        else if (auto* s = dynamic_cast<RenderSettings*>(b); s && !found.settings)
            found.settings = s;
    }
    for (SceneObject* child : object.Children()) WalkCollect(*child, found);
}

void BM_RenderCollect_Walk(benchmark::State& state) {
    Engine engine;
    BuildCity(engine.GetScene(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Walked found;
        for (SceneObject* root : engine.GetScene().RootObjects()) WalkCollect(*root, found);
        benchmark::DoNotOptimize(found.meshes.data());
    }
    state.counters["objects"] = engine.GetScene().ObjectCount();
}
BENCHMARK(BM_RenderCollect_Walk)->Arg(50)->Arg(500);

void BM_RenderCollect_Tracked(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.GetScene();
    BuildCity(scene, static_cast<int>(state.range(0)));
    // Kept outside the loop so that the vectors can reuse their capacity from one iteration to the
    // next.
    Walked found;
    for (auto _ : state) {
        scene.Tracked<MeshRenderer>().CopyTo(found.meshes);
        scene.Tracked<LineRenderer>().CopyTo(found.lines);
        scene.Tracked<ParticleSystem>().CopyTo(found.particles);
        scene.Tracked<CullingGroup>().CopyTo(found.groups);
        found.settings = scene.Tracked<RenderSettings>().First();
        benchmark::DoNotOptimize(found.meshes.data());
    }
    state.counters["objects"] = scene.ObjectCount();
}
BENCHMARK(BM_RenderCollect_Tracked)->Arg(50)->Arg(500);

// The layout pass as it was: the canvas's subtree walked with a cast per
// behaviour, and each element's rect rebuilt from the canvas down, looking
// for canvases with casts at every level.
bool WalkIsRootCanvas(const SceneObject& object) {
    // The search starts at the parent, so the object's own canvas does not count as one above it.
    SceneObject* parent = object.Parent();
    return !parent || !parent->GetBehaviourInParent<Canvas>(true);
}

// Recurses up to the root canvas and keeps no results: an icon works out its row, panel and root
// again, even when its neighbour has just done so.
Rect WalkCanvasRect(const RectTransform& element) {
    const SceneObject& object = element.Object();
    // A root canvas ignores its own anchors and takes the screen size divided by its scale: 1920
    // pixels at scale 2 give 960 units.
    if (const Canvas* canvas = object.GetBehaviour<Canvas>(); canvas && WalkIsRootCanvas(object))
        return {0.0f, 0.0f, float(Screen::Width()) / canvas->ScaleFactor(),
                float(Screen::Height()) / canvas->ScaleFactor()};
    SceneObject* parentObject = object.Parent();
    RectTransform* parent = parentObject ? parentObject->GetBehaviour<RectTransform>() : nullptr;
    // With no parent, or a parent without a RectTransform, the unscaled screen stands in as the
    // parent rect.
    const Rect p = parent ? WalkCanvasRect(*parent) : Rect{0.0f, 0.0f, float(Screen::Width()), float(Screen::Height())};
    // Anchors are fractions of the parent's size. In a panel 200 high, row 1 has its anchors 50
    // and 100 above the panel's minimum, and the offsets are then added to those points.
    const Vector2 a0 = p.Min() + element.anchorMin * p.Size();
    const Vector2 a1 = p.Min() + element.anchorMax * p.Size();
    return Rect::MinMax(a0 + element.OffsetMin(), a1 + element.OffsetMax());
}

void BM_CanvasLayout_Walk(benchmark::State& state) {
    Engine engine;
    // The city lies outside the canvas's subtree; it gives the scene its bulk without adding any
    // elements to lay out.
    BuildCity(engine.GetScene(), 50);
    Canvas& canvas = BuildHud(engine.GetScene(), static_cast<int>(state.range(0)));
    std::vector<Vector2> sizes;
    for (auto _ : state) {
        // Clearing keeps the capacity, so once the first iteration has grown the vector, later
        // ones fill it without allocating.
        sizes.clear();
        for (RectTransform* element : canvas.Object().GetBehavioursInChildren<RectTransform>())
            sizes.push_back(WalkCanvasRect(*element).Size());
        benchmark::DoNotOptimize(sizes.data());
    }
    state.counters["elements"] = static_cast<double>(engine.GetScene().Tracked<RectTransform>().Size());
}
BENCHMARK(BM_CanvasLayout_Walk)->Arg(4)->Arg(16);

void BM_CanvasLayout_Tracked(benchmark::State& state) {
    Engine engine;
    BuildCity(engine.GetScene(), 50);
    Canvas& canvas = BuildHud(engine.GetScene(), static_cast<int>(state.range(0)));
    // Nothing changes between the calls, so this is the cost of updating a HUD that stands still.
    for (auto _ : state) canvas.UpdateLayout();
    state.counters["elements"] = static_cast<double>(engine.GetScene().Tracked<RectTransform>().Size());
}
BENCHMARK(BM_CanvasLayout_Tracked)->Arg(4)->Arg(16);

} // namespace
