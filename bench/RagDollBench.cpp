// Ragdolls of the game's own pedestrian template (content/Characters):
//  - a physics step with 20 humanoids lying limp in a heap on the ground,
//    beside the rival: the same bones as free boxes without their joints;
//  - ActivateRagDollSystem over 200 characters, 20 of them with a limp
//    request, beside the rival: the same requests with the colliders,
//    bodies and bones looked up in the hierarchy each frame instead of once.
// "allocs" counts the allocations per run of the system (want 0).
#include "CountingNew.h"
#include "characters/RegisterCharacters.h"
#include "characters/animation/AnimationComps.h"
#include "characters/ragdoll/ActivateRagDollSystem.h"
#include "characters/ragdoll/RagDollSystem.h"
#include "characters/shared/CharacterLinks.h"
#include "core/RegisterCore.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "host/anim/Animator.h"
#include "host/anim/RegisterAnim.h"
#include "host/content/BehaviourRegistry.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/CharacterJoint.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/RegisterPhysics.h"
#include "host/physics/Rigidbody.h"
#include "host/render/RegisterRender.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "host/ui/RegisterUIToolkit.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

using namespace Kestrine;
using Host::Ecs::Entity;

// Pedestrians from the template in a grid on a floor, as entities with the
// components the ragdoll systems read, prepared and in their animated state.
struct Crowd {
    Host::Engine engine;
    Host::PhysicsScene physics{engine};
    Host::BehaviourRegistry registry;
    std::unique_ptr<Host::Resources> resources;
    Host::Ecs::World world;
    std::unique_ptr<Host::Ecs::Systems> systems;
    GameConfig config;
    std::vector<Entity> people;

    explicit Crowd(int count) {
        Host::Log::SetMinLevel(Host::LogLevel::Error);
        Host::RegisterPhysics(registry);
        Host::RegisterRenderBehaviours(registry);
        Host::RegisterUIToolkit(registry);
        Host::RegisterAnim(registry);
        RegisterCoreBehaviours(registry);
        RegisterCharacterBehaviours(registry);
        resources =
            std::make_unique<Host::Resources>(engine.GetScene(), Host::ContentRoot(KESTRINE_CONTENT_DIR), registry);
        Host::InstallPhysicsContent(physics, *resources);
        Host::AnimationModule::Install(engine.GetScene(), Host::ContentRoot(KESTRINE_CONTENT_DIR));
        Host::SceneObject& floor = engine.GetScene().CreateObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddBehaviour<Host::BoxCollider>().SetSize({200, 1, 200});
        Host::ObjectHandle pedestrian = resources->LoadTemplate("Characters/Pedestrian");
        for (int i = 0; i < count; ++i) {
            Host::SceneObject& body = engine.GetScene().Instantiate(*pedestrian.Get());
            body.GetTransform().SetPosition({static_cast<float>(i % 20) * 3.0f, 0, static_cast<float>(i / 20) * 3.0f});
            const Entity e = world.NewEntity();
            auto& object = world.GetPool<GameObjectComp>().Add(e);
            object.GameObject = object.Transform = body.Handle();
            world.GetPool<RagDollComp>().Add(e) = body.GetBehaviour<RagDollLink>()->value;
            world.GetPool<AnimControllerComp>().Add(e).animator = body.GetHandle<Host::Animator>();
            people.push_back(e);
        }
        systems = std::make_unique<Host::Ecs::Systems>(world);
        systems->Add<RagDollSystem>();
        systems->Add<ActivateRagDollSystem>();
        systems->Inject(engine.GetTime()).Inject(config);
        systems->Init();
        engine.RunFrame(1.0 / 60.0);
        systems->Run(); // prepared, then animated
    }
    ~Crowd() { systems.reset(); }

    void Request(int count, float time) {
        for (int i = 0; i < count; ++i) {
            auto& request = world.GetPool<ActiveRagDollComp>().Add(people[static_cast<size_t>(i)]);
            request.Time = time;
        }
    }
};

void BM_PhysicsStepTwentyLimpHumanoids(benchmark::State& state) {
    const bool joints = state.range(0) != 0;
    Crowd crowd(20);
    crowd.Request(20, 1e6f); // limp for good
    crowd.systems->Run();
    if (!joints)
        for (Host::CharacterJoint* joint : crowd.engine.GetScene().FindAll<Host::CharacterJoint>())
            joint->SetEnabled(false);
    // Let them fall and settle on the ground first.
    for (int i = 0; i < 300; ++i) crowd.physics.Simulate();
    for (auto _ : state) crowd.physics.Simulate();
    int awake = 0;
    for (Host::Rigidbody* body : crowd.engine.GetScene().FindAll<Host::Rigidbody>())
        awake += body->InWorld() && !body->IsKinematic() && !body->IsSleeping();
    state.counters["awake_bodies"] = awake;
    state.SetLabel(joints ? "jointed ragdolls" : "rival: the same boxes, no joints");
}
BENCHMARK(BM_PhysicsStepTwentyLimpHumanoids)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ActivateRagDollSystem(benchmark::State& state) {
    const bool lookUpEachFrame = state.range(0) != 0;
    Crowd crowd(200);
    crowd.Request(20, 1e6f);
    crowd.systems->Run(); // activated
    ActivateRagDollSystem system;
    system.Init(*crowd.systems);
    long allocations = 0;
    long runs = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        if (lookUpEachFrame) {
            // The rival: what preparation saves, done every frame.
            for (int i = 0; i < 20; ++i) {
                RagDollComp& ragdoll = crowd.world.GetPool<RagDollComp>().Get(crowd.people[static_cast<size_t>(i)]);
                Host::SceneObject* root = ragdoll.root.Get();
                benchmark::DoNotOptimize(root->GetBehavioursInChildren<Host::Collider>());
                benchmark::DoNotOptimize(root->GetBehavioursInChildren<Host::Rigidbody>());
            }
        }
        system.Run(*crowd.systems);
        allocations += g_allocations.load() - before;
        ++runs;
    }
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(runs);
    state.SetLabel(lookUpEachFrame ? "rival: hierarchy looked up each frame" : "prepared once");
}
BENCHMARK(BM_ActivateRagDollSystem)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
