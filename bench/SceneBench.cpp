// Scene layer costs: one frame over many behaviours, instantiating and
// destroying a template with internal references, world positions deep in a
// hierarchy, resuming many routines, and resolving component handles.
#include "host/scene/Engine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
using namespace Host;

struct Mover : Behaviour {
    Vector3 velocity{1.0f, 0.0f, 0.5f};
    void Update() override {
        Transform& t = GetTransform();
        t.SetLocalPosition(t.LocalPosition() + velocity * GetTime().DeltaTime());
    }
};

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
    engine.RunFrame(0.016);
    for (auto _ : state) engine.RunFrame(0.016);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneFrame)->Arg(1000)->Arg(10000);

void BM_InstantiateDestroy(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.GetScene();
    SceneObject& root = scene.CreateTemplate("Car");
    SceneObject* parent = &root;
    for (int i = 0; i < 9; ++i) {
        SceneObject& part = scene.CreateObject("Part", parent);
        Mover& mover = part.AddBehaviour<Mover>();
        Linked& linked = root.AddBehaviour<Linked>();
        linked.target = part.Handle();
        linked.mover = part.GetHandle<Mover>();
        (void)mover;
        parent = &part;
    }
    for (auto _ : state) {
        SceneObject& copy = scene.Instantiate(root, Vector3(1, 2, 3), IdentityQuaternion());
        scene.Destroy(copy);
        scene.ProcessDestroyed();
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_InstantiateDestroy);

void BM_DeepWorldPosition(benchmark::State& state) {
    Engine engine;
    SceneObject* object = nullptr;
    for (int i = 0; i < state.range(0); ++i) {
        object = &engine.GetScene().CreateObject("Level", object);
        object->GetTransform().SetLocalPosition({1, 0, 0});
        object->GetTransform().SetLocalRotation(Euler(0, 10, 0));
    }
    for (auto _ : state) benchmark::DoNotOptimize(object->GetTransform().Position());
}
BENCHMARK(BM_DeepWorldPosition)->Arg(4)->Arg(16);

Routine Ticker() {
    for (;;) co_await NextFrame{};
}

void BM_RoutinesStep(benchmark::State& state) {
    Time time;
    TaskScheduler tasks(time);
    for (int i = 0; i < state.range(0); ++i) tasks.Start(Ticker());
    for (auto _ : state) {
        time.BeginFrame(0.016);
        tasks.ResumeDue();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutinesStep)->Arg(10000);

void BM_ComponentHandleGet(benchmark::State& state) {
    Engine engine;
    std::vector<ComponentHandle<Mover>> handles;
    for (int i = 0; i < 1000; ++i)
        handles.push_back(engine.GetScene().CreateObject("M").AddBehaviour<Mover>().Object().GetHandle<Mover>());
    for (auto _ : state)
        for (const auto& handle : handles) benchmark::DoNotOptimize(handle.Get());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ComponentHandleGet);

} // namespace
