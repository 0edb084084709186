// The hit flash of 100 objects: DamageEffectSystem running every flash of a
// frame (each object re-hit in turn, so a restart, a hold and a fade mix)
// beside the flash done the plain way, looking up each hit object's
// renderers and setting the tint on every one of their materials each frame.
#include "characters/player/PlayerComps.h"
#include "characters/shared/CombatComps.h"
#include "characters/vfx/DamageEffectSystem.h"
#include "characters/vfx/VfxComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 100;

struct FlashWorld {
    Host::Engine engine;
    Host::Ecs::World world;
    Kestrine::GameConfig config;
    std::vector<Host::Ecs::Entity> entities;
    Host::MaterialPtr shared = std::make_shared<Host::Material>("Skin", Host::Color(0.6f, 0.4f, 0.3f, 1));

    FlashWorld() {
        for (int i = 0; i < kObjects; ++i) {
            Host::SceneObject& object = engine.GetScene().CreateObject("Walker");
            for (int part = 0; part < 6; ++part) {
                Host::SceneObject& box = engine.GetScene().CreateObject("Part");
                box.SetParent(&object, false);
                box.AddBehaviour<Host::MeshRenderer>().SetSharedMaterial(shared);
            }
            const Host::Ecs::Entity e = world.NewEntity();
            auto& link = world.GetPool<Kestrine::GameObjectComp>().Add(e);
            link.GameObject = link.Transform = object.Handle();
            world.GetPool<Kestrine::MaterialDamageEffectComp>().Add(e) = {nullptr, 0.8f, 0.1f, 0.3f};
            entities.push_back(e);
        }
        engine.GetTime().BeginFrame(1.0 / 60.0);
    }
    // Every frame a tenth of the objects is hit again.
    void Hit(int frame) {
        auto& hits = world.GetPool<Kestrine::PlayDamageEffectComp>();
        for (int i = frame % 10; i < kObjects; i += 10) hits.Add(entities[static_cast<size_t>(i)]);
    }
};

void BM_DamageEffectSystem100Flashing(benchmark::State& state) {
    FlashWorld flash;
    Host::Ecs::Systems systems(flash.world);
    systems.Add<Kestrine::DamageEffectSystem>();
    systems.Inject(flash.config).Inject(flash.engine.GetTime());
    systems.Init();
    for (int frame = 0; frame < 20; ++frame) {
        flash.Hit(frame);
        systems.Run();
    }
    int frame = 0;
    for (auto _ : state) {
        flash.Hit(frame++);
        systems.Run();
    }
    state.counters["flashing"] =
        static_cast<double>(flash.world.GetPool<Kestrine::DamageEffectProgressComp>().GetCount());
    systems.Destroy();
}
BENCHMARK(BM_DamageEffectSystem100Flashing);

// The rival: the timers in a plain array, every hit object's renderers
// looked up and each one's own material tinted, every frame.
void BM_PlainFlashByRendererLookup100(benchmark::State& state) {
    FlashWorld flash;
    std::vector<float> timers(kObjects, 0.0f);
    const int tint = Host::Material::BlendTintId();
    const float dt = 1.0f / 60.0f;
    int frame = 0;
    for (auto _ : state) {
        for (int i = frame % 10; i < kObjects; i += 10) timers[static_cast<size_t>(i)] = 0.4f;
        ++frame;
        for (int i = 0; i < kObjects; ++i) {
            float& t = timers[static_cast<size_t>(i)];
            if (t <= 0.0f) continue;
            const float l = t > 0.3f ? 0.0f : 1.0f - t / 0.3f;
            Host::SceneObject* object = flash.world.GetPool<Kestrine::GameObjectComp>()
                                            .Get(flash.entities[static_cast<size_t>(i)])
                                            .GameObject.Get();
            for (Host::MeshRenderer* renderer : object->GetBehavioursInChildren<Host::MeshRenderer>())
                renderer->GetMaterial()->SetFloat(tint, 0.8f * (1.0f - std::clamp(l, 0.0f, 1.0f)));
            t -= dt;
        }
    }
}
BENCHMARK(BM_PlainFlashByRendererLookup100);

} // namespace

BENCHMARK_MAIN();
